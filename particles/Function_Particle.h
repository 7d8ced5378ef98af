#pragma once
// The part_ built-in functions: types, systems, particles and the regions of a system. None reports
// an error: an id that names nothing makes a function do nothing and give 0.

namespace vl {

void Register_Function_Particle();

} // namespace vl

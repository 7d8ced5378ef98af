#pragma once
// The built-in functions of room transitions: transition_define and transition_exists.

namespace vl {

void Register_Function_Transition();

} // namespace vl

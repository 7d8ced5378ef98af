#pragma once
// The built-in functions that bind and call functions of dynamic libraries.

namespace vl {

void Register_Function_External();

} // namespace vl

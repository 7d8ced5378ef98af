#pragma once
// The window_ and display_ built-in functions.

namespace vl {

void Register_Function_Window();

} // namespace vl

#pragma once
// The built-in functions of the drawing colour and alpha and of colour arithmetic.

namespace vl {

void Register_Function_Color();

} // namespace vl

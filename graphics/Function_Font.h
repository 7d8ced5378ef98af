#pragma once
// The built-in functions of the font table: inspecting, adding, replacing and deleting fonts.

namespace vl {

void Register_Function_Font();

} // namespace vl

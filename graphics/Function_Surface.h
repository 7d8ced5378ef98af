#pragma once
// The built-in functions of surfaces: the table, the drawing target, the draw_surface family,
// reading back, saving and copying.

namespace vl {

void Register_Function_Surface();

} // namespace vl

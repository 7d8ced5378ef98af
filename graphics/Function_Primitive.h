#pragma once
// The built-in functions of shapes, the primitive builder, clearing, draw_path, reading a pixel,
// and the textures of sprites and backgrounds.

namespace vl {

void Register_Function_Primitive();

} // namespace vl

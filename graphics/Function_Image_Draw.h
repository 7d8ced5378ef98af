#pragma once
// The built-in functions that draw sprites and backgrounds: draw_self, the draw_sprite family and
// the draw_background family.

namespace vl {

void Register_Function_Image_Draw();

} // namespace vl

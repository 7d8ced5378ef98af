#include "graphics/Function_Text.h"

#include "graphics/Graphics_Text.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"

#include <cmath>
#include <fmt/format.h>

namespace vl {

namespace {

#define VL_TEXT_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

double Real(const RValue& v) {
  return ArgumentReal(v);
}
int32_t Whole(const RValue& v) {
  return ArgumentWhole(v);
}
RTextColors Colors(const RValue* a) {
  return {Whole(a[0]), Whole(a[1]), Whole(a[2]), Whole(a[3]), Real(a[4])};
}

void draw_set_font(VL_TEXT_ARGS) {
  Text_SetFont(Whole(a[0]));
}
void draw_set_halign(VL_TEXT_ARGS) {
  Text_SetHAlign(Whole(a[0]));
}
void draw_set_valign(VL_TEXT_ARGS) {
  Text_SetVAlign(Whole(a[0]));
}
void string_width(VL_TEXT_ARGS) {
  r = RValue(double(Text_Width(a[0].Str())));
}
void string_height(VL_TEXT_ARGS) {
  r = RValue(double(Text_Height(a[0].Str())));
}
void string_width_ext(VL_TEXT_ARGS) {
  r = RValue(double(Text_Width(a[0].Str(), Whole(a[2]))));
}
void string_height_ext(VL_TEXT_ARGS) {
  r = RValue(double(Text_Height(a[0].Str(), Whole(a[1]), Whole(a[2]))));
}
void draw_text(VL_TEXT_ARGS) {
  Text_Draw(Real(a[0]), Real(a[1]), TextOfArgument(a[2]), -1, -1);
}
void draw_text_ext(VL_TEXT_ARGS) {
  Text_Draw(Real(a[0]), Real(a[1]), TextOfArgument(a[2]), Whole(a[3]), Whole(a[4]));
}
void draw_text_transformed(VL_TEXT_ARGS) {
  Text_DrawTransformed(Real(a[0]), Real(a[1]), TextOfArgument(a[2]), -1, -1, Real(a[3]), Real(a[4]),
                       Real(a[5]));
}
void draw_text_ext_transformed(VL_TEXT_ARGS) {
  Text_DrawTransformed(Real(a[0]), Real(a[1]), TextOfArgument(a[2]), Whole(a[3]), Whole(a[4]), Real(a[5]),
                       Real(a[6]), Real(a[7]));
}
void draw_text_color(VL_TEXT_ARGS) {
  Text_DrawColor(Real(a[0]), Real(a[1]), TextOfArgument(a[2]), -1, -1, Colors(a + 3));
}
void draw_text_transformed_color(VL_TEXT_ARGS) {
  Text_DrawTransformedColor(Real(a[0]), Real(a[1]), TextOfArgument(a[2]), -1, -1, Real(a[3]), Real(a[4]),
                            Real(a[5]), Colors(a + 6));
}
void draw_text_ext_color(VL_TEXT_ARGS) {
  Text_DrawColor(Real(a[0]), Real(a[1]), TextOfArgument(a[2]), Whole(a[3]), Whole(a[4]), Colors(a + 5));
}
void draw_text_ext_transformed_color(VL_TEXT_ARGS) {
  Text_DrawTransformedColor(Real(a[0]), Real(a[1]), TextOfArgument(a[2]), Whole(a[3]), Whole(a[4]),
                            Real(a[5]), Real(a[6]), Real(a[7]), Colors(a + 8));
}

#undef VL_TEXT_ARGS

} // namespace

std::string TextOfArgument(const RValue& v) {
  if (v.IsString()) return std::string(v.Str());
  const double x = v.Real();
  // A negative zero is the integer 0, not "-0".
  if (std::isfinite(x) && x == std::trunc(x)) return fmt::format("{:.0f}", x + 0.0);
  return fmt::format("{:.2f}", x);
}

void Register_Function_Text() {
  RegisterFunction("draw_set_font", draw_set_font, 1);
  RegisterFunction("draw_set_halign", draw_set_halign, 1);
  RegisterFunction("draw_set_valign", draw_set_valign, 1);
  RegisterFunction("string_width", string_width, 1);
  RegisterFunction("string_height", string_height, 1);
  RegisterFunction("string_width_ext", string_width_ext, 3);
  RegisterFunction("string_height_ext", string_height_ext, 3);
  RegisterFunction("draw_text", draw_text, 3);
  RegisterFunction("draw_text_ext", draw_text_ext, 5);
  RegisterFunction("draw_text_transformed", draw_text_transformed, 6);
  RegisterFunction("draw_text_ext_transformed", draw_text_ext_transformed, 8);
  RegisterFunction("draw_text_color", draw_text_color, 8);
  RegisterFunction("draw_text_transformed_color", draw_text_transformed_color, 11);
  RegisterFunction("draw_text_ext_color", draw_text_ext_color, 10);
  RegisterFunction("draw_text_ext_transformed_color", draw_text_ext_transformed_color, 13);
}

} // namespace vl

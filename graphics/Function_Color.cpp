#include "graphics/Function_Color.h"

#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Draw.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"

namespace vl {

namespace {

#define VL_COLOR_ARGS CInstance *, CInstance *, int32_t, RValue &result, const RValue *args

double Arg(const RValue* args, int32_t i) {
  return ArgumentReal(args[i]);
}

void draw_set_color(VL_COLOR_ARGS) {
  Draw_SetColor(ColorFromReal(Arg(args, 0)));
}
void draw_set_alpha(VL_COLOR_ARGS) {
  Draw_SetAlpha(Arg(args, 0));
}
void draw_get_color(VL_COLOR_ARGS) {
  result = RValue(double(DrawState().dr_color));
}
void draw_get_alpha(VL_COLOR_ARGS) {
  result = RValue(DrawState().dr_alpha);
}
void make_color_rgb(VL_COLOR_ARGS) {
  result = RValue(MakeColorRGB(Arg(args, 0), Arg(args, 1), Arg(args, 2)));
}
void make_color_hsv(VL_COLOR_ARGS) {
  result = RValue(double(MakeColorHSV(Arg(args, 0), Arg(args, 1), Arg(args, 2))));
}
void color_get_red(VL_COLOR_ARGS) {
  result = RValue(double(ColorRed(Arg(args, 0))));
}
void color_get_green(VL_COLOR_ARGS) {
  result = RValue(double(ColorGreen(Arg(args, 0))));
}
void color_get_blue(VL_COLOR_ARGS) {
  result = RValue(double(ColorBlue(Arg(args, 0))));
}
void color_get_hue(VL_COLOR_ARGS) {
  result = RValue(double(ColorToHSV(Arg(args, 0)).h));
}
void color_get_saturation(VL_COLOR_ARGS) {
  result = RValue(double(ColorToHSV(Arg(args, 0)).s));
}
void color_get_value(VL_COLOR_ARGS) {
  result = RValue(double(ColorToHSV(Arg(args, 0)).v));
}
void merge_color(VL_COLOR_ARGS) {
  result = RValue(double(MergeColor(Arg(args, 0), Arg(args, 1), Arg(args, 2))));
}

#undef VL_COLOR_ARGS

} // namespace

void Register_Function_Color() {
  RegisterFunction("draw_set_color", draw_set_color, 1);
  RegisterFunction("draw_set_alpha", draw_set_alpha, 1);
  RegisterFunction("draw_get_color", draw_get_color, 0);
  RegisterFunction("draw_get_alpha", draw_get_alpha, 0);
  RegisterFunction("make_color_rgb", make_color_rgb, 3);
  RegisterFunction("make_color", make_color_rgb, 3);
  RegisterFunction("make_color_hsv", make_color_hsv, 3);
  RegisterFunction("color_get_red", color_get_red, 1);
  RegisterFunction("color_get_green", color_get_green, 1);
  RegisterFunction("color_get_blue", color_get_blue, 1);
  RegisterFunction("color_get_hue", color_get_hue, 1);
  RegisterFunction("color_get_saturation", color_get_saturation, 1);
  RegisterFunction("color_get_value", color_get_value, 1);
  RegisterFunction("merge_color", merge_color, 3);
}

} // namespace vl

/*
 * Exposes the drawing colour and alpha and colour arithmetic to scripts. The setters and getters
 * go through Draw_SetColor, Draw_SetAlpha and DrawState; the arithmetic is passed to the colour
 * helpers, with its results handed back as reals.
 */
#include "graphics/Function_Color.h"

#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Draw.h"
#include "script/Builtin.h"

namespace vl {

namespace {

void draw_set_color(RCall& c) {
  // The colour is converted by ColorFromReal before it is stored.
  Draw_SetColor(ColorFromReal(c.Real(0)));
}
void draw_set_alpha(RCall& c) {
  // Alpha is passed on as a plain real, without conversion.
  Draw_SetAlpha(c.Real(0));
}
void draw_get_color(RCall& c) {
  // The stored colour is a whole number, returned to the script as a real.
  c.Return(double(DrawState().dr_color));
}
void draw_get_alpha(RCall& c) {
  c.Return(DrawState().dr_alpha);
}
void make_color_rgb(RCall& c) {
  c.Return(MakeColorRGB(c.Real(0), c.Real(1), c.Real(2)));
}
void make_color_hsv(RCall& c) {
  c.Return(double(MakeColorHSV(c.Real(0), c.Real(1), c.Real(2))));
}
void color_get_red(RCall& c) {
  c.Return(double(ColorRed(c.Real(0))));
}
void color_get_green(RCall& c) {
  c.Return(double(ColorGreen(c.Real(0))));
}
void color_get_blue(RCall& c) {
  c.Return(double(ColorBlue(c.Real(0))));
}
void color_get_hue(RCall& c) {
  // Hue, saturation and value each run a full ColorToHSV and keep one component.
  c.Return(double(ColorToHSV(c.Real(0)).h));
}
void color_get_saturation(RCall& c) {
  c.Return(double(ColorToHSV(c.Real(0)).s));
}
void color_get_value(RCall& c) {
  c.Return(double(ColorToHSV(c.Real(0)).v));
}
void merge_color(RCall& c) {
  // Two colours and the mixing amount are all passed as reals.
  c.Return(double(MergeColor(c.Real(0), c.Real(1), c.Real(2))));
}

// make_color is a second name bound to the same handler as make_color_rgb.
const RBuiltin kColorFunctions[] = {
    {"draw_set_color", Builtin<draw_set_color>, "arg0"},
    {"draw_set_alpha", Builtin<draw_set_alpha>, "arg0"},
    {"draw_get_color", Builtin<draw_get_color>, ""},
    {"draw_get_alpha", Builtin<draw_get_alpha>, ""},
    {"make_color_rgb", Builtin<make_color_rgb>, "arg0, arg1, arg2"},
    {"make_color", Builtin<make_color_rgb>, "arg0, arg1, arg2"},
    {"make_color_hsv", Builtin<make_color_hsv>, "arg0, arg1, arg2"},
    {"color_get_red", Builtin<color_get_red>, "arg0"},
    {"color_get_green", Builtin<color_get_green>, "arg0"},
    {"color_get_blue", Builtin<color_get_blue>, "arg0"},
    {"color_get_hue", Builtin<color_get_hue>, "arg0"},
    {"color_get_saturation", Builtin<color_get_saturation>, "arg0"},
    {"color_get_value", Builtin<color_get_value>, "arg0"},
    {"merge_color", Builtin<merge_color>, "arg0, arg1, arg2"},
};

} // namespace

void Register_Function_Color() {
  RegisterBuiltins(kColorFunctions);
}

} // namespace vl

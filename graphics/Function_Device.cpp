/*
 * Exposes device, texture and screen built-ins by passing their arguments to the GR_ functions.
 * The four on-off settings read their argument through ToBool, the blend, texture and display
 * calls round theirs to whole numbers, and the screen calls take none. Texture sizes come back as
 * GR_Texture_Width and GR_Texture_Height return them.
 */
#include "graphics/Function_Device.h"

#include "graphics/Graphics_Device.h"
#include "script/Builtin.h"

namespace vl {

namespace {

// Only a real of at least 0.5 counts as true, so 0.4 and any string give false; the :any
// declarations below let non-real values reach this test.
bool ToBool(const RValue& v) {
  return v.IsReal() && v.Real() >= 0.5;
}

void set_synchronization(RCall& c) {
  GR_Set_Synchronization(ToBool(c.Arg(0)));
}
void texture_set_interpolation(RCall& c) {
  GR_Set_Interpolation(ToBool(c.Arg(0)));
}
void texture_set_blending(RCall& c) {
  GR_Set_TextureBlending(ToBool(c.Arg(0)));
}
void texture_set_repeat(RCall& c) {
  GR_Set_TextureRepeat(ToBool(c.Arg(0)));
}
void draw_set_blend_mode(RCall& c) {
  // The mode is rounded to a whole number; the _ext version takes source and destination factors
  // the same way.
  GR_Set_BlendMode(c.Whole(0));
}
void draw_set_blend_mode_ext(RCall& c) {
  GR_Set_BlendModeExt(c.Whole(0), c.Whole(1));
}
void texture_get_width(RCall& c) {
  // The texture id is rounded and the width returned without conversion.
  c.Return(GR_Texture_Width(c.Whole(0)));
}
void texture_get_height(RCall& c) {
  c.Return(GR_Texture_Height(c.Whole(0)));
}
void texture_preload(RCall& c) {
  GR_Texture_Preload(c.Whole(0));
}
void texture_set_priority(RCall& c) {
  GR_Texture_Set_Priority(c.Whole(0), c.Whole(1));
}
void screen_redraw(RCall& c) {
  // Reads no arguments.
  GR_Screen_Redraw();
}
void screen_refresh(RCall& c) {
  GR_D3D_Refresh();
}
void screen_wait_vsync(RCall& c) {
  GR_Wait_VSync();
}
void display_reset(RCall& c) {
  GR_Display_Reset(c.Whole(0));
}

const RBuiltin kDeviceFunctions[] = {
    {"set_synchronization", Builtin<set_synchronization>, "arg0:any"},
    {"texture_set_interpolation", Builtin<texture_set_interpolation>, "arg0:any"},
    {"texture_set_blending", Builtin<texture_set_blending>, "arg0:any"},
    {"texture_set_repeat", Builtin<texture_set_repeat>, "arg0:any"},
    {"draw_set_blend_mode", Builtin<draw_set_blend_mode>, "part51"},
    {"draw_set_blend_mode_ext", Builtin<draw_set_blend_mode_ext>, "arg0, arg1"},
    {"texture_get_width", Builtin<texture_get_width>, "arg0"},
    {"texture_get_height", Builtin<texture_get_height>, "arg0"},
    {"texture_preload", Builtin<texture_preload>, "arg0"},
    {"texture_set_priority", Builtin<texture_set_priority>, "arg0, arg1"},
    {"screen_redraw", Builtin<screen_redraw>, ""},
    {"screen_refresh", Builtin<screen_refresh>, ""},
    {"screen_wait_vsync", Builtin<screen_wait_vsync>, ""},
    {"display_reset", Builtin<display_reset>, "arg0"},
};

} // namespace

void Register_Function_Device() {
  RegisterBuiltins(kDeviceFunctions);
}

} // namespace vl

/*
 * Script built-ins for the game window and the display mode. Most getters read the shared window
 * state through S() or the client rectangle, and most setters hand their value to a Window_ call
 * that applies it. The stay-on-top, visible, caption and cursor calls go straight to the game
 * window object and skip it when there is none. The display setters build a requested mode in
 * which unwanted fields are 0, ask the display to switch, return its answer and then reset the 3D
 * device.
 */
#include "graphics/Function_Window.h"

#include "data/Game_File.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"

#include <string>

namespace vl {

namespace {

// Shorthand for the shared window state that the getters below read.
RWindowState& S() {
  return WindowState();
}

void window_set_fullscreen(RCall& c) {
  Window_SetFullscreen(c.Flag(0));
}
void window_get_fullscreen(RCall& c) {
  c.Return(S().ws_fullscreen);
}
void window_set_showborder(RCall& c) {
  Window_SetShowBorder(c.Flag(0));
}
void window_get_showborder(RCall& c) {
  c.Return(S().ws_showborder);
}
void window_set_showicons(RCall& c) {
  Window_SetShowIcons(c.Flag(0));
}
void window_get_showicons(RCall& c) {
  c.Return(S().ws_showicons);
}
void window_set_sizeable(RCall& c) {
  Window_SetSizeable(c.Flag(0));
}
void window_get_sizeable(RCall& c) {
  c.Return(S().ws_sizeable);
}
void window_set_stayontop(RCall& c) {
  if (TGameWindow* w = GameWindow()) w->SetStayOnTop(c.Flag(0));
}
void window_get_stayontop(RCall& c) {
  TGameWindow* w = GameWindow();
  // Without a window the answer is false, returned as 0.
  c.Return(w && w->StayOnTop());
}
void window_set_visible(RCall& c) {
  if (TGameWindow* w = GameWindow()) w->SetVisible(c.Flag(0));
  // Called after the change, and also when there is no window at all.
  Window_RememberGeometry();
}
void window_get_visible(RCall& c) {
  TGameWindow* w = GameWindow();
  c.Return(w && w->Visible());
}
// The window stands for its handle: 1 while it exists. Nothing here hands handles to libraries.
void window_handle(RCall& c) {
  c.Return(GameWindow() != nullptr);
}
void window_set_caption(RCall& c) {
  // A non-string argument gives an empty caption rather than the value turned into text.
  if (TGameWindow* w = GameWindow()) w->SetCaption(c.Arg(0).IsString() ? std::string(c.Str(0)) : "");
}
void window_get_caption(RCall& c) {
  TGameWindow* w = GameWindow();
  // The result is set as a string directly, an empty one when there is no window.
  c.c_result.SetString(w ? w->Caption() : "");
}
void window_set_cursor(RCall& c) {
  const int32_t cursor = c.Whole(0);
  if (TGameWindow* w = GameWindow()) w->SetCursor(cursor);
  // The game setting follows the argument even without a window: -1 records the cursor as hidden,
  // and any other value records it as shown.
  GameData().gd_settings.gs_showcursor = cursor != -1;
}
void window_get_cursor(RCall& c) {
  TGameWindow* w = GameWindow();
  // Returns 0 when no window exists.
  c.Return(w ? w->Cursor() : 0);
}
void window_set_color(RCall& c) {
  S().ws_colour = uint32_t(c.Whole(0));
  // Stored first, so the repaint that follows uses the new colour.
  Window_Paint();
}
void window_get_color(RCall& c) {
  c.Return(S().ws_colour);
}
void window_set_position(RCall& c) {
  Window_SetPosition(c.Whole(0), c.Whole(1));
}
void window_set_size(RCall& c) {
  Window_SetSize(c.Whole(0), c.Whole(1));
}
void window_set_rectangle(RCall& c) {
  Window_SetRectangle(c.Whole(0), c.Whole(1), c.Whole(2), c.Whole(3));
}
void window_center(RCall& c) {
  Window_Center();
}
void window_default(RCall& c) {
  Window_Default();
}
void window_get_x(RCall& c) {
  // These four read the client rectangle on each call, not the region size kept in the state.
  c.Return(Window_Client().x);
}
void window_get_y(RCall& c) {
  c.Return(Window_Client().y);
}
void window_get_width(RCall& c) {
  c.Return(Window_Client().w);
}
void window_get_height(RCall& c) {
  c.Return(Window_Client().h);
}
void window_set_region_size(RCall& c) {
  Window_SetRegionSize(c.Whole(0), c.Whole(1), c.Flag(2));
}
void window_get_region_width(RCall& c) {
  c.Return(S().ws_regionw);
}
void window_get_region_height(RCall& c) {
  c.Return(S().ws_regionh);
}
void window_set_region_scale(RCall& c) {
  Window_SetRegionScale(c.Real(0), c.Flag(1));
}
void window_get_region_scale(RCall& c) {
  c.Return(S().ws_scale);
}
void window_mouse_get_x(RCall& c) {
  // The stored pointer position is relative to the client area, as display_mouse_get_x shows by
  // adding the client origin to it.
  c.Return(S().ws_pointerx);
}
void window_mouse_get_y(RCall& c) {
  c.Return(S().ws_pointery);
}
void window_mouse_set(RCall& c) {
  // The coordinates go to the pointer mover as they are, relative to the client area.
  Window_MovePointer(c.Whole(0), c.Whole(1));
}

void display_get_width(RCall& c) {
  // The display getters read the display's current mode on each call.
  c.Return(Display().CurrentMode().width);
}
void display_get_height(RCall& c) {
  c.Return(Display().CurrentMode().height);
}
void display_get_colordepth(RCall& c) {
  c.Return(Display().CurrentMode().bits);
}
void display_get_frequency(RCall& c) {
  c.Return(Display().CurrentMode().frequency);
}

// Only the fields given above 0 take part.
RDisplayMode Wanted(int32_t w, int32_t h, int32_t f, int32_t d) {
  // For display_set_all(800, 600, -1, 32) the request is width 800, height 600, frequency 0 and
  // bits 32.
  RDisplayMode mode;
  mode.width = w > 0 ? w : 0;
  mode.height = h > 0 ? h : 0;
  mode.frequency = f > 0 ? f : 0;
  mode.bits = d > 0 ? d : 0;
  return mode;
}

void ChangeDisplay(RValue& result, const RDisplayMode& wanted) {
  // SetMode's answer becomes the script result as a real. The device is reset afterwards whether
  // or not the switch succeeded.
  result.SetReal(Display().SetMode(wanted));
  GR_D3D_Reset();
}

void display_set_size(RCall& c) {
  ChangeDisplay(c.c_result, Wanted(c.Whole(0), c.Whole(1), 0, 0));
}
void display_set_colordepth(RCall& c) {
  ChangeDisplay(c.c_result, Wanted(0, 0, 0, c.Whole(0)));
}
void display_set_frequency(RCall& c) {
  ChangeDisplay(c.c_result, Wanted(0, 0, c.Whole(0), 0));
}
void display_set_all(RCall& c) {
  ChangeDisplay(c.c_result, Wanted(c.Whole(0), c.Whole(1), c.Whole(2), c.Whole(3)));
}
void display_test_all(RCall& c) {
  // Builds the same request as display_set_all, but only asks TestMode and never resets the
  // device.
  c.Return(Display().TestMode(Wanted(c.Whole(0), c.Whole(1), c.Whole(2), c.Whole(3))));
}
void display_mouse_get_x(RCall& c) {
  // The client origin plus the client-relative pointer: with the client at (100, 50) and the
  // pointer at (10, 20), the pair returns 110 and 70.
  c.Return(Window_Client().x + S().ws_pointerx);
}
void display_mouse_get_y(RCall& c) {
  c.Return(Window_Client().y + S().ws_pointery);
}
void display_mouse_set(RCall& c) {
  const RRect client = Window_Client();
  // The reverse of display_mouse_get_x: with the client at (100, 50), display_mouse_set(110, 70)
  // moves the pointer to (10, 20) in the client.
  Window_MovePointer(c.Whole(0) - client.x, c.Whole(1) - client.y);
}

// The name, wrapper and parameter text of each built-in. Register_Function_Window hands the whole
// table to RegisterBuiltins.
const RBuiltin kWindowFunctions[] = {
    {"window_set_visible", Builtin<window_set_visible>, "arg0:flag"},
    {"window_get_visible", Builtin<window_get_visible>, ""},
    {"window_set_fullscreen", Builtin<window_set_fullscreen>, "nothinghappenswhenthevalueisunchanged:flag"},
    {"window_get_fullscreen", Builtin<window_get_fullscreen>, ""},
    {"window_set_showborder", Builtin<window_set_showborder>, "arg0:flag"},
    {"window_get_showborder", Builtin<window_get_showborder>, ""},
    {"window_set_showicons", Builtin<window_set_showicons>, "captionbuttons:flag"},
    {"window_get_showicons", Builtin<window_get_showicons>, ""},
    {"window_set_stayontop", Builtin<window_set_stayontop>, "windowstylestayontopornormalnorearranging:flag"},
    {"window_get_stayontop", Builtin<window_get_stayontop>, ""},
    {"window_set_sizeable", Builtin<window_set_sizeable>, "arg0:flag"},
    {"window_get_sizeable", Builtin<window_get_sizeable>, ""},
    {"window_set_caption", Builtin<window_set_caption>, "windowtitle:string"},
    {"window_get_caption", Builtin<window_get_caption>, ""},
    {"window_set_cursor", Builtin<window_set_cursor>,
     "windowcursorthegamesettingdisplaythecursorpart22becomescursorcr_none1"},
    {"window_get_cursor", Builtin<window_get_cursor>, ""},
    {"window_set_color", Builtin<window_set_color>, "arg0"},
    {"window_get_color", Builtin<window_get_color>, ""},
    {"window_set_position", Builtin<window_set_position>, "arg0, arg1"},
    {"window_set_size", Builtin<window_set_size>, "arg0, arg1"},
    {"window_set_rectangle", Builtin<window_set_rectangle>, "arg0, arg1, arg2, arg3"},
    {"window_center", Builtin<window_center>, ""},
    {"window_default", Builtin<window_default>, ""},
    {"window_get_x", Builtin<window_get_x>, ""},
    {"window_get_y", Builtin<window_get_y>, ""},
    {"window_get_width", Builtin<window_get_width>, ""},
    {"window_get_height", Builtin<window_get_height>, ""},
    {"window_set_region_size", Builtin<window_set_region_size>, "arg0, arg1, arg2:flag"},
    {"window_get_region_width", Builtin<window_get_region_width>, ""},
    {"window_get_region_height", Builtin<window_get_region_height>, ""},
    {"window_set_region_scale", Builtin<window_set_region_scale>, "arg0, arg1:flag"},
    {"window_get_region_scale", Builtin<window_get_region_scale>, ""},
    {"window_mouse_get_x", Builtin<window_mouse_get_x>, ""},
    {"window_mouse_get_y", Builtin<window_mouse_get_y>, ""},
    {"window_mouse_set", Builtin<window_mouse_set>, "arg0, arg1"},
    {"display_get_width", Builtin<display_get_width>, ""},
    {"display_get_height", Builtin<display_get_height>, ""},
    {"display_get_colordepth", Builtin<display_get_colordepth>, ""},
    {"display_get_frequency", Builtin<display_get_frequency>, ""},
    {"display_set_size", Builtin<display_set_size>, "arg0, arg1"},
    {"display_set_colordepth", Builtin<display_set_colordepth>, "arg0"},
    {"display_set_frequency", Builtin<display_set_frequency>, "arg0"},
    {"display_set_all", Builtin<display_set_all>, "arg0, arg1, arg2, arg3"},
    {"display_test_all", Builtin<display_test_all>, "arg0, arg1, arg2, arg3"},
    {"display_mouse_get_x", Builtin<display_mouse_get_x>, ""},
    {"display_mouse_get_y", Builtin<display_mouse_get_y>, ""},
    {"display_mouse_set", Builtin<display_mouse_set>, "arg0, arg1"},
    {"window_handle", Builtin<window_handle>, ""},
};

} // namespace

void Register_Function_Window() {
  RegisterBuiltins(kWindowFunctions);
}

} // namespace vl

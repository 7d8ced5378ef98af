/*
 * Script built-ins that map the mouse between window-region and room coordinates through the view
 * ports. Getters read the pointer's region position and map it into the room through one port or
 * through all ports together. Setters map a room point back to the region, then to window
 * coordinates, and move the pointer there.
 */
#include "graphics/Function_View.h"

#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "script/Builtin.h"

namespace vl {
namespace {

// The mouse in the room through port n; the region position when n maps nothing.
void MouseThrough(int32_t n, int32_t& x, int32_t& y) {
  int32_t rx, ry;
  Mouse_RegionPosition(rx, ry);
  // When port n maps nothing, the room point is the region point unchanged, so a bad index still
  // returns a position.
  if (!Port_ToRoom(n, rx, ry, x, y)) x = rx, y = ry;
}

void MouseThroughAll(int32_t& x, int32_t& y) {
  int32_t rx, ry;
  Mouse_RegionPosition(rx, ry);
  Ports_ToRoom(rx, ry, x, y);
}

void MoveMouseTo(int32_t rx, int32_t ry) {
  int32_t wx, wy;
  Window_FromRegion(rx, ry, wx, wy);
  const RRect client = Window_Client();
  // The pointer mover takes offsets from the client area's origin, as window_mouse_set and
  // display_mouse_set also show.
  Window_MovePointer(wx - client.x, wy - client.y);
}

void window_view_mouse_get_x(RCall& c) {
  int32_t x, y;
  MouseThrough(c.Whole(0), x, y);
  c.Return(x);
}
void window_view_mouse_get_y(RCall& c) {
  int32_t x, y;
  MouseThrough(c.Whole(0), x, y);
  c.Return(y);
}
void window_view_mouse_set(RCall& c) {
  int32_t rx, ry;
  if (Port_ToRegion(c.Whole(0), c.Whole(1), c.Whole(2), rx, ry)) MoveMouseTo(rx, ry);
}
void window_views_mouse_get_x(RCall& c) {
  int32_t x, y;
  MouseThroughAll(x, y);
  c.Return(x);
}
void window_views_mouse_get_y(RCall& c) {
  int32_t x, y;
  MouseThroughAll(x, y);
  c.Return(y);
}
void window_views_mouse_set(RCall& c) {
  const int32_t x = c.Whole(0), y = c.Whole(1);
  const int32_t first = Ports_First();
  int32_t rx = x, ry = y;
  // With no port at all (first below 0), the arguments are used as region coordinates directly.
  // With a port that cannot map the point, the pointer stays where it is.
  if (first >= 0 && !Port_ToRegion(first, x, y, rx, ry)) return;
  MoveMouseTo(rx, ry);
}

const RBuiltin kViewFunctions[] = {
    {"window_view_mouse_get_x", Builtin<window_view_mouse_get_x>, "arg0"},
    {"window_view_mouse_get_y", Builtin<window_view_mouse_get_y>, "arg0"},
    {"window_view_mouse_set", Builtin<window_view_mouse_set>, "arg0, arg1, arg2"},
    {"window_views_mouse_get_x", Builtin<window_views_mouse_get_x>, ""},
    {"window_views_mouse_get_y", Builtin<window_views_mouse_get_y>, ""},
    {"window_views_mouse_set", Builtin<window_views_mouse_set>, "arg0, arg1"},
};

} // namespace

void Register_Function_View() {
  RegisterBuiltins(kViewFunctions);
}

} // namespace vl

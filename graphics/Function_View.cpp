#include "graphics/Function_View.h"

#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"

namespace vl {
namespace {

#define VL_ARGS CInstance *, CInstance *, int32_t, RValue &result, const RValue *args

// The mouse in the room through port n; the region position when n maps nothing.
void MouseThrough(int32_t n, int32_t& x, int32_t& y) {
  int32_t rx, ry;
  Mouse_RegionPosition(rx, ry);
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
  Window_MovePointer(wx - client.x, wy - client.y);
}

void window_view_mouse_get_x(VL_ARGS) {
  int32_t x, y;
  MouseThrough(ArgumentWhole(args[0]), x, y);
  result.SetReal(x);
}
void window_view_mouse_get_y(VL_ARGS) {
  int32_t x, y;
  MouseThrough(ArgumentWhole(args[0]), x, y);
  result.SetReal(y);
}
void window_view_mouse_set(VL_ARGS) {
  int32_t rx, ry;
  if (Port_ToRegion(ArgumentWhole(args[0]), ArgumentWhole(args[1]), ArgumentWhole(args[2]), rx, ry))
    MoveMouseTo(rx, ry);
}
void window_views_mouse_get_x(VL_ARGS) {
  int32_t x, y;
  MouseThroughAll(x, y);
  result.SetReal(x);
}
void window_views_mouse_get_y(VL_ARGS) {
  int32_t x, y;
  MouseThroughAll(x, y);
  result.SetReal(y);
}
void window_views_mouse_set(VL_ARGS) {
  const int32_t x = ArgumentWhole(args[0]), y = ArgumentWhole(args[1]);
  const int32_t first = Ports_First();
  int32_t rx = x, ry = y;
  if (first >= 0 && !Port_ToRegion(first, x, y, rx, ry)) return;
  MoveMouseTo(rx, ry);
}

#undef VL_ARGS

} // namespace

void Register_Function_View() {
  RegisterFunction("window_view_mouse_get_x", window_view_mouse_get_x, 1);
  RegisterFunction("window_view_mouse_get_y", window_view_mouse_get_y, 1);
  RegisterFunction("window_view_mouse_set", window_view_mouse_set, 3);
  RegisterFunction("window_views_mouse_get_x", window_views_mouse_get_x, 0);
  RegisterFunction("window_views_mouse_get_y", window_views_mouse_get_y, 0);
  RegisterFunction("window_views_mouse_set", window_views_mouse_set, 2);
}

} // namespace vl

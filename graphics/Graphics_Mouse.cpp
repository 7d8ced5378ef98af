/*
 * Maps a point in the window's client area to room coordinates through the room's visible views.
 * The point goes to region coordinates first. Then each used port is tried from the highest index
 * down, and the first whose mapping lands inside its own view wins. Failing that, the lowest used
 * port's mapping is taken, and with no used ports the region point stays.
 */
#include "graphics/Graphics_Mouse.h"

#include "graphics/Graphics_Window.h"
#include "script/Code_Operator.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <cmath>
#include <numbers>

namespace vl {

bool Mouse_ThroughPort(const RPortEntry& e, double rx, double ry, int32_t& x, int32_t& y) {
  if (!e.pe_used || e.pe_pw == 0 || e.pe_ph == 0) return false;
  // The offset inside the port is scaled to view units. For example, a 640-pixel port showing 320
  // units maps rx 100 to d = 50.
  const double d = (rx - e.pe_px) * e.pe_vw / e.pe_pw, f = (ry - e.pe_py) * e.pe_vh / e.pe_ph;
  // Angles under 0.01 degrees count as none.
  if (std::fabs(e.pe_angle) < 0.01) {
    x = RoundToInt32(d + e.pe_vx), y = RoundToInt32(f + e.pe_vy);
    return true;
  }
  // The point rotates about the view's centre by the negated angle, which is in degrees and
  // converted to radians.
  const double b = -e.pe_angle * std::numbers::pi / 180, d2 = d - e.pe_vw / 2, f2 = f - e.pe_vh / 2;
  x = RoundToInt32(std::cos(b) * d2 + e.pe_vw / 2 + e.pe_vx + std::sin(b) * f2);
  y = RoundToInt32(e.pe_vh / 2 + e.pe_vy - d2 * std::sin(b) + f2 * std::cos(b));
  return true;
}

void Mouse_ThroughPorts(const RPortTable& table, int32_t rx, int32_t ry, int32_t& x, int32_t& y) {
  x = rx, y = ry;
  int32_t lowest = -1;
  for (int32_t n = kPortEntries - 1; n >= 0; --n) {
    const RPortEntry& e = table[size_t(n)];
    int32_t mx = 0, my = 0;
    if (!e.pe_used) continue;
    lowest = n;
    if (!Mouse_ThroughPort(e, rx, ry, mx, my)) continue;
    if (e.pe_vx <= mx && mx < e.pe_vx + e.pe_vw && e.pe_vy <= my && my < e.pe_vy + e.pe_vh) {
      x = mx, y = my;
      return;
    }
  }
  if (lowest >= 0) Mouse_ThroughPort(table[size_t(lowest)], rx, ry, x, y);
}

RPortTable Mouse_PortsOfRoom(const CRoom* room) {
  RPortTable table{};
  // No room, or views disabled, leaves every entry unused, so the region point is returned
  // unchanged.
  if (!room || !room->r_enableviews) return table;
  for (size_t n = 0; n < room->r_view.size(); ++n) {
    const CView& v = room->r_view[n];
    if (!v.visible) continue;
    table[n] = {true,
                double(v.xview),
                double(v.yview),
                double(v.wview),
                double(v.hview),
                double(v.xport),
                double(v.yport),
                double(v.wport),
                double(v.hport),
                v.angle};
  }
  return table;
}

void Mouse_ClientToRoom(int32_t cx, int32_t cy, int32_t& x, int32_t& y) {
  const RRect client = Window_Client();
  int32_t rx = 0, ry = 0;
  Window_ToRegion(client.x + cx, client.y + cy, rx, ry);
  Mouse_ThroughPorts(Mouse_PortsOfRoom(PlayState().ps_room), rx, ry, x, y);
}

} // namespace vl

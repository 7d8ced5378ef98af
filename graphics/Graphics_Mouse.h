#pragma once
// Where the mouse is in the room: the window position becomes a region position, then goes through
// the ports of the views that show the room.

#include <array>
#include <cstdint>

namespace vl {

class CRoom;

// One view as the mouse sees it: its area in the room and its port in the region.
struct RPortEntry {
  bool pe_used = false;
  double pe_vx = 0, pe_vy = 0, pe_vw = 0, pe_vh = 0;
  double pe_px = 0, pe_py = 0, pe_pw = 0, pe_ph = 0;
  double pe_angle = 0;
};
constexpr int32_t kPortEntries = 32;
using RPortTable = std::array<RPortEntry, kPortEntries>;

// A region position through one entry; false when the entry maps nothing (unused or a port of no
// size).
bool Mouse_ThroughPort(const RPortEntry& entry, double rx, double ry, int32_t& x, int32_t& y);
// Through the table: the region position itself without a used entry; else the highest entry whose
// view holds the mapped position, else the lowest used entry.
void Mouse_ThroughPorts(const RPortTable& table, int32_t rx, int32_t ry, int32_t& x, int32_t& y);
// The ports of the room's visible views when it uses views (entries 0 to 7), else none.
RPortTable Mouse_PortsOfRoom(const CRoom* room);
// A position in the game window's client area, in the room being played.
void Mouse_ClientToRoom(int32_t cx, int32_t cy, int32_t& x, int32_t& y);

} // namespace vl

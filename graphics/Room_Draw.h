#pragma once
// Drawing the room as the player sees it: views follow their instances, each visible view is drawn
// into its port through its own camera, and inside a view the room colour, the background layers,
// then tiles, instances and particle systems merged by depth, the foreground layers and the cursor
// sprite. Also the window caption with score, lives and health, the table of the ports the views
// were last drawn into, and the mapping of window positions through those ports.

#include <array>
#include <cstdint>
#include <string>

namespace vl {

class CRoom;

// One entry of the port table: the room rectangle a view showed and the region rectangle it was
// drawn into, with its angle in degrees.
struct RViewPort {
  bool used = false;
  double vx = 0, vy = 0, vw = 0, vh = 0;
  double px = 0, py = 0, pw = 0, ph = 0;
  double angle = 0;
};

constexpr int32_t kViewPorts = 32;
struct RViewPortTable {
  std::array<RViewPort, kViewPorts> pt_port;
  int32_t pt_used = 0;
};
// Entries 0..7 are refreshed by every room drawing from the room's views.
RViewPortTable& ViewPorts();

// What is drawn by depth among the tiles and instances besides them: the particle systems that are
// drawn automatically. Depths are reals; "none" is any depth not above -1e8.
class CParticleDraw {
public:
  virtual ~CParticleDraw() = default;
  // The highest depth of such a system.
  virtual double HighestDepth() = 0;
  // The highest such depth strictly below depth.
  virtual double DepthBelow(double depth) = 0;
  // Draws every such system whose depth is within 0.01 of depth.
  virtual void DrawAt(double depth) = 0;
};
// Null (the default) draws no particles.
void SetParticleDraw(CParticleDraw* draw);

// The room being played, drawn into the render area; nothing without one.
void Room_Draw();
// The views of the room follow their instances, and the port table takes the visible views.
void Room_FollowViews(CRoom& room);
// The caption the window takes when the room is drawn.
std::string Room_Caption(const CRoom& room);

// Where the mouse is in the room region (through the game window; (0, 0) without one).
void Mouse_RegionPosition(int32_t& rx, int32_t& ry);
// A position in the game window's client area (as input events give it), in the room through the
// region and the port table.
void Mouse_ClientToRoom(int32_t cx, int32_t cy, int32_t& x, int32_t& y);
// A region position in the room through port entry n; false (and the position unchanged) when the
// entry is unused, n is outside the table or the port has no size.
bool Port_ToRoom(int32_t n, int32_t rx, int32_t ry, int32_t& x, int32_t& y);
// Through all ports: the highest entry whose view contains the result, else the lowest used one;
// the region position itself when no entry is used.
void Ports_ToRoom(int32_t rx, int32_t ry, int32_t& x, int32_t& y);
// A room position back into the region through entry n; false when the entry is unused, n is
// outside the table or the view has no size.
bool Port_ToRegion(int32_t n, int32_t x, int32_t y, int32_t& rx, int32_t& ry);
// The lowest used entry, -1 when none is.
int32_t Ports_First();

// Forgets the port table; view_current becomes 0.
void ResetRoomDrawState();

} // namespace vl

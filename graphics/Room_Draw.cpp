#include "graphics/Room_Draw.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Image_Draw.h"
#include "world/Event_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl {
namespace {

// Set while the room is drawn. A drawing asked for by a draw event (screen_redraw) would draw the
// room again from inside its own draw events, without end: it does nothing instead.

constexpr double kNoParticles = -1e9;
bool IsParticleDepth(double depth) {
  return depth > -1e8;
}

// Rounded half to even and cut to what an int32 holds; NaN gives 0.
int32_t Round(double v) {
  if (std::isnan(v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The room rectangle (left, top, right, bottom) that one view draws.
struct RArea {
  double left, top, right, bottom;
};

// A port of no size draws nothing rather than keeping the last one.
void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  GR_Set_Viewport({x, y, std::max(w, 0), std::max(h, 0)});
}

// ---- View following ------------------------------------------------------------------------------

const CInstance* Followed(const CRoom& room, int32_t index) {
  if (index > 99999) {
    const CInstance* inst = room.FindInstance(index);
    return inst && !inst->i_marked ? inst : nullptr;
  }
  if (!Objects().Exists(index)) return nullptr;
  for (const CInstance* inst : room.ObjectListRecursive(index))
    if (!inst->i_marked) return inst;
  return nullptr;
}

// The new start of a view along one axis: keep the border around the position, stay inside the
// room, move at most speed (when it is not negative).
int32_t FollowAxis(int64_t view, int64_t size, int64_t border, double at, int64_t roomsize, int64_t speed) {
  const int64_t p = Round(at);
  int64_t v;
  if (2 * border < size) {
    if (p - border < view)
      v = p - border;
    else if (view + size < p + border)
      v = p + border - size;
    else
      v = view;
  } else {
    v = p - size / 2;
  }
  if (v < 0) v = 0;
  if (v + size > roomsize) v = roomsize - size; // negative for a view larger than the room
  if (speed >= 0) {
    if (v < view - speed)
      v = view - speed;
    else if (v > view + speed)
      v = view + speed;
  }
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---- The room's contents -------------------------------------------------------------------------

void DrawLayers(const CRoom& room, const RArea& r, bool foreground) {
  for (const CBack& b : room.r_background) {
    if (!b.visible || b.foreground != foreground) continue;
    if (const CBackground* back = Backgrounds().Get(b.index))
      DrawTiled(*back, b.x, b.y, b.xscale, b.yscale, b.htiled, b.vtiled, r.left, r.top, r.right - r.left,
                r.bottom - r.top, b.blend, b.alpha);
  }
}

void DrawTile(const RTile& t, const RArea& r) {
  D3D_SetDepth(std::min(t.depth, 11000.0));
  const double x2 = t.x + t.w * t.xscale, y2 = t.y + t.h * t.yscale;
  const double left = std::min(t.x, x2), right = std::max(t.x, x2);
  const double top = std::min(t.y, y2), bottom = std::max(t.y, y2);
  if (!(r.right >= left && r.bottom >= top && r.left <= right && r.top <= bottom)) return;
  if (const CBackground* back = Backgrounds().Get(t.index))
    DrawPart(*back, t.xo, t.yo, t.w, t.h, t.x, t.y, t.xscale, t.yscale, t.blend, t.alpha);
}

// Whether the last object asked about draws through a draw event. Only an event can change events
// and parents while the room is drawn, so the answer holds until an event runs.
struct RDrawsByEvent {
  const CObject* de_object = nullptr;
  bool de_answer = false;
};

// Its draw event when its object has one (directly or through a parent), else its sprite. Not
// culled: the device clips.
// The drawing depth is set only when something is drawn: whatever comes next sets its own.
void DrawInstance(CInstance* inst, RDrawsByEvent& known) {
  const CObject* object = Objects().Get(inst->i_objectindex);
  if (object != known.de_object) known = {object, object && object->HasEventRecursive(ev_draw)};
  if (known.de_answer) {
    known = {};
    D3D_SetDepth(std::min(inst->i_depth, 11000.0));
    PerformEvent(inst, inst, ev_draw, 0);
    return;
  }
  const CSprite* spr = Sprites().Get(inst->i_spriteindex);
  if (!spr) return;
  D3D_SetDepth(std::min(inst->i_depth, 11000.0));
  const int32_t frame = FrameOf(inst->i_imageindex);
  if (inst->i_imagescalex == 1 && inst->i_imagescaley == 1 && inst->i_imageangle == 0 &&
      inst->i_imageblend == 0xFFFFFF && inst->i_imagealpha == 1)
    DrawSimple(*spr, frame, inst->i_x, inst->i_y);
  else
    Draw(*spr, frame, inst->i_x, inst->i_y, inst->i_imagescalex, inst->i_imagescaley, inst->i_imageangle,
         int32_t(inst->i_imageblend), inst->i_imagealpha);
}

// Tiles and instances, highest depth first, with the particle systems among them. Draw events may
// add, remove, deactivate and activate instances and tiles: the lists are walked by index, read
// afresh at every turn. At equal depths particle systems come first, then instances, then tiles.
void MergeByDepth(CRoom& room, const RArea& r) {
  size_t i = 0, j = 0;
  CParticleDraw* const particles = GraphicsState().gs_host.gh_particles;
  double p = particles ? particles->HighestDepth() : kNoParticles;
  RDrawsByEvent known;
  for (;;) {
    while (i < room.r_instance.size() && (room.r_instance[i]->i_marked || !room.r_instance[i]->i_visible))
      ++i;
    while (j < room.r_tile.size() && !room.r_tile[j].visible) ++j;
    const bool instance = i < room.r_instance.size(), tile = j < room.r_tile.size();
    if (!instance && !tile && !IsParticleDepth(p)) return;
    if (IsParticleDepth(p) && (!instance || p >= room.r_instance[i]->i_depth) &&
        (!tile || p >= room.r_tile[j].depth)) {
      D3D_SetDepth(std::min(p, 11000.0));
      particles->DrawAt(p);
      const double below = particles->DepthBelow(p);
      p = below < p ? below : kNoParticles; // a drawer that does not descend must not hold the loop
    } else if (!instance || (tile && room.r_tile[j].depth > room.r_instance[i]->i_depth)) {
      DrawTile(room.r_tile[j++], r);
    } else {
      // Thousands of instances lie outside the cache: the next ones are asked for ahead of their turn.
      if (i + 4 < room.r_instance.size()) {
        const char* ahead = reinterpret_cast<const char*>(room.r_instance[i + 4].get());
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
      DrawInstance(room.r_instance[i++].get(), known);
    }
  }
}

void DrawCursor() {
  const RGameVariables& game = GameVariables();
  const CSprite* spr = Sprites().Get(game.gv_cursorsprite);
  if (!spr) return;
  int32_t rx, ry, x, y;
  Mouse_RegionPosition(rx, ry);
  Ports_ToRoom(rx, ry, x, y);
  Draw(*spr, game.gv_cursorimage, x, y, 1, 1, 0, 0xFFFFFF, 1);
}

void DrawContents(CRoom& room, const RArea& r) {
  TRenderDevice* device = GR_Device();
  if (room.r_showcolor && device)
    device->Clear(PixelOfColour(uint32_t(room.r_color)), true);
  else if (GraphicsDevice().gd_3d && device)
    device->ClearDepth();
  D3D_SetDepth(12000);
  DrawLayers(room, r, false);
  MergeByDepth(room, r);
  D3D_SetDepth(-12000);
  DrawLayers(room, r, true);
  D3D_SetDepth(-13000);
  DrawCursor();
}

void DrawView(CRoom& room, int32_t n) {
  const CView v = room.r_view[size_t(n)]; // a draw event may change the view
  GameVariables().gv_viewcurrent = n;
  SetViewport(v.xport, v.yport, v.wport, v.hport);
  GR_Set_Camera(v.xview, v.yview, v.wview, v.hview, v.angle);
  const double x = v.xview, y = v.yview, w = v.wview, h = v.hview;
  if (std::fabs(v.angle) < 0.01) return DrawContents(room, {x, y, x + w, y + h});
  // Turned, the view shows more than its rectangle: draw what may turn into it.
  const double hw = double(v.wview / 2), hh = double(v.hview / 2);
  DrawContents(room, {x - hh, y - hw, x + w + hh, y + h + hw});
}

void SetCaption(const CRoom& room) {
  TGameWindow* window = GameWindow();
  if (!window) return;
  const std::string caption = Room_Caption(room);
  if (window->Caption() != caption) window->SetCaption(caption);
}

// ---- Ports ---------------------------------------------------------------------------------------

const RViewPort* MappingPort(int32_t n) {
  if (n < 0 || n >= kViewPorts) return nullptr;
  const RViewPort& p = GraphicsState().gs_viewports.Get().pt_port[size_t(n)];
  return p.used && p.pw != 0 && p.ph != 0 ? &p : nullptr;
}

void ToRoom(const RViewPort& p, int32_t rx, int32_t ry, int32_t& x, int32_t& y) {
  const double d = (rx - p.px) * p.vw / p.pw, e = (ry - p.py) * p.vh / p.ph;
  if (std::fabs(p.angle) < 0.01) {
    x = Round(d + p.vx), y = Round(e + p.vy);
    return;
  }
  const double b = -p.angle * std::numbers::pi / 180, d2 = d - p.vw / 2, e2 = e - p.vh / 2;
  x = Round(std::cos(b) * d2 + p.vw / 2 + p.vx + std::sin(b) * e2);
  y = Round(p.vh / 2 + p.vy - d2 * std::sin(b) + e2 * std::cos(b));
}

} // namespace

RViewPortTable& ViewPorts() {
  return GraphicsState().gs_viewports.Get();
}

void SetParticleDraw(CParticleDraw* draw) {
  GraphicsState().gs_host.gh_particles = draw;
}

void Room_FollowViews(CRoom& room) {
  for (int32_t n = 0; n < kRoomViews; ++n)
    GraphicsState().gs_viewports.Get().pt_port[size_t(n)] = RViewPort();
  if (room.r_enableviews)
    for (int32_t n = 0; n < kRoomViews; ++n) {
      CView& v = room.r_view[size_t(n)];
      if (!v.visible) continue;
      if (v.index != -1)
        if (const CInstance* inst = Followed(room, v.index)) {
          const int32_t x = FollowAxis(v.xview, v.wview, v.hborder, inst->i_x, room.r_width, v.hspeed);
          const int32_t y = FollowAxis(v.yview, v.hview, v.vborder, inst->i_y, room.r_height, v.vspeed);
          v.xview = x, v.yview = y;
        }
      GraphicsState().gs_viewports.Get().pt_port[size_t(n)] = {true,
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
  GraphicsState().gs_viewports.Get().pt_used = int32_t(std::count_if(
      GraphicsState().gs_viewports.Get().pt_port.begin(), GraphicsState().gs_viewports.Get().pt_port.end(),
      [](const RViewPort& p) { return p.used; }));
}

std::string Room_Caption(const CRoom& room) {
  const RGameVariables& game = GameVariables();
  std::string caption = room.r_caption;
  if (game.gv_showscore && (game.gv_showscoreset || game.gv_score > 0))
    caption += " " + game.gv_captionscore + std::to_string(game.gv_score);
  if (game.gv_showlives) caption += " " + game.gv_captionlives + std::to_string(game.gv_lives);
  if (game.gv_showhealth) caption += " " + game.gv_captionhealth + std::to_string(Round(game.gv_health));
  return caption;
}

void Room_Draw() {
  CRoom* room = PlayState().ps_room;
  if (!room || GraphicsState().gs_drawing) return;
  struct RDrawing {
    RDrawing() { GraphicsState().gs_drawing = true; }
    ~RDrawing() { GraphicsState().gs_drawing = false; }
  } drawing;
  const RWindowState& window = WindowState();
  GR_Set_RenderArea(window.ws_regionw, window.ws_regionh);
  Room_FollowViews(*room);
  room->SortInstances();
  room->SortTiles();
  RGameVariables& game = GameVariables();
  if (room->r_enableviews) {
    TRenderDevice* device = GR_Device();
    SetViewport(0, 0, GraphicsDevice().gd_width, GraphicsDevice().gd_height);
    if (room->r_clearViewBackground && device) device->Clear(PixelOfColour(window.ws_colour), true);
    for (int32_t n = 0; n < kRoomViews; ++n)
      if (room->r_view[size_t(n)].visible) DrawView(*room, n);
    SetViewport(0, 0, window.ws_regionw, window.ws_regionh);
    GR_Set_Camera(0, 0, window.ws_regionw, window.ws_regionh, 0);
  } else {
    game.gv_viewcurrent = 0;
    SetViewport(0, 0, room->r_width, room->r_height);
    GR_Set_Camera(0, 0, room->r_width, room->r_height, 0);
    DrawContents(*room, {0, 0, double(room->r_width), double(room->r_height)});
  }
  SetCaption(*room);
  game.gv_viewcurrent = 0;
}

void Mouse_RegionPosition(int32_t& rx, int32_t& ry) {
  const RRect client = Window_Client();
  Window_ToRegion(client.x + WindowState().ws_pointerx, client.y + WindowState().ws_pointery, rx, ry);
}

void Mouse_ClientToRoom(int32_t cx, int32_t cy, int32_t& x, int32_t& y) {
  const RRect client = Window_Client();
  int32_t rx = 0, ry = 0;
  Window_ToRegion(client.x + cx, client.y + cy, rx, ry);
  Ports_ToRoom(rx, ry, x, y);
}

bool Port_ToRoom(int32_t n, int32_t rx, int32_t ry, int32_t& x, int32_t& y) {
  const RViewPort* p = MappingPort(n);
  if (!p) return false;
  ToRoom(*p, rx, ry, x, y);
  return true;
}

void Ports_ToRoom(int32_t rx, int32_t ry, int32_t& x, int32_t& y) {
  x = rx, y = ry;
  const int32_t first = Ports_First();
  if (first < 0) return;
  for (int32_t n = kViewPorts - 1; n >= 0; --n) {
    const RViewPort* p = MappingPort(n);
    if (!p) continue;
    int32_t mx, my;
    ToRoom(*p, rx, ry, mx, my);
    if (p->vx <= mx && mx < p->vx + p->vw && p->vy <= my && my < p->vy + p->vh) {
      x = mx, y = my;
      return;
    }
  }
  Port_ToRoom(first, rx, ry, x, y);
}

bool Port_ToRegion(int32_t n, int32_t x, int32_t y, int32_t& rx, int32_t& ry) {
  if (n < 0 || n >= kViewPorts) return false;
  const RViewPort& p = GraphicsState().gs_viewports.Get().pt_port[size_t(n)];
  if (!p.used || p.vw == 0 || p.vh == 0) return false;
  const double d = (x - p.vx) * p.pw / p.vw, e = (y - p.vy) * p.ph / p.vh;
  if (std::fabs(p.angle) < 0.01) {
    rx = Round(d + p.px), ry = Round(e + p.py);
    return true;
  }
  const double b = p.angle * std::numbers::pi / 180, d2 = d - p.pw / 2, e2 = e - p.ph / 2;
  rx = Round(std::cos(b) * d2 + p.pw / 2 + p.px + std::sin(b) * e2);
  ry = Round(p.ph / 2 + p.py - d2 * std::sin(b) + e2 * std::cos(b));
  return true;
}

int32_t Ports_First() {
  for (int32_t n = 0; n < kViewPorts; ++n)
    if (GraphicsState().gs_viewports.Get().pt_port[size_t(n)].used) return n;
  return -1;
}

void ResetRoomDrawState() {
  GraphicsState().gs_viewports.Get() = RViewPortTable();
  GameVariables().gv_viewcurrent = 0;
}

} // namespace vl

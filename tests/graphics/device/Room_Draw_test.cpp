// The room drawing: views scaled into their ports (read back on EGL), the order of the depth merge
// with particle systems and draw events, what is culled, layers and the cursor (on the recording
// device), view following, the port table's mouse mapping, the caption, and a golden image of a
// turned view.
#include "graphics/Graphics_Draw.h"
#include "graphics/Room_Draw.h"
#include "tests/graphics/device/Draw_Test_Support.h"
#include "tests/graphics/device/Golden_Image.h"
#include "tests/library/Function_Test_Support.h"
#include "world/Event_Class.h"
#include "world/Object_Class.h"
#include "world/Variable_World.h"

#include <string>
#include <vector>

namespace vl::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kGrey = 0xFF404040u;

// Records each draw event with the view being drawn.
class DrawEvents final : public CPlayHost {
public:
  void PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t number) override {
    EXPECT_EQ(self, other);
    EXPECT_EQ(type, ev_draw);
    EXPECT_EQ(number, 0);
    events.push_back({self->i_id, GameVariables().gv_viewcurrent});
    if (onEvent) onEvent(self);
  }
  void PerformEventObject(CInstance*, CInstance*, int32_t, int32_t, int32_t) override {}
  void SaveGame(const std::string&) override {}

  std::vector<std::pair<int32_t, int32_t>> events; // instance id, view_current
  void (*onEvent)(CInstance*) = nullptr;
};

// Particle systems at one depth, drawn as one quad of a texture.
class OneParticleDepth final : public CParticleDraw {
public:
  OneParticleDepth(double depth, int32_t texture) : m_depth(depth), m_texture(texture) {}
  double HighestDepth() override { return m_depth; }
  double DepthBelow(double) override { return -1e9; }
  void DrawAt(double depth) override {
    EXPECT_EQ(depth, m_depth);
    GR_Draw_Simple(m_texture, 0, 0);
  }

private:
  double m_depth;
  int32_t m_texture;
};

class RoomDraw : public DrawTest {
protected:
  void TearDown() override {
    SetPlayHost(nullptr);
    SetParticleDraw(nullptr);
    DrawTest::TearDown();
  }
  CInstance* Instance(int32_t sprite, double x, double y, double depth, int32_t object = -1) {
    CInstance* inst = room.AddInstance(object, x, y);
    inst->i_spriteindex = sprite;
    inst->i_depth = depth;
    return inst;
  }
  RTile& Tile(int32_t back, double x, double y, int32_t w, int32_t h, double depth) {
    RTile t;
    t.index = back, t.x = x, t.y = y, t.w = w, t.h = h, t.depth = depth;
    return room.r_tile[size_t(room.AddTile(t))];
  }
  static int32_t ObjectWithDrawEvent() {
    const int32_t object = Objects().Add();
    Objects().Get(object)->CreateEvent(ev_draw, 0)->AddCodeAction("x = 1");
    return object;
  }
  // The texture handles of the quads drawn, in order.
  std::vector<TTextureHandle> Quads() const {
    std::vector<TTextureHandle> quads;
    for (const RDraw& d : log.draws) quads.push_back(d.dw_texture);
    return quads;
  }
  void SetView(int32_t n, RRect view, RRect port, double angle = 0) {
    CView& v = room.r_view[size_t(n)];
    v.visible = true;
    v.xview = view.x, v.yview = view.y, v.wview = view.w, v.hview = view.h;
    v.xport = port.x, v.yport = port.y, v.wport = port.w, v.hport = port.h;
    v.angle = angle;
  }
};

TEST_F(RoomDraw, EachViewShowsItsRectangleScaledIntoItsPort) {
  Start(false, 200, 100);
  room.r_color = 0x404040;
  WindowState().ws_colour = 0x00FF00; // outside the ports
  room.r_enableviews = true;
  SetView(0, {40, 20, 50, 25}, {0, 0, 100, 50});   // twice as large
  SetView(1, {0, 0, 200, 100}, {100, 0, 100, 50}); // half as large
  Instance(Sprite(4, 4, {kBlue}), 50, 30, 0);
  Tile(Background(TBitmap32(4, 4, kRed)), 0, 0, 4, 4, 0);
  Room_Draw();
  const TBitmap32 shot = Shot();
  // View 0: room (49.5, 29.5) to (53.5, 33.5), the corners half a pixel up and left, lands on
  // (19, 19) to (27, 27).
  for (auto [x, y] : {std::pair{19, 19}, {26, 26}, {22, 24}})
    EXPECT_EQ(shot.GetPixel(x, y), kBlue) << x << "," << y;
  for (auto [x, y] : {std::pair{18, 20}, {27, 20}, {20, 18}, {20, 27}, {0, 0}, {99, 49}})
    EXPECT_EQ(shot.GetPixel(x, y), kGrey) << x << "," << y;
  // View 1 at half size: the instance on (125, 15) to (126, 16), the tile at its origin.
  for (auto [x, y] : {std::pair{125, 15}, {126, 16}}) EXPECT_EQ(shot.GetPixel(x, y), kBlue) << x << "," << y;
  for (auto [x, y] : {std::pair{124, 15}, {127, 15}, {125, 17}}) EXPECT_EQ(shot.GetPixel(x, y), kGrey);
  for (auto [x, y] : {std::pair{100, 0}, {101, 1}}) EXPECT_EQ(shot.GetPixel(x, y), kRed);
  EXPECT_EQ(shot.GetPixel(102, 2), kGrey);
  // Below the ports the window colour.
  for (auto [x, y] : {std::pair{10, 50}, {150, 99}}) EXPECT_EQ(shot.GetPixel(x, y), kGreen);
  EXPECT_EQ(GameVariables().gv_viewcurrent, 0);
}

TEST_F(RoomDraw, WithoutViewsTheRoomFillsTheRenderAreaUnscaled) {
  Start(false, 64, 48);
  room.r_color = 0x404040;
  Instance(Sprite(4, 4, {kBlue}, 2, 2), 10, 10, 0);
  room.r_showcolor = false;
  Clear(kRed);
  Room_Draw();
  TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(0, 0), kRed); // the colour is not drawn
  EXPECT_EQ(shot.GetPixel(8, 8), kBlue);
  EXPECT_EQ(shot.GetPixel(11, 11), kBlue);
  EXPECT_EQ(shot.GetPixel(12, 12), kRed);
  room.r_showcolor = true;
  Room_Draw();
  shot = Shot();
  EXPECT_EQ(shot.GetPixel(0, 0), kGrey);
  EXPECT_EQ(shot.GetPixel(63, 47), kGrey);
}

TEST_F(RoomDraw, MergeByDepthDrawsParticlesThenInstancesThenTilesAtEqualDepths) {
  Start(true, 100, 100);
  room.r_showcolor = false;
  const int32_t a = Sprite(4, 4, {kRed}), b = Sprite(4, 4, {kRed}), hidden = Sprite(4, 4, {kRed});
  const int32_t particle = Sprite(4, 4, {kRed});
  const int32_t t0 = Background(TBitmap32(4, 4, kRed)), t1 = Background(TBitmap32(4, 4, kRed));
  const int32_t t2 = Background(TBitmap32(4, 4, kRed));
  Instance(b, 10, 10, 0);
  CInstance* drawn = Instance(b, 10, 10, 0, ObjectWithDrawEvent()); // its event instead of its sprite
  Instance(a, 10, 10, 10);
  Instance(hidden, 10, 10, 0)->i_visible = false;
  Instance(hidden, 10, 10, 20)->i_marked = true;
  Tile(t1, 10, 10, 4, 4, -5);
  Tile(t0, 10, 10, 4, 4, 0);
  Tile(t2, 10, 10, 4, 4, 30).visible = false;
  OneParticleDepth particles(0, Sprites().Get(particle)->GetTexture(0));
  SetParticleDraw(&particles);
  DrawEvents host;
  SetPlayHost(&host);
  Room_Draw();
  EXPECT_EQ(Quads(), (std::vector<TTextureHandle>{SpriteTexture(a), SpriteTexture(particle), SpriteTexture(b),
                                                  BackgroundTexture(t0), BackgroundTexture(t1)}));
  EXPECT_EQ(host.events, (std::vector<std::pair<int32_t, int32_t>>{{drawn->i_id, 0}}));
  // The instances are left sorted, highest depth first.
  EXPECT_EQ(room.r_instance[1]->i_depth, 10);
  EXPECT_EQ(room.r_tile.back().depth, -5);
}

// Draw events may create and destroy instances while the merge walks the list.
TEST_F(RoomDraw, DrawEventsMayAddAndDestroyInstances) {
  Start(true, 100, 100);
  const int32_t object = ObjectWithDrawEvent();
  Instance(-1, 0, 0, 5, object);
  Instance(-1, 0, 0, 0, object);
  static CRoom* played = nullptr;
  played = &room;
  DrawEvents host;
  host.onEvent = [](CInstance* self) {
    if (self->i_depth == 5) {
      played->AddInstance(self->i_objectindex, 0, 0)->i_depth = -10; // reached later in this pass
      played->r_instance.back()->i_marked = true;                    // but marked: skipped
      played->AddInstance(self->i_objectindex, 0, 0)->i_depth = -20;
    }
  };
  SetPlayHost(&host);
  Room_Draw();
  ASSERT_EQ(host.events.size(), 3u);
  EXPECT_EQ(host.events[2].first, room.r_instance.back()->i_id);
}

// A draw event may take its object's draw event away and give one to another object: the instances
// after it draw as their objects are then.
TEST_F(RoomDraw, DrawEventsMayChangeHowTheNextInstancesDraw) {
  Start(true, 100, 100);
  const int32_t sprite = Sprite(4, 4, {kRed});
  static int32_t changing = -1, given = -1;
  changing = ObjectWithDrawEvent();
  given = Objects().Add();
  const CInstance* first = Instance(sprite, 0, 0, 10, changing);
  Instance(sprite, 0, 0, 9, changing); // its sprite: the first took the event away
  const CInstance* last = Instance(sprite, 0, 0, 8, given);
  DrawEvents host;
  host.onEvent = [](CInstance*) {
    Objects().ClearEvent(changing, ev_draw, 0);
    Objects().Get(given)->CreateEvent(ev_draw, 0)->AddCodeAction("x = 1");
  };
  SetPlayHost(&host);
  Room_Draw();
  EXPECT_EQ(Quads(), (std::vector<TTextureHandle>{SpriteTexture(sprite)}));
  EXPECT_EQ(host.events, (std::vector<std::pair<int32_t, int32_t>>{{first->i_id, 0}, {last->i_id, 0}}));
}

TEST_F(RoomDraw, EachVisibleViewRunsTheDrawEventsWithViewCurrentSet) {
  Start(true, 200, 100);
  room.r_enableviews = true;
  SetView(1, {0, 0, 50, 50}, {0, 0, 100, 50});
  SetView(3, {0, 0, 30, 30}, {100, 0, 30, 30});
  room.r_view[3].angle = 45; // turned: the rectangle drawn is enlarged, the camera turned
  const CInstance* inst = Instance(-1, 0, 0, 0, ObjectWithDrawEvent());
  DrawEvents host;
  SetPlayHost(&host);
  log.calls.clear();
  Room_Draw();
  EXPECT_EQ(host.events, (std::vector<std::pair<int32_t, int32_t>>{{inst->i_id, 1}, {inst->i_id, 3}}));
  EXPECT_EQ(GameVariables().gv_viewcurrent, 0);
  // The whole area cleared, each port, then the region again.
  std::vector<std::string> viewports;
  for (const std::string& call : log.calls)
    if (call.starts_with("viewport") || call.starts_with("clear")) viewports.push_back(call);
  EXPECT_EQ(viewports,
            (std::vector<std::string>{"viewport 200x100", "clear+depth", "viewport 100x50", "clear+depth",
                                      "viewport 30x30", "clear+depth", "viewport 200x100"}));
}

// Without the room colour, 3D mode still clears the depth buffer for each view.
TEST_F(RoomDraw, InThreeDModeEachViewStartsWithAClearDepthBuffer) {
  Start(true, 200, 100);
  room.r_enableviews = true;
  room.r_showcolor = false;
  SetView(1, {0, 0, 50, 50}, {0, 0, 100, 50});
  SetView(3, {0, 0, 30, 30}, {100, 0, 30, 30});
  auto clears = [&] {
    log.calls.clear();
    Room_Draw();
    std::vector<std::string> seen;
    for (const std::string& call : log.calls)
      if (call.starts_with("viewport 100") || call.starts_with("viewport 30") || call.starts_with("clear"))
        seen.push_back(call);
    return seen;
  };
  EXPECT_EQ(clears(), (std::vector<std::string>{"clear+depth", "viewport 100x50", "viewport 30x30"}));
  GraphicsDevice().gd_3d = true;
  EXPECT_EQ(clears(), (std::vector<std::string>{"clear+depth", "viewport 100x50", "clear depth",
                                                "viewport 30x30", "clear depth"}));
}

// screen_redraw in a draw event asks for the room drawing from inside itself.
TEST_F(RoomDraw, ADrawingAskedForWhileDrawingDoesNothing) {
  Start(true, 100, 100);
  Instance(-1, 0, 0, 0, ObjectWithDrawEvent());
  DrawEvents host;
  host.onEvent = [](CInstance*) { Room_Draw(); };
  SetPlayHost(&host);
  Room_Draw();
  EXPECT_EQ(host.events.size(), 1u);
  Room_Draw(); // and the next drawing draws again
  EXPECT_EQ(host.events.size(), 2u);
}

TEST_F(RoomDraw, TilesOutsideTheViewAreSkippedInstancesAreNot) {
  Start(true, 100, 100);
  room.r_width = room.r_height = 400;
  room.r_enableviews = true;
  SetView(0, {0, 0, 100, 100}, {0, 0, 100, 100});
  const int32_t out = Background(TBitmap32(4, 4, kRed)), edge = Background(TBitmap32(4, 4, kRed));
  const int32_t mirrored = Background(TBitmap32(4, 4, kRed));
  Tile(out, 200, 10, 16, 16, 0);
  Tile(edge, 100, 10, 16, 16, 0);                             // its left edge on the view's right edge
  Tile(mirrored, 104, 10, 2, 2, 0).xscale = -2;               // covers 100 to 104
  Tile(out, 101, 10, 16, 16, 0);                              // just outside
  Tile(Background(TBitmap32(4, 4, kRed)) + 5, 0, 0, 4, 4, 0); // no such background
  const int32_t far = Sprite(4, 4, {kRed});
  Instance(far, 300, 300, 0);
  Room_Draw();
  EXPECT_EQ(Quads(), (std::vector<TTextureHandle>{SpriteTexture(far), BackgroundTexture(edge),
                                                  BackgroundTexture(mirrored)}));
}

TEST_F(RoomDraw, LayersAroundTheMergeAndTheCursorLast) {
  Start(true, 100, 100);
  WindowState().ws_client = {0, 0, 100, 100};
  Window_Create();
  Window_MovePointer(30, 40); // the client area is at the screen's origin
  room.r_enableviews = true;
  SetView(0, {10, 0, 50, 50}, {0, 0, 100, 100});
  const int32_t back = Background(TBitmap32(16, 16, kRed)), fore = Background(TBitmap32(16, 16, kRed));
  room.r_background[0] = {.visible = true, .index = fore, .htiled = false, .vtiled = false};
  room.r_background[0].foreground = true;
  room.r_background[3] = {.visible = true, .index = back};
  room.r_background[4] = {.visible = false, .index = back};
  const int32_t spr = Sprite(4, 4, {kRed});
  Instance(spr, 20, 20, 0);
  const int32_t cursor = Sprite(4, 4, {kRed, kGreen}, 1, 1);
  GameVariables().gv_cursorsprite = cursor;
  GameVariables().gv_cursorimage = 3;
  Room_Draw();
  // The back layer tiled over the view's rectangle (10, 0, 60, 50): columns 0 to 48, rows 0 to 48.
  std::vector<TTextureHandle> expected(16, BackgroundTexture(back));
  expected.insert(expected.end(), {SpriteTexture(spr), BackgroundTexture(fore), SpriteTexture(cursor, 1)});
  EXPECT_EQ(Quads(), expected);
  // The mouse at region (30, 40) is room (25, 20) through the port; less the cursor's origin.
  const RVertex& corner = log.draws.back().dw_vertices[0];
  EXPECT_FLOAT_EQ(corner.x, 23.5f);
  EXPECT_FLOAT_EQ(corner.y, 18.5f);
}

TEST_F(RoomDraw, ViewsFollowTheirInstance) {
  struct RCase {
    const char* what;
    int32_t xview, wview, hborder, hspeed;
    double x;
    int32_t roomwidth, expected;
  };
  const RCase cases[] = {
      {"right border reached", 100, 300, 32, -1, 500, 1000, 232},
      {"limited by the speed", 100, 300, 32, 10, 500, 1000, 110},
      {"left border reached", 300, 300, 32, -1, 310, 1000, 278},
      {"inside the borders", 100, 300, 32, -1, 200, 1000, 100},
      {"borders over half: centred", 100, 300, 150, -1, 500, 1000, 350},
      {"not before the room", 100, 300, 32, -1, 10, 1000, 0},
      {"not past the room", 600, 300, 32, -1, 990, 1000, 700},
      {"wider than the room", 0, 300, 32, -1, 100, 200, -100},
      {"position rounded half to even", 0, 100, 10, -1, 100.5, 1000, 10},
      {"speed 0 holds the view", 100, 300, 32, 0, 500, 1000, 100},
  };
  const int32_t object = Objects().Add();
  for (const RCase& c : cases) {
    CRoom r;
    r.r_width = c.roomwidth, r.r_height = 1000;
    r.r_enableviews = true;
    CView& v = r.r_view[2];
    v.visible = true;
    v.xview = c.xview, v.wview = c.wview, v.hborder = c.hborder, v.hspeed = c.hspeed, v.index = object;
    v.yview = 0, v.hview = 100, v.vborder = 10;
    r.AddInstance(object, c.x, 50);
    Room_FollowViews(r);
    EXPECT_EQ(r.r_view[2].xview, c.expected) << c.what;
    EXPECT_EQ(r.r_view[2].yview, 0) << c.what;
  }
}

TEST_F(RoomDraw, ViewsFollowAnInstanceByIdOrTheFirstUnmarkedOfAnObject) {
  const int32_t parent = Objects().Add(), child = Objects().Add();
  Objects().SetParent(child, parent);
  CRoom r;
  r.r_width = r.r_height = 1000;
  r.r_enableviews = true;
  r.AddInstance(child, 900, 900)->i_marked = true;
  CInstance* second = r.AddInstance(child, 500, 500);
  CInstance* third = r.AddInstance(parent, 50, 50);
  for (int32_t n : {0, 1, 2, 3})
    r.r_view[size_t(n)] = {.visible = true, .wview = 100, .hview = 100, .index = -1};
  r.r_view[0].index = parent;      // the first unmarked of the parent or its descendants
  r.r_view[1].index = third->i_id; // that instance
  r.r_view[2].index = 99;          // no such object: the view stays
  r.r_view[3].index = third->i_id + 1;
  r.r_view[3].visible = false;
  Room_FollowViews(r);
  EXPECT_EQ(r.r_view[0].xview, second->i_x + 32 - 100);
  EXPECT_EQ(r.r_view[1].xview, 0);
  EXPECT_EQ(r.r_view[1].yview, 0);
  third->i_x = third->i_y = 300;
  Room_FollowViews(r);
  EXPECT_EQ(r.r_view[1].xview, 232);
  EXPECT_EQ(r.r_view[2].xview, 0);
  // The port table holds the visible views only.
  EXPECT_EQ(ViewPorts().pt_used, 3);
  EXPECT_FALSE(ViewPorts().pt_port[3].used);
  EXPECT_EQ(ViewPorts().pt_port[1].vx, 232);
  r.r_enableviews = false;
  Room_FollowViews(r);
  EXPECT_EQ(ViewPorts().pt_used, 0);
}

TEST_F(RoomDraw, TheMouseMapsThroughTheHighestViewThatHoldsIt) {
  Start(true, 200, 200);
  WindowState().ws_client = {0, 0, 200, 200};
  Window_Create();
  room.r_width = room.r_height = 1000;
  room.r_enableviews = true;
  SetView(0, {0, 0, 200, 200}, {0, 0, 200, 200});
  SetView(2, {500, 500, 50, 50}, {100, 100, 100, 100}); // overlaps view 0, half size
  SetView(5, {0, 0, 100, 100}, {0, 0, 100, 100}, 90);   // turned a quarter
  Room_FollowViews(room);
  struct RCase {
    const char* function;
    std::vector<double> args;
    double expected;
  };
  Window_MovePointer(150, 120);
  const RCase cases[] = {
      {"window_views_mouse_get_x", {}, 525}, // view 2, though view 0 holds it too
      {"window_views_mouse_get_y", {}, 510},
      {"window_view_mouse_get_x", {0}, 150},
      {"window_view_mouse_get_y", {2}, 510},
      {"window_view_mouse_get_x", {7}, 150}, // unused: the region position
      {"window_view_mouse_get_x", {40}, 150},
      {"window_view_mouse_get_x", {5}, -20}, // turned: about the view's centre by −90°
      {"window_view_mouse_get_y", {5}, 150},
  };
  for (const RCase& c : cases) {
    std::vector<RValue> args(c.args.begin(), c.args.end());
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(c.function));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->f_argnumb, int32_t(args.size()));
    RValue result;
    f->f_routine(nullptr, nullptr, int32_t(args.size()), result, args.data());
    EXPECT_EQ(result.Real(), c.expected) << c.function << " " << (c.args.empty() ? -1 : c.args[0]);
  }
  // Setting maps back through the view; the mouse moves on the screen.
  int32_t x, y;
  CallFunction("window_view_mouse_set", {RValue(2), RValue(510), RValue(540)});
  GameWindow()->MouseOnScreen(x, y);
  EXPECT_EQ((std::pair{x, y}), (std::pair{120, 180}));
  CallFunction("window_view_mouse_set", {RValue(5), RValue(-20), RValue(150)});
  GameWindow()->MouseOnScreen(x, y);
  EXPECT_EQ((std::pair{x, y}), (std::pair{150, 120}));
  CallFunction("window_view_mouse_set", {RValue(3), RValue(10), RValue(10)}); // unused: stays
  GameWindow()->MouseOnScreen(x, y);
  EXPECT_EQ((std::pair{x, y}), (std::pair{150, 120}));
  CallFunction("window_views_mouse_set", {RValue(20), RValue(30)}); // through view 0
  GameWindow()->MouseOnScreen(x, y);
  EXPECT_EQ((std::pair{x, y}), (std::pair{20, 30}));
  // Outside every view: through the lowest used one.
  Window_MovePointer(250, 20);
  EXPECT_EQ(CallFunction("window_views_mouse_get_x", {}).Real(), 250);
}

TEST_F(RoomDraw, TheCaptionShowsScoreLivesAndHealthAsAsked) {
  struct RCase {
    bool set, showscore, showlives, showhealth;
    int32_t score;
    std::string expected;
  };
  const RCase cases[] = {
      {false, true, false, false, 0, "Level"},
      {false, true, false, false, 5, "Level Score: 5"},
      {true, true, false, false, 0, "Level Score: 0"},
      {true, false, false, false, 5, "Level"},
      {false, false, true, true, 0, "Level Lives: 3 Health: 42"},
  };
  CRoom r;
  r.r_caption = "Level";
  for (const RCase& c : cases) {
    RGameVariables& game = GameVariables();
    game.gv_showscoreset = c.set;
    game.gv_showscore = c.showscore, game.gv_showlives = c.showlives, game.gv_showhealth = c.showhealth;
    game.gv_score = c.score, game.gv_lives = 3, game.gv_health = 42.5; // halves to even
    EXPECT_EQ(Room_Caption(r), c.expected);
  }
}

// A turned view and a view of another size side by side; coverage along turned edges varies.
TEST_F(RoomDraw, GoldenTurnedView) {
  Start(false, 160, 80);
  room.r_width = room.r_height = 200;
  room.r_color = 0x303030;
  room.r_enableviews = true;
  SetView(0, {20, 20, 80, 80}, {0, 0, 80, 80}, 20);
  SetView(1, {20, 20, 80, 80}, {80, 0, 80, 80});
  TBitmap32 image(16, 16, kRed);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      if ((x / 4 + y / 4) % 2) image.SetPixel(x, y, kBlue);
  room.r_background[0] = {.visible = true, .index = Background(TBitmap32(8, 8, 0xFF606060u)), .x = 4, .y = 4};
  room.r_background[0].htiled = true;
  room.r_background[0].xscale = 4, room.r_background[0].yscale = 4;
  room.r_background[0].alpha = 0.5;
  Tile(Background(image), 30, 30, 16, 16, 10);
  Instance(Sprite(image, 8, 8), 70, 60, 0)->i_imageangle = 45;
  Room_Draw();
  EXPECT_TRUE(MatchesGolden(Shot(), "room_turned_view", {.gc_tolerance = 1, .gc_edgeband = 1}));
}

} // namespace
} // namespace vl::test

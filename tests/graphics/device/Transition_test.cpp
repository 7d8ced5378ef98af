// Room transitions on EGL (llvmpipe), read back: every built-in kind from the old room to the new
// one, the stated edge cases, one mid frame of each kind against a golden image, and preparing and
// playing around the room's drawing.
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Room_Draw.h"
#include "tests/graphics/device/Draw_Test_Support.h"
#include "tests/graphics/device/Golden_Image.h"
#include "world/Variable_World.h"

#include <string>

namespace vl::test {
namespace {

constexpr int32_t kW = 64, kH = 48, kCell = 8;
constexpr uint32_t kClear = 0xFF203040u, kBlack = 0xFF000000u;

// Every 8 × 8 cell its own colour, and no colour in both pictures: a frame shows which part of
// which picture went where.
TBitmap32 Picture(bool fresh) {
  TBitmap32 picture(kW, kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint32_t cx = uint32_t(x / kCell), cy = uint32_t(y / kCell);
      picture.SetPixel(x, y,
                       fresh ? 0xFF000080u | (40 + cx * 25) << 16 | (cy * 40) << 8
                             : 0xFF100000u | (cx * 30) << 8 | (60 + cy * 30));
    }
  return picture;
}

class Transitions : public DrawTest {
protected:
  void SetUp() override {
    Start(false, kW, kH);
    GameVariables().gv_transitionsteps = 8;
    TransitionState().ts_old = Paint(Picture(false));
    TransitionState().ts_new = Paint(Picture(true));
  }
  // A surface of the render area's size holding the picture.
  static int32_t Paint(const TBitmap32& picture) {
    const int32_t surface = Surface_Create(kW, kH), tex = GR_Texture_Create_Bitmap(picture);
    EXPECT_TRUE(Surface_SetTarget(surface));
    GR_Draw_Simple(tex, 0, 0);
    Surface_ResetTarget();
    GR_Texture_Free(tex);
    return surface;
  }
  TBitmap32 Frame(int32_t kind, double x) {
    TransitionState().ts_kind = kind;
    Clear(kClear);
    Transition_Draw(x);
    return Shot();
  }
  // The old picture with the rectangle (l, t, w, h) of the new one.
  static TBitmap32 OldWithNew(int32_t l, int32_t t, int32_t w, int32_t h) {
    TBitmap32 expected = Picture(false);
    const TBitmap32 fresh = Picture(true);
    for (int32_t y = t; y < t + h; ++y)
      for (int32_t x = l; x < l + w; ++x) expected.SetPixel(x, y, fresh.GetPixel(x, y));
    return expected;
  }
};

// At fraction 1 every kind shows the new room whole; at 0 the old one, but for the interlaced
// kinds whose first strip is already on the area (the last strip of 11 and 13 lies beyond it).
TEST_F(Transitions, EveryKindGoesFromTheOldRoomToTheNew) {
  for (int32_t kind = 1; kind <= kBuiltinKinds; ++kind) {
    EXPECT_EQ(Frame(kind, 1).s_data, Picture(true).s_data) << "kind " << kind << " at 1";
    const TBitmap32 first = kind == 10   ? OldWithNew(0, 0, kCell, kH)
                            : kind == 12 ? OldWithNew(0, 0, kW, kH / 8)
                                         : Picture(false);
    EXPECT_EQ(Frame(kind, 0).s_data, first.s_data) << "kind " << kind << " at 0";
  }
}

TEST_F(Transitions, EdgeCases) {
  // Fading through black is all black half-way.
  EXPECT_EQ(Frame(21, 0.5).s_data, TBitmap32(kW, kH, kBlack).s_data);
  // A reveal from the right at a quarter, and from the centre at a half.
  EXPECT_EQ(Frame(2, 0.25).s_data, OldWithNew(48, 0, 16, kH).s_data);
  EXPECT_EQ(Frame(5, 0.5).s_data, OldWithNew(16, 12, 32, 24).s_data);
  // Interlaced with one step: the only strip is the whole area.
  GameVariables().gv_transitionsteps = 1;
  for (int32_t kind : {10, 12}) EXPECT_EQ(Frame(kind, 0).s_data, Picture(true).s_data) << "kind " << kind;
}

// One frame of each kind at fraction 0.375 (steps 8), side by side, seven to a row. Turned and
// faded pictures are compared within one step per channel, and away from the edges of what was
// drawn.
TEST_F(Transitions, GoldenMidFrames) {
  TBitmap32 sheet(7 * kW, 3 * kH);
  for (int32_t kind = 1; kind <= kBuiltinKinds; ++kind) {
    const TBitmap32 frame = Frame(kind, 0.375);
    const int32_t left = (kind - 1) % 7 * kW, top = (kind - 1) / 7 * kH;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) sheet.SetPixel(left + x, top + y, frame.GetPixel(x, y));
  }
  EXPECT_TRUE(MatchesGolden(sheet, "transitions", {.gc_tolerance = 1, .gc_edgeband = 1}));
}

// Prepared at room end, the old room's picture is taken and the new room's drawing lands in the
// second surface; playing ends on the new room, with both surfaces freed and the screen the
// target. A kind that does not exist takes no picture.
TEST_F(Transitions, PreparedAroundTheRoomsDrawing) {
  Transition_Drop();
  GameVariables().gv_transitionsteps = 2;
  room.r_showcolor = true;
  room.r_color = 0x0000FF; // red
  Transition_Prepare(7);
  ASSERT_EQ(TransitionState().ts_kind, 7);
  EXPECT_EQ(SurfaceState().ss_target, TransitionState().ts_new);
  room.r_color = 0xFF0000; // blue
  Room_Draw();
  Transition_Play();
  EXPECT_EQ(Shot().s_data, TBitmap32(kW, kH, 0xFF0000FFu).s_data);
  EXPECT_EQ(SurfaceState().ss_target, -1);
  EXPECT_EQ(TransitionState().ts_old, -1);
  EXPECT_EQ(TransitionState().ts_new, -1);
  EXPECT_FALSE(Surface_Exists(0) || Surface_Exists(1));

  Transition_Prepare(22);
  EXPECT_EQ(TransitionState().ts_old, -1);
  EXPECT_EQ(SurfaceState().ss_target, -1);
}

} // namespace
} // namespace vl::test

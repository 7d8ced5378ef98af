// The quad drawers on a recording device: where the corners land, which part of the texture they
// show, their colours, tiling, and the drawing colour state.
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "tests/graphics/device/Recording_Device.h"
#include "tests/support/Test_Platform.h"

#include <gtest/gtest.h>
#include <numbers>

namespace vl::test {
namespace {

class QuadDrawers : public ::testing::Test {
protected:
  void SetUp() override {
    platform.Services().sv_render = std::make_unique<TRecordingFactory>(log);
    InstallServices(&platform.Services());
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
    tex = GR_Texture_Create_Empty(33, 17, false); // a 64 × 32 texture
    log.draws.clear();
  }
  void TearDown() override {
    ResetGraphicsState();
    InstallServices(nullptr);
  }
  // The four corners of the one quad drawn, top-left, top-right, bottom-right, bottom-left.
  std::vector<RVertex> Corners(size_t quad = 0) const {
    const std::vector<RVertex>& v = log.draws.at(quad).dw_vertices;
    EXPECT_EQ(v.size(), 6u);
    return {v[0], v[1], v[2], v[5]};
  }

  TTestPlatform platform;
  RDeviceLog log;
  int32_t tex = -1;
};

void ExpectCorners(const std::vector<RVertex>& c, const std::vector<std::pair<double, double>>& at) {
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(c[i].x, at[i].first, 1e-4) << "corner " << i;
    EXPECT_NEAR(c[i].y, at[i].second, 1e-4) << "corner " << i;
  }
}

TEST_F(QuadDrawers, PlaceCornersHalfAPixelUpAndLeft) {
  GR_Draw_Simple(tex, 100, 100);
  ExpectCorners(Corners(), {{99.5, 99.5}, {132.5, 99.5}, {132.5, 116.5}, {99.5, 116.5}});
  const std::vector<RVertex> c = Corners();
  EXPECT_FLOAT_EQ(c[2].u, 33.0f / 64);
  EXPECT_FLOAT_EQ(c[2].v, 17.0f / 32);
  EXPECT_EQ(c[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(log.draws[0].dw_primitive, TPrimitive::TriangleList);
  EXPECT_NE(log.draws[0].dw_texture, 0u);
  EXPECT_FALSE(log.states.back().ds_repeat); // quads always clamp

  // Mirrored about the origin's vertical line.
  GR_Draw_Transformed(tex, 100, 100, -1, 1, 0, 16, 0, 0xFFFFFF, 1);
  ExpectCorners(Corners(1), {{115.5, 99.5}, {82.5, 99.5}, {82.5, 116.5}, {115.5, 116.5}});

  // A quarter turn counter-clockwise about the anchor: the top edge points up the screen.
  GR_Draw_Transformed(tex, 100, 100, 1, 1, std::numbers::pi / 2, 0, 0, 0xFFFFFF, 1);
  ExpectCorners(Corners(2), {{99.5, 100.5}, {99.5, 67.5}, {116.5, 67.5}, {116.5, 100.5}});

  // Below a thousandth of a radian the turn is skipped.
  GR_Draw_Transformed(tex, 10, 10, 2, 1, 0.0009, 0, 0, 0xFFFFFF, 1);
  ExpectCorners(Corners(3), {{9.5, 9.5}, {75.5, 9.5}, {75.5, 26.5}, {9.5, 26.5}});
}

TEST_F(QuadDrawers, PartsAreNotClippedAndGeneralColoursEachCorner) {
  GR_Draw_Part(tex, 8, 4, 40, 16, 0, 0, 1, 1, 0, 0x0000FF, 0.5);
  std::vector<RVertex> c = Corners();
  ExpectCorners(c, {{-0.5, -0.5}, {39.5, -0.5}, {39.5, 15.5}, {-0.5, 15.5}});
  EXPECT_FLOAT_EQ(c[0].u, 8.0f / 64);
  EXPECT_FLOAT_EQ(c[2].u, 48.0f / 64); // beyond the image's 33 columns
  EXPECT_FLOAT_EQ(c[2].v, 20.0f / 32);
  EXPECT_EQ(c[0].colour, 0x80FF0000u); // red, alpha 127.5 rounded to even

  GR_Draw_General(tex, 0, 0, 10, 10, 0, 0, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1);
  c = Corners(1);
  EXPECT_EQ(c[0].colour, 0xFFFF0000u);
  EXPECT_EQ(c[1].colour, 0xFF00FF00u);
  EXPECT_EQ(c[2].colour, 0xFF0000FFu);
  EXPECT_EQ(c[3].colour, 0xFFFFFFFFu);

  GR_Draw_FreeQuad(tex, 0, 0, 10, 1, 12, 12, 1, 10, 0.25);
  ExpectCorners(Corners(2), {{-0.5, -0.5}, {9.5, 0.5}, {11.5, 11.5}, {0.5, 9.5}});
  EXPECT_EQ(Corners(2)[0].colour, 0x40FFFFFFu);
}

TEST_F(QuadDrawers, DrawNothingForAnInvalidTexture) {
  for (int32_t id : {-1, 99}) {
    GR_Draw_Simple(id, 0, 0);
    GR_Draw_Transformed(id, 0, 0, 1, 1, 0, 0, 0, 0, 1);
    GR_Draw_Part(id, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1);
    GR_Draw_General(id, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1);
    GR_Draw_FreeQuad(id, 0, 0, 1, 0, 1, 1, 0, 1, 1);
    GR_Draw_Tiled(id, 0, 0, 1, 1, 0, 0, true, true, 0, 0, 100, 100, 0, 1);
  }
  GR_Texture_Free(tex);
  GR_Draw_Simple(tex, 0, 0);
  EXPECT_TRUE(log.draws.empty());
}

TEST_F(QuadDrawers, TileFromTheStartRule) {
  struct RCase {
    double x, xscale;
    bool htiled;
    std::vector<double> lefts; // the left edge of each column drawn (row 0)
  };
  const int32_t square = GR_Texture_Create_Empty(32, 32, false);
  const RCase cases[] = {
      {70, 1, true, {-26.5, 5.5, 37.5, 69.5}}, // 70 mod 32 = 6, then one step back
      {-40, 1, true, {-8.5, 23.5, 55.5, 87.5}},
      {64, 1, true, {-0.5, 31.5, 63.5, 95.5}}, // a remainder of 0 stays
      {70, 1, false, {69.5}},
      {100, 1, false, {}}, // starts at the far edge
      {0, 0.01, true, {}}, // a step that rounds to 0
  };
  for (const RCase& tc : cases) {
    log.draws.clear();
    GR_Draw_Tiled(square, tc.x, 0, tc.xscale, 1, 0, 0, tc.htiled, false, 0, 0, 100, 100, 0xFFFFFF, 1);
    std::vector<double> lefts;
    for (size_t i = 0; i < log.draws.size(); ++i) lefts.push_back(Corners(i)[0].x);
    EXPECT_EQ(lefts, tc.lefts) << "x " << tc.x << " xscale " << tc.xscale;
  }
  log.draws.clear();
  GR_Draw_Tiled(square, 0, 70, 1, 1, 0, 0, false, true, 0, 0, 100, 100, 0xFFFFFF, 1);
  ASSERT_EQ(log.draws.size(), 4u);
  EXPECT_FLOAT_EQ(Corners(0)[0].y, -26.5f);
}

TEST(DrawState, ColourAndAlphaMakeTheVertexColour) {
  ResetDrawState();
  EXPECT_EQ(DrawState().dr_vertexcolor, 0xFF000000u);
  Draw_SetColor(0x123456);
  EXPECT_EQ(DrawState().dr_vertexcolor, 0xFF563412u);
  Draw_SetAlpha(2);
  EXPECT_EQ(DrawState().dr_alpha, 1);
  Draw_SetAlpha(-1);
  EXPECT_EQ(DrawState().dr_vertexcolor, 0x00563412u);
  Draw_SetAlpha(0.5);
  EXPECT_EQ(DrawState().dr_vertexcolor >> 24, 128u);
  ResetDrawState();
}

} // namespace
} // namespace vl::test

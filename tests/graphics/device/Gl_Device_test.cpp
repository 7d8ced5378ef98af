// The render device on OpenGL through EGL (llvmpipe): what lands on which pixel, blending, the
// opaque back buffer, batching, and the exact golden image of textured quads.
#include "graphics/Function_Device.h"
#include "graphics/Graphics_Device.h"
#include "platform/render/gl/Platform_Gl.h"
#include "tests/graphics/device/Golden_Image.h"
#include "tests/graphics/device/Pinned_Renderer.h"
#include "tests/library/Function_Test_Support.h"
#include "tests/support/Test_Platform.h"
#include "world/Variable_World.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

class GlDevice : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static const bool registered = (Register_Function_Device(), true);
    (void)registered;
    PinSoftwareRenderer();
  }
  void SetUp() override {
    platform.Services().sv_render = CreateEglRenderFactory();
    InstallServices(&platform.Services());
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
    ASSERT_NE(GR_Read_Whole(), nullptr) << "no OpenGL 3.3 core context through EGL";
    device = GR_Device();
  }
  void TearDown() override {
    ResetGraphicsState();
    InstallServices(nullptr);
  }

  // A quad of the texture's image size with its top-left pixel at (x, y), as sprites are drawn.
  void Quad(int32_t id, float x, float y, uint32_t colour = 0xFFFFFFFFu) {
    const RTexture& t = GraphicsDevice().gd_textures[size_t(id)];
    const float u = float(t.w) / float(t.wt), v = float(t.h) / float(t.ht);
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + float(t.w), y1 = y0 + float(t.h);
    const RVertex q[6] = {
        {x0, y0, 0, 0, 0, 0, colour, 0, 0}, {x1, y0, 0, 0, 0, 0, colour, u, 0},
        {x0, y1, 0, 0, 0, 0, colour, 0, v}, {x1, y0, 0, 0, 0, 0, colour, u, 0},
        {x1, y1, 0, 0, 0, 0, colour, u, v}, {x0, y1, 0, 0, 0, 0, colour, 0, v},
    };
    GR_Texture_Set(id);
    device->SetStates(GR_DrawStates(false));
    device->Draw(TPrimitive::TriangleList, q, 6);
  }
  // A plain rectangle covering the pixels (x, y) to (x + w - 1, y + h - 1).
  void Rectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    GR_Texture_Set(-1);
    const float x0 = float(x) - 0.5f, y0 = float(y) - 0.5f, x1 = x0 + float(w), y1 = y0 + float(h);
    const RVertex q[6] = {
        {x0, y0, 0, 0, 0, 0, colour}, {x1, y0, 0, 0, 0, 0, colour}, {x0, y1, 0, 0, 0, 0, colour},
        {x1, y0, 0, 0, 0, 0, colour}, {x1, y1, 0, 0, 0, 0, colour}, {x0, y1, 0, 0, 0, 0, colour},
    };
    device->SetStates(GR_DrawStates(false));
    device->Draw(TPrimitive::TriangleList, q, 6);
  }

  TTestPlatform platform;
  TRenderDevice* device = nullptr;
};

TBitmap32 Checker() {
  TBitmap32 bmp(4, 4);
  const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) bmp.SetPixel(x, y, colours[(x + y) % 4] - uint32_t(x * 16 + y));
  return bmp;
}

// The headless device with an 8 by 8 back buffer, all shown; nothing made yet.
std::unique_ptr<TRenderDevice> DeferredDevice8x8() {
  PinSoftwareRenderer();
  int32_t error = 0;
  std::unique_ptr<TRenderDevice> device = CreateEglRenderFactory()->CreateDevice(nullptr, {24}, error);
  if (!device) return nullptr;
  EXPECT_TRUE(device->SetBackBuffer(8, 8));
  device->SetShownArea(8, 8);
  return device;
}

// The device is made when an operation first needs it; the settings and clears that came before
// reach it then, in their order, and presenting without a window needs nothing made.
TEST(GlDeferredDevice, WhatCameBeforeTheFirstNeedReachesTheDeviceInOrder) {
  std::unique_ptr<TRenderDevice> device = DeferredDevice8x8();
  ASSERT_NE(device, nullptr);
  device->SetViewport({0, 0, 8, 8});
  device->Clear(0xFFFF0000u, false);
  device->SetViewport({0, 0, 4, 8});
  device->Clear(0xFF00FF00u, false);
  EXPECT_TRUE(device->Present({0, 0, 8, 8}, {0, 0, 8, 8}, 8, 8, 0));
  uint32_t pixels[64] = {};
  ASSERT_TRUE(device->ReadBack(0, 0, 8, 8, pixels));
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  EXPECT_EQ(pixels[7], 0xFFFF0000u);
  EXPECT_EQ(pixels[63], 0xFFFF0000u);
}

// A game that never draws sets its areas and clears every frame: what a later operation undoes is
// dropped, so the device is never made, and what is left still gives the frame it would have.
TEST(GlDeferredDevice, FramesWithoutDrawsNeverMakeTheDevice) {
  std::unique_ptr<TRenderDevice> device = DeferredDevice8x8();
  ASSERT_NE(device, nullptr);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (uint32_t frame = 0; frame < 2000; ++frame) {
    device->SetViewport({0, 0, 8, 8});
    device->SetTransform(TTransform::View, identity);
    device->SetTransform(TTransform::Projection, identity);
    device->SetStates(GR_DrawStates(false));
    device->Clear(0xFF000000u | frame, frame == 0); // the first frame's depth is cleared once
    device->SetViewport({0, 0, 4, 8});
    device->Clear(0xFF00FF00u | (frame & 1), false);
    EXPECT_TRUE(device->Present({0, 0, 8, 8}, {0, 0, 8, 8}, 8, 8, 0));
  }
  EXPECT_FALSE(device->Stats().st_made);
  uint32_t pixels[64] = {};
  ASSERT_TRUE(device->ReadBack(0, 0, 8, 8, pixels));
  EXPECT_TRUE(device->Stats().st_made);
  EXPECT_EQ(pixels[0], 0xFF00FF01u);
  EXPECT_EQ(pixels[7], 0xFF000000u | 1999u);
  EXPECT_EQ(pixels[63], 0xFF000000u | 1999u);
}

TEST_F(GlDevice, TexelsLandOnPixelsAndReadBackStartsAtTheTopRow) {
  GR_Set_RenderArea(48, 32);
  GR_Set_Interpolation(false);
  device->Clear(0xFF203040u, false);
  const TBitmap32 checker = Checker();
  const int32_t id = GR_Texture_Create_Bitmap(checker);
  Quad(id, 2, 3);
  std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->s_w, 48);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(shot->GetPixel(2 + x, 3 + y), checker.GetPixel(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{1, 3}, {6, 3}, {2, 2}, {2, 7}}) EXPECT_EQ(shot->GetPixel(x, y), 0xFF203040u);
  EXPECT_EQ(GR_Read_Pixel(2, 3), 0x0000FFu); // red as 0x00BBGGRR
}

TEST_F(GlDevice, TheBackBufferStaysOpaqueAndBlendModesAddAndSubtract) {
  GR_Set_RenderArea(16, 16);
  device->Clear(0xFF404040u, false);
  Rectangle(0, 0, 8, 8, 0x80FF0000u); // half-transparent red, normal blending
  GR_Set_BlendMode(1);                // add
  Rectangle(8, 0, 8, 8, 0xFF202020u);
  GR_Set_BlendMode(3); // subtract: dest × (1 − source colour)
  Rectangle(0, 8, 8, 8, 0xFF808080u);
  GR_Set_BlendMode(0);
  std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
  ASSERT_NE(shot, nullptr);
  auto near = [](uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int32_t(actual >> shift & 255) - int32_t(expected >> shift & 255)) > 1) return false;
    return true;
  };
  EXPECT_PRED2(near, shot->GetPixel(3, 3), 0xFFA02020u); // alpha stays 255 however the source blends
  EXPECT_PRED2(near, shot->GetPixel(12, 3), 0xFF606060u);
  EXPECT_PRED2(near, shot->GetPixel(3, 12), 0xFF202020u);
  EXPECT_EQ(shot->GetPixel(12, 12), 0xFF404040u);
}

TEST_F(GlDevice, QuadsOfOneTextureAreOneDrawCall) {
  GR_Set_RenderArea(64, 64);
  const int32_t a = GR_Texture_Create_Bitmap(Checker());
  const int32_t b = GR_Texture_Create_Bitmap(TBitmap32(2, 2, 0xFFFFFFFFu));
  const int64_t before = device->Stats().st_drawcalls;
  for (int32_t i = 0; i < 50; ++i) Quad(a, float(i % 60), float(i / 8));
  for (int32_t i = 0; i < 50; ++i) Quad(b, float(i % 60), 40);
  ASSERT_NE(GR_Read_Whole(), nullptr); // reading flushes
  EXPECT_EQ(device->Stats().st_drawcalls - before, 2);
  // Small quads of textures that take turns share a call too.
  for (int32_t i = 0; i < 10; ++i) Quad(i % 2 ? a : b, float(i), 50);
  ASSERT_NE(GR_Read_Whole(), nullptr);
  EXPECT_EQ(device->Stats().st_drawcalls - before, 3);
}

// Each texture of a batch of small quads whose textures take turns sits on a unit of its own, four
// at most; what is drawn is what one call per quad draws.
TEST_F(GlDevice, SmallQuadsOfTexturesTakingTurnsDrawAsOneCallEachDoes) {
  GR_Set_RenderArea(64, 16);
  GR_Set_Interpolation(false);
  TBitmap32 holes(3, 2, 0xFFE0E0E0u);
  holes.SetPixel(1, 0, 0x00FFFFFFu);
  const int32_t ids[] = {GR_Texture_Create_Bitmap(Checker()), GR_Texture_Create_Bitmap(holes),
                         GR_Texture_Create_Bitmap(TBitmap32(2, 3, 0xFF00FF00u)),
                         GR_Texture_Create_Bitmap(TBitmap32(5, 1, 0xFFFF00FFu)),
                         GR_Texture_Create_Bitmap(TBitmap32(1, 1, 0xFF0000FFu))};
  auto frame = [&](bool batching, int64_t& calls) {
    device->SetBatching(batching);
    device->Clear(0xFF203040u, false);
    const int64_t before = device->Stats().st_drawcalls;
    for (int32_t i = 0; i < 40; ++i)
      Quad(ids[i % 5], float(i * 3 % 58) + (i % 2 ? 0.5f : 0), float(i % 4 * 3));
    std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
    calls = device->Stats().st_drawcalls - before;
    return shot;
  };
  int64_t batched = 0, single = 0;
  std::unique_ptr<TBitmap32> together = frame(true, batched), apart = frame(false, single);
  ASSERT_NE(together, nullptr);
  ASSERT_NE(apart, nullptr);
  EXPECT_EQ(batched, 10); // a fifth texture starts the next call
  EXPECT_EQ(single, 40);
  EXPECT_EQ(together->s_data, apart->s_data);
}

// A tinted quad multiplies its texels by its colour, in a batch with white ones or alone; white
// quads show the texels as they are.
TEST_F(GlDevice, TintedQuadsMultiplyAndWhiteOnesShowTheTexels) {
  GR_Set_RenderArea(32, 8);
  GR_Set_Interpolation(false);
  device->Clear(0xFF000000u, false);
  const TBitmap32 checker = Checker();
  const int32_t id = GR_Texture_Create_Bitmap(checker);
  const int32_t other = GR_Texture_Create_Bitmap(TBitmap32(1, 1, 0xFFFFFFFFu));
  Quad(id, 0, 0);
  Quad(id, 4, 0, 0xFF808080u); // the same batch
  Quad(other, 31, 7);          // ends it
  Quad(id, 8, 0);
  Quad(other, 31, 7);
  Quad(id, 12, 0, 0xFF808080u);
  std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
  ASSERT_NE(shot, nullptr);
  auto tinted = [](uint32_t texel) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      out |= uint32_t(std::lround((texel >> shift & 255) * 128 / 255.0)) << shift;
    return out;
  };
  auto near = [](uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int32_t(actual >> shift & 255) - int32_t(expected >> shift & 255)) > 1) return false;
    return true;
  };
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const uint32_t texel = checker.GetPixel(x, y);
      EXPECT_EQ(shot->GetPixel(x, y), texel);
      EXPECT_EQ(shot->GetPixel(8 + x, y), texel);
      EXPECT_PRED2(near, shot->GetPixel(4 + x, y), tinted(texel));
      EXPECT_PRED2(near, shot->GetPixel(12 + x, y), tinted(texel));
    }
}

// Four samples smooth a slanted edge where the context can multisample and fall back to none where
// it cannot; the blend mode set before the reset holds after it.
TEST_F(GlDevice, AResetWithFourSamplesSmoothsEdgesAndKeepsTheStates) {
  GR_Set_RenderArea(32, 32);
  GR_Set_BlendMode(1); // add
  // Grey pixels along the slanted edge of a white triangle on black; the add mode shows in the
  // corner, where two grey squares add up.
  auto draw = [this](int32_t& partial) {
    device->Clear(0xFF000000u, false);
    Rectangle(0, 0, 4, 4, 0xFF404040u);
    Rectangle(0, 0, 4, 4, 0xFF404040u);
    const RVertex triangle[3] = {{3.5f, 3.5f, 0, 0, 0, 0, 0xFFFFFFFFu},
                                 {27.5f, 3.5f, 0, 0, 0, 0, 0xFFFFFFFFu},
                                 {3.5f, 27.5f, 0, 0, 0, 0, 0xFFFFFFFFu}};
    device->Draw(TPrimitive::TriangleList, triangle, 3);
    std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetPixel(1, 1), 0xFF808080u);
    partial = 0;
    for (int32_t y = 4; y < 32; ++y)
      for (int32_t x = 4; x < 32; ++x) partial += (shot->GetPixel(x, y) & 0xFF) % 0xFF != 0;
  };
  const bool multisampled = (DisplayAa() & 4) != 0;
  CallFunction("display_reset", {4});
  ASSERT_TRUE(GR_D3D_Reset());
  EXPECT_EQ(GraphicsDevice().gd_aa, multisampled ? 4 : 0);
  int32_t partial = 0;
  draw(partial);
  if (multisampled) {
    EXPECT_GT(partial, 10);
  }
  CallFunction("display_reset", {0});
  ASSERT_TRUE(GR_D3D_Reset());
  draw(partial);
  EXPECT_EQ(partial, 0);
}

// Integer and half positions, nearest filtering, a texture with see-through pixels whose size is
// not a power of two: exact on a pinned llvmpipe.
TEST_F(GlDevice, GoldenTexturedQuadsAtIntegerAndHalfPositions) {
  GR_Set_RenderArea(48, 32);
  GR_Set_Interpolation(false);
  device->Clear(0xFF203040u, false);
  const int32_t checker = GR_Texture_Create_Bitmap(Checker());
  TBitmap32 holes(3, 2, 0xFFE0E0E0u);
  holes.SetPixel(1, 0, 0x00FFFFFFu);
  holes.SetPixel(2, 1, 0x00000000u);
  const int32_t hole = GR_Texture_Create_Bitmap(holes);
  Quad(checker, 2, 2);
  Quad(checker, 10.5f, 2);
  Quad(checker, 2, 10.5f);
  Quad(checker, 18.5f, 10.5f);
  Quad(hole, 30, 4);
  Quad(hole, 30.5f, 12.5f);
  std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetPixel(31, 4), 0xFF203040u); // see-through
  EXPECT_EQ(shot->GetPixel(30, 4), 0xFFE0E0E0u);
  EXPECT_TRUE(MatchesGolden(*shot, "quads_nearest"));
}

} // namespace
} // namespace vl::test

// The render device's logic on a recording device: the render area, the texture pool and its
// fill, blend modes, read-back clipping, the reset path and the trace texts.
#include "graphics/Function_Device.h"
#include "graphics/Graphics_Device.h"
#include "image/Graphics_Texture.h"
#include "tests/graphics/device/Recording_Device.h"
#include "tests/library/Function_Test_Support.h"
#include "tests/support/Test_Platform.h"
#include "world/Variable_World.h"

#include <gtest/gtest.h>

namespace vl::test {
namespace {

// The trace lambda captures nothing, so it reaches the current test's vector through this pointer,
// which SetUp repoints each time.
std::vector<std::string>* TraceLines = nullptr;

class DeviceLogic : public ::testing::Test {
protected:
  void SetUp() override {
    // The static local makes Register_Function_Device run once per process, however many tests
    // run.
    static const bool registered = (Register_Function_Device(), true);
    (void)registered;
    // Device creation then goes to a recording factory that writes into log instead of reaching
    // real hardware.
    platform.Services().sv_render = std::make_unique<TRecordingFactory>(log);
    InstallServices(&platform.Services());
    TraceLines = &traces;
    SetGraphicsTrace([](const std::string& line) { TraceLines->push_back(line); });
  }
  // Undoes SetUp in reverse order, so the next test starts without a device, a trace sink or
  // services.
  void TearDown() override {
    ResetGraphicsState();
    SetGraphicsTrace(nullptr);
    InstallServices(nullptr);
  }
  // Clears everything recorded during initialisation, so each test sees only the calls that
  // follow.
  void Start() {
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
    log.calls.clear();
    log.states.clear();
    traces.clear();
  }

  TTestPlatform platform;
  RDeviceLog log;
  std::vector<std::string> traces;
};

TEST_F(DeviceLogic, CreationTracesAndSetsUpInOrder) {
  ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
  EXPECT_EQ(traces, (std::vector<std::string>{
                        "D3D Create Device :: H/W processing + D24S8 + Copy",
                        "D3D Create Device :: Success",
                        "D3D Create Device :: Clear",
                        "D3D Create Device :: Texture Init",
                        "D3D Create Device :: Settings Init",
                        "D3D Create Device :: Finished",
                    }));
  // The back buffer is the screen's size; the viewport and camera cover the render area.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"backbuffer 1024x768", "clear", "viewport 640x480",
                                                 "transform", "transform", "transform"}));
  // The result is a bit set of accepted levels: 2 and 4 pass, 8 and 16 do not.
  EXPECT_EQ(DisplayAa(), 2 | 4); // what the device accepts of 2, 4, 8, 16
}

TEST_F(DeviceLogic, EveryAttemptTracedAndTheLastFailureShowsItsCode) {
  // This factory makes each of the four traced creation attempts fail. The reference is kept
  // before ownership moves to the platform, so the attempts stay readable.
  auto factory = std::make_unique<TRecordingFactory>(log, 4);
  TRecordingFactory& attempts = *factory;
  platform.Services().sv_render = std::move(factory);
  EXPECT_FALSE(GR_D3D_Init(nullptr, 640, 480, false));
  EXPECT_EQ(traces, (std::vector<std::string>{
                        "D3D Create Device :: H/W processing + D24S8 + Copy",
                        "D3D Create Device :: H/W processing + D16 + Copy",
                        "D3D Create Device :: H/W processing + D16 + Discard",
                        "D3D Create Device :: S/W processing + D16 + Discard",
                    }));
  // The first attempt asks for 24 depth bits and the three fallbacks ask for 16, matching the
  // D24S8 and D16 trace names.
  EXPECT_EQ(attempts.depthBits, (std::vector<int32_t>{24, 16, 16, 16}));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("D3D.CreateDevice() Error: "), std::string::npos);
  EXPECT_NE(platform.messages[0].find("(Error: 7)"), std::string::npos);
  // A failed init leaves no device, so a frame cannot start.
  EXPECT_FALSE(GR_D3D_Start_Frame());
}

TEST_F(DeviceLogic, DesktopDepthsWithoutA32BitFormRefuseToStart) {
  // A 24-bit desktop passes, while 8 bits fails with a single message.
  platform.mode.bits = 24; // the usual X visual: counts as 32 bits
  EXPECT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
  GR_D3D_Finish();
  platform.mode.bits = 8;
  EXPECT_FALSE(GR_D3D_Init(nullptr, 640, 480, false));
  ASSERT_EQ(platform.messages.size(), 1u);
  // rfind with start position 0 equal to 0 tests that the message begins with this text.
  EXPECT_EQ(
      platform.messages[0].rfind("This program requires 16-bit (High Color) or 32-bit (Full Color) mode.", 0),
      0u);
}

// The width of 2000 is clamped to the screen width of 1024, and the height of 100 fits.
TEST_F(DeviceLogic, RenderAreaIsClampedToTheScreenAndAnUnchangedSizeSetsNothing) {
  Start();
  GR_Set_RenderArea(2000, 100);
  EXPECT_EQ(GraphicsDevice().gd_width, 1024);
  EXPECT_EQ(GraphicsDevice().gd_height, 100);
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"viewport 1024x100", "transform", "transform", "transform"}));
  log.calls.clear();
  GR_Set_RenderArea(1024, 100);
  // Both calls give the size already set, so no viewport or transform is sent.
  GR_Set_RenderArea(5000, 100); // clamps to the same size
  EXPECT_TRUE(log.calls.empty());
}

// Ids are slots in gd_textures. Freeing 1 makes the next create reuse 1, and the one after takes
// 3.
TEST_F(DeviceLogic, NewTexturesTakeTheLowestFreeSlot) {
  Start();
  EXPECT_EQ(GR_Texture_Create_Empty(8, 8, false), 0);
  EXPECT_EQ(GR_Texture_Create_Empty(8, 8, false), 1);
  EXPECT_EQ(GR_Texture_Create_Empty(8, 8, false), 2);
  GR_Texture_Free(1);
  EXPECT_FALSE(GR_Texture_Exists(1));
  EXPECT_EQ(GR_Texture_Create_Empty(8, 8, false), 1);
  EXPECT_EQ(GR_Texture_Create_Empty(8, 8, false), 3);
  EXPECT_EQ(GraphicsDevice().gd_textures.size(), 4u);
  // Ids 17 and -1 are outside the pool, so the log holds only the one free from slot 1.
  GR_Texture_Free(17); // no such texture: nothing happens
  GR_Texture_Free(-1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"free 2"}));
}

// The requirement check turns the width of 3 into 4 while the height of 2 stays.
TEST_F(DeviceLogic, TextureTracesInTheirOrder) {
  Start();
  const int32_t id = GR_Texture_Create_Bitmap(TBitmap32(3, 2, 0xFF000000u));
  GR_Texture_Free(id);
  EXPECT_EQ(traces, (std::vector<std::string>{
                        "GR_Texture_Create_Empty :: Find an empty index",
                        "GR_Texture_Create_Empty :: Texture",
                        "GR_Texture_Create_Empty :: Found an empty index id=0",
                        "GR_Texture_Create_Empty :: Check Texture Requirements w=3 h=2",
                        "GR_Texture_Create_Empty :: D3DXCreateTexture w=4 h=2",
                        "GR_Texture_Create_Empty :: Finished",
                        "GR_Texture_Fill :: Started id=0",
                        "GR_Texture_Fill :: GetSurfaceLevel",
                        "GR_Texture_Fill :: D3DXLoadSurfaceFromMemory",
                        "GR_Texture_Fill :: Finished",
                        "GR_Texture_Free :: 0",
                        "GR_Texture_Free :: Finished",
                    }));
}

// Each pixel holds x in its low byte and y in the next, so every copied pixel can be traced to its
// source.
TEST_F(DeviceLogic, AnImageSmallerThanItsTextureRepeatsItsLastColumnAndRow) {
  Start();
  TBitmap32 image(33, 17);
  for (int32_t y = 0; y < 17; ++y)
    for (int32_t x = 0; x < 33; ++x) image.SetPixel(x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
  const int32_t id = GR_Texture_Create_Bitmap(image);
  ASSERT_EQ(log.loads.size(), 1u);
  const RLoad& load = log.loads[0];
  // 33x17 loads as 34x18: one repeated column and one repeated row beyond the image.
  EXPECT_EQ(load.ld_w, 34);
  EXPECT_EQ(load.ld_h, 18);
  // Loaded pixels are row-major with a stride equal to the loaded width, 34.
  auto at = [&](int32_t x, int32_t y) { return load.ld_pixels[size_t(y * 34 + x)]; };
  for (int32_t y = 0; y < 17; ++y) EXPECT_EQ(at(33, y), image.GetPixel(32, y)) << y;
  for (int32_t x = 0; x < 33; ++x) EXPECT_EQ(at(x, 17), image.GetPixel(x, 16)) << x;
  EXPECT_EQ(at(33, 17), image.GetPixel(32, 16));
  EXPECT_EQ(at(5, 7), image.GetPixel(5, 7));
  // These functions report the image's share of its texture: 33 of 64 wide and 17 of 32 high. An
  // unknown id such as 99 gives 1.0.
  EXPECT_DOUBLE_EQ(CallFunction("texture_get_width", {double(id)}).Real(), 33.0 / 64.0);
  EXPECT_DOUBLE_EQ(CallFunction("texture_get_height", {double(id)}).Real(), 17.0 / 32.0);
  EXPECT_DOUBLE_EQ(CallFunction("texture_get_width", {99}).Real(), 1.0);

  // A size the device accepts as it is loads without any repeated edge.
  GR_Texture_Create_Bitmap(TBitmap32(32, 16, 0xFF00FF00u));
  ASSERT_EQ(log.loads.size(), 2u);
  EXPECT_EQ(log.loads[1].ld_w, 32);
  EXPECT_EQ(log.loads[1].ld_h, 16);
  // Where only one side is short, only that side repeats.
  GR_Texture_Create_Bitmap(TBitmap32(32, 15, 0xFF00FF00u));
  EXPECT_EQ(log.loads[2].ld_w, 32);
  EXPECT_EQ(log.loads[2].ld_h, 16);
}

// An image wider or taller than the device's largest texture is cut to it, never written past it.
TEST_F(DeviceLogic, AnImageLargerThanTheLargestTextureIsCutToIt) {
  Start();
  // The cases are far too wide, far too tall, and one pixel too wide. In the wide cases a green
  // marker at column limit-1 must still be the last pixel of the first loaded row.
  constexpr int32_t limit = TRenderDevice::kTextureLimit;
  for (const auto& [w, h] :
       {std::pair{limit + 3616, 1}, std::pair{1, limit + 3616}, std::pair{limit + 1, 2}}) {
    TBitmap32 image(w, h, 0xFF0000FFu);
    if (w > limit) image.SetPixel(limit - 1, 0, 0xFF00FF00u);
    log.loads.clear();
    ASSERT_GE(GR_Texture_Create_Bitmap(image), 0) << w << "x" << h;
    ASSERT_EQ(log.loads.size(), 1u);
    const RLoad& load = log.loads[0];
    EXPECT_LE(load.ld_w, limit);
    EXPECT_LE(load.ld_h, limit);
    // The pixel count must match the loaded size, so nothing lies past the cut.
    EXPECT_EQ(load.ld_pixels.size(), size_t(load.ld_w) * size_t(load.ld_h));
    if (w > limit) {
      EXPECT_EQ(load.ld_pixels[size_t(limit - 1)], 0xFF00FF00u);
    }
  }
}

TEST_F(DeviceLogic, AlphaMapsBecomeWhiteTexturesWithThatAlpha) {
  Start();
  // Each byte becomes the top byte of a white pixel: 128 gives 0x80FFFFFF.
  const uint8_t alpha[] = {0, 128, 255, 7};
  ASSERT_EQ(GR_Texture_Create_Alpha(2, 2, alpha), 0);
  ASSERT_EQ(log.loads.size(), 1u);
  EXPECT_EQ(log.loads[0].ld_pixels,
            (std::vector<uint32_t>{0x00FFFFFFu, 0x80FFFFFFu, 0xFFFFFFFFu, 0x07FFFFFFu}));
}

TEST_F(DeviceLogic, SpriteRecordsMakeTheirTexturesInTheDevicePool) {
  Start();
  CTexturePool& pool = TexturePool();
  // Pool textures take the same slots as GR_Texture ids, so GR_Texture_Exists sees them. A fill is
  // refused when its size differs from the texture's.
  const int32_t id = pool.CreateTexture(4, 4);
  EXPECT_TRUE(pool.FillTexture(id, TBitmap32(4, 4, 0xFFFFFFFFu)));
  EXPECT_FALSE(pool.FillTexture(id, TBitmap32(5, 4, 0xFFFFFFFFu))); // not the texture's size
  EXPECT_TRUE(GR_Texture_Exists(id));
  pool.FreeTexture(id);
  EXPECT_FALSE(GR_Texture_Exists(id));
  GR_D3D_Finish();
  EXPECT_EQ(TexturePool().CreateTexture(4, 4), 0); // the recording pool is back
}

TEST_F(DeviceLogic, BlendModesSetTheirFactors) {
  Start();
  // Modes 0 to 3 have their own factors, and the out-of-range 7 and -1 get mode 0's factors.
  struct RCase {
    int32_t mode, src, dest;
  } const cases[] = {
      {0, kBlendSrcAlpha, kBlendInvSrcAlpha},  {1, kBlendSrcAlpha, kBlendOne},
      {2, kBlendSrcAlpha, kBlendInvSrcColour}, {3, kBlendZero, kBlendInvSrcColour},
      {7, kBlendSrcAlpha, kBlendInvSrcAlpha},  {-1, kBlendSrcAlpha, kBlendInvSrcAlpha},
  };
  for (const RCase& c : cases) {
    CallFunction("draw_set_blend_mode", {double(c.mode)});
    ASSERT_FALSE(log.states.empty());
    EXPECT_EQ(log.states.back().ds_blendsrc, c.src) << c.mode;
    EXPECT_EQ(log.states.back().ds_blenddest, c.dest) << c.mode;
  }
  // The ext form passes both factor numbers through unchanged.
  CallFunction("draw_set_blend_mode_ext", {9, 11});
  EXPECT_EQ(log.states.back().ds_blendsrc, 9);
  EXPECT_EQ(log.states.back().ds_blenddest, 11);
}

TEST_F(DeviceLogic, TextureStatesReachTheDeviceAndQuadsAlwaysClamp) {
  Start();
  CallFunction("texture_set_interpolation", {0});
  CallFunction("texture_set_blending", {0});
  CallFunction("texture_set_repeat", {1});
  const RDeviceStates last = log.states.back();
  EXPECT_FALSE(last.ds_linear);
  EXPECT_FALSE(last.ds_modulate);
  // GR_DrawStates(false) clamps even after texture_set_repeat 1. Only a call with true repeats.
  EXPECT_FALSE(GR_DrawStates(false).ds_repeat);
  EXPECT_TRUE(GR_DrawStates(true).ds_repeat);
  EXPECT_FALSE(last.ds_depthtest); // 2D: no depth or alpha test
  EXPECT_FALSE(last.ds_alphatest);
}

TEST_F(DeviceLogic, ReadBackClipsToTheRenderArea) {
  Start();
  // A negative origin moves the rectangle inside while keeping its size. An overhang past the
  // right or bottom is trimmed: 635+10 against 640 leaves 5.
  struct RCase {
    int32_t x, y, w, h;
    RRect read;
  } const cases[] = {
      {-5, -5, 10, 10, {0, 0, 10, 10}},
      {635, 475, 10, 10, {635, 475, 5, 5}},
      {0, 0, 640, 480, {0, 0, 640, 480}},
  };
  for (const RCase& c : cases) {
    log.reads.clear();
    std::unique_ptr<TBitmap32> bmp = GR_Read_RenderArea(c.x, c.y, c.w, c.h);
    ASSERT_NE(bmp, nullptr);
    ASSERT_EQ(log.reads.size(), 1u);
    const RRect& r = log.reads[0];
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{c.read.x, c.read.y, c.read.w, c.read.h})) << c.x;
    EXPECT_EQ(bmp->s_w, c.read.w);
  }
  // An x of 700 lies beyond the width of 640, so the cut leaves zero width and no bitmap.
  EXPECT_EQ(GR_Read_RenderArea(700, 0, 5, 5), nullptr); // nothing left after the cut
  EXPECT_EQ(GR_Read_Pixel(3, 4), 0x302010u);            // 0x00BBGGRR
}

TEST_F(DeviceLogic, ResetFreesRenderTargetsKeepsTexturesAndFallsBackFromAntiAliasing) {
  Start();
  const int32_t texture = GR_Texture_Create_Empty(8, 8, false);
  const int32_t target = GR_Texture_Create_Empty(8, 8, true);
  // The device accepts only 2 and 4 (see DisplayAa), so the reset below goes with 0.
  CallFunction("display_reset", {8}); // more than the device can
  EXPECT_TRUE(GraphicsDevice().gd_resetwanted);
  log.calls.clear();
  EXPECT_TRUE(GR_D3D_Reset());
  EXPECT_TRUE(GR_Texture_Exists(texture));
  EXPECT_FALSE(GR_Texture_Exists(target));
  // A reset frees render targets first, then sets the back buffer, resets with the chosen level,
  // and restores the viewport and a clear.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"free 2", "backbuffer 1024x768", "reset 0",
                                                 "viewport 640x480", "clear+depth"}));
  CallFunction("display_reset", {4});
  log.calls.clear();
  GR_D3D_Reset();
  // No render target is left to free, so the reset is the second call after the back buffer.
  EXPECT_EQ(log.calls[1], "reset 4");
  CallFunction("display_reset", {3});
  // 3 is not a level the device accepts, so it falls back to 0.
  EXPECT_EQ(GraphicsDevice().gd_aa, 0);
}

TEST_F(DeviceLogic, AResetAppliesEveryRenderStateAgain) {
  Start();
  GR_Set_Synchronization(true);
  GR_Set_Interpolation(false);
  GR_Set_TextureBlending(false);
  GR_Set_BlendMode(1);
  // As a device that lost everything.
  log.states.clear();
  // Clearing the states and turning synchronization off imitate a device that forgot them. The
  // reset must send every setting made above again.
  log.synchronization = false;
  ASSERT_TRUE(GR_D3D_Reset());
  ASSERT_FALSE(log.states.empty());
  const RDeviceStates& states = log.states.back();
  EXPECT_FALSE(states.ds_linear);
  EXPECT_FALSE(states.ds_modulate);
  EXPECT_EQ(states.ds_blendsrc, kBlendSrcAlpha);
  EXPECT_EQ(states.ds_blenddest, kBlendOne);
  EXPECT_TRUE(log.synchronization);
}

TEST_F(DeviceLogic, AResetThatFailsThreeTimesLosesTheDevice) {
  Start();
  GraphicsDevice().gd_aa = 4;
  // All three reset attempts fail, so the device is marked lost.
  log.resetsToFail = 3;
  EXPECT_FALSE(GR_D3D_Reset());
  EXPECT_TRUE(GraphicsDevice().gd_lost);
  EXPECT_EQ(platform.clock, 10000000); // two waits of five seconds
  // The third try went without anti-aliasing.
  EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "reset 4"), 2);
  EXPECT_EQ(log.calls.back(), "reset 0");
}

// Without a device every frame call fails. With one, only End_Frame and Refresh present, once
// each.
TEST_F(DeviceLogic, FrameCycleNeedsADevice) {
  EXPECT_FALSE(GR_D3D_Start_Frame());
  EXPECT_FALSE(GR_D3D_End_Frame());
  EXPECT_FALSE(GR_D3D_Refresh());
  Start();
  EXPECT_TRUE(GR_D3D_Start_Frame());
  EXPECT_TRUE(GR_D3D_End_Frame());
  EXPECT_TRUE(GR_D3D_Refresh());
  EXPECT_EQ(log.calls, (std::vector<std::string>{"present", "present"}));
}

} // namespace
} // namespace vl::test

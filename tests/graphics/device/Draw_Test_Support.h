#pragma once
// A room being played on a render device for the drawing tests: EGL (llvmpipe) to read pixels
// back, or the recording device to see which quads were drawn in which order; sprites and
// backgrounds of plain colours; the drawing functions called as compiled code calls them.

#include "data/Background_Class.h"
#include "data/Data_State.h"
#include "data/Sprite_Class.h"
#include "graphics/Function_Image_Draw.h"
#include "graphics/Function_View.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Window.h"
#include "platform/render/gl/Platform_Gl.h"
#include "tests/graphics/device/Pinned_Renderer.h"
#include "tests/graphics/device/Recording_Device.h"
#include "tests/support/Test_Platform.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"
#include "world/World_State.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace vl::test {

class DrawTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    PinSoftwareRenderer();
    static const bool registered = (Register_Function_Image_Draw(), Register_Function_View(), true);
    (void)registered;
  }
  // Draws through EGL, or records when `recording`.
  void Start(bool recording, int32_t width, int32_t height) {
    if (recording)
      platform.Services().sv_render = std::make_unique<TRecordingFactory>(log);
    else
      platform.Services().sv_render = CreateEglRenderFactory();
    InstallServices(&platform.Services());
    ASSERT_TRUE(GR_D3D_Init(nullptr, width, height, false));
    if (!recording) {
      ASSERT_NE(GR_Read_Whole(), nullptr) << "no OpenGL 3.3 core context through EGL";
    }
    GR_Set_Interpolation(false);
    WindowState().ws_regionw = width, WindowState().ws_regionh = height;
    room.r_width = width, room.r_height = height;
    PlayState().ps_room = &room;
  }
  void TearDown() override {
    room.Clear();
    ResetWorldState();
    ResetDataState();
    ResetGraphicsState();
    ResetWindowState();
    InstallServices(nullptr);
  }

  // A sprite of one w × h frame per colour (0xAARRGGBB); its index.
  static int32_t Sprite(int32_t w, int32_t h, std::initializer_list<uint32_t> frames, int32_t xo = 0,
                        int32_t yo = 0) {
    const int32_t index = Sprites().Add();
    CSprite& spr = *Sprites().Get(index);
    bool first = true;
    for (uint32_t colour : frames) {
      if (first)
        spr.CreateFromBitmap(TBitmap32(w, h, colour), 2, false, xo, yo);
      else
        spr.AddFromBitmap(TBitmap32(w, h, colour), false, false);
      first = false;
    }
    return index;
  }
  static int32_t Sprite(const TBitmap32& frame, int32_t xo = 0, int32_t yo = 0) {
    const int32_t index = Sprites().Add();
    Sprites().Get(index)->CreateFromBitmap(frame, 2, false, xo, yo);
    return index;
  }
  static int32_t Background(const TBitmap32& image) {
    const int32_t index = Backgrounds().Add();
    Backgrounds().Get(index)->CreateFromBitmap(image, 2, false);
    return index;
  }
  // The texture handle a recorded quad of this sprite frame or background carries.
  static TTextureHandle SpriteTexture(int32_t sprite, int32_t frame = 0) {
    return GraphicsDevice().gd_textures[size_t(Sprites().Get(sprite)->GetTexture(frame))].tex;
  }
  static TTextureHandle BackgroundTexture(int32_t back) {
    return GraphicsDevice().gd_textures[size_t(Backgrounds().Get(back)->GetTexture())].tex;
  }
  void Clear(uint32_t pixel) { GR_Device()->Clear(pixel, false); }
  // The render area as it is now.
  static TBitmap32 Shot() {
    std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
    EXPECT_NE(shot, nullptr);
    return shot ? *shot : TBitmap32();
  }

  TTestPlatform platform;
  RDeviceLog log;
  CRoom room;
};

} // namespace vl::test

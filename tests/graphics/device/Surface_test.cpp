// Surfaces on EGL (llvmpipe), read back: the table's slots, the target rules, every draw_surface
// variant against its background drawer, pixels outside, copying with clipping, and saved files.
#include "graphics/Function_Surface.h"
#include "graphics/Graphics_Surface.h"
#include "image/Image_File.h"
#include "library/Function_Background.h"
#include "library/Function_Sprite.h"
#include "library/Resource_Image.h"
#include "tests/graphics/device/Draw_Test_Support.h"
#include "tests/library/Function_Test_Support.h"
#include "tests/support/Test_Support.h"

#include <string>
#include <vector>

namespace vl::test {
namespace {

constexpr uint32_t kClear = 0xFF203040u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

class Surfaces : public DrawTest {
protected:
  static void SetUpTestSuite() {
    DrawTest::SetUpTestSuite();
    static const bool registered =
        (Register_Function_Surface(), Register_Function_Sprite(), Register_Function_Background(), true);
    (void)registered;
  }
  void SetUp() override {
    Start(false, 200, 120);
    Clear(kClear);
    // As the runner lends it.
    SetCaptureReader([](int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h) {
      return surface < 0 ? GR_Read_RenderArea(x, y, w, h) : Surface_Read(surface, x, y, w, h);
    });
  }
  void TearDown() override {
    SetCaptureReader(nullptr);
    DrawTest::TearDown();
  }
  static double Call(std::string_view name, std::initializer_list<RValue> args) {
    return CallFunction(name, args).Real();
  }
};

TEST_F(Surfaces, SlotsAreReusedAndQueriesOfNoSurfaceGiveMinusOne) {
  EXPECT_EQ(Call("surface_create", {RValue(16), RValue(8)}), 0);
  EXPECT_EQ(Call("surface_create", {RValue(4), RValue(4)}), 1);
  CallFunction("surface_free", {RValue(0)});
  EXPECT_EQ(Call("surface_exists", {RValue(0)}), 0);
  EXPECT_EQ(Call("surface_create", {RValue(100), RValue(60)}), 0);
  EXPECT_EQ(Call("surface_get_width", {RValue(0)}), 100);
  EXPECT_EQ(Call("surface_get_height", {RValue(0)}), 60);
  for (const char* query : {"surface_get_width", "surface_get_height", "surface_get_texture"})
    EXPECT_EQ(Call(query, {RValue(-1)}), -1) << query;
}

// One target at a time: setting another resets the first, freeing the target resets it, and the
// screen's viewport and camera come back.
TEST_F(Surfaces, TheTargetRules) {
  const RValue a(Call("surface_create", {RValue(8), RValue(8)})),
      b(Call("surface_create", {RValue(8), RValue(8)}));
  EXPECT_EQ(Call("surface_reset_target", {}), 0); // nothing held aside
  EXPECT_EQ(Call("surface_set_target", {a}), 1);
  EXPECT_EQ(Call("surface_set_target", {a}), 1);
  EXPECT_EQ(GraphicsDevice().gd_viewport.w, 8);
  EXPECT_EQ(Call("surface_set_target", {b}), 1);
  EXPECT_EQ(SurfaceState().ss_target, 1);
  CallFunction("surface_free", {b});
  EXPECT_EQ(SurfaceState().ss_target, -1);
  EXPECT_EQ((std::pair{GraphicsDevice().gd_viewport.w, GraphicsDevice().gd_viewport.h}),
            (std::pair{200, 120}));
  EXPECT_EQ(Call("surface_reset_target", {}), 0);
  EXPECT_EQ(Call("surface_set_target", {RValue(7)}), 0);
}

// Reset inside a view, the screen comes back with the render area's viewport and camera, not the
// view's; a surface's own camera covers it.
TEST_F(Surfaces, ResettingInsideAViewGivesTheRenderArea) {
  GR_Set_Viewport({10, 20, 50, 40});
  GR_Set_Camera(300, 200, 100, 80, 15);
  const RValue s(Call("surface_create", {RValue(30), RValue(20)}));
  ASSERT_EQ(Call("surface_set_target", {s}), 1);
  EXPECT_EQ(GraphicsDevice().gd_camera, (std::array<double, 5>{0, 0, 30, 20, 0}));
  ASSERT_EQ(Call("surface_reset_target", {}), 1);
  const RRect v = GraphicsDevice().gd_viewport;
  EXPECT_EQ((std::tuple{v.x, v.y, v.w, v.h}), (std::tuple{0, 0, 200, 120}));
  EXPECT_EQ(GraphicsDevice().gd_camera, (std::array<double, 5>{0, 0, 200, 120, 0}));
}

// A surface holding what a background holds draws as the background does, variant by variant.
TEST_F(Surfaces, EveryDrawVariantMatchesItsBackgroundDrawer) {
  TBitmap32 image(8, 4, kGreen);
  image.SetPixel(0, 0, kRed);
  image.SetPixel(7, 3, kBlue);
  const RValue back(Background(image));
  const RValue s(Call("surface_create", {RValue(8), RValue(4)}));
  ASSERT_EQ(Call("surface_set_target", {s}), 1);
  CallFunction("draw_background", {back, RValue(0), RValue(0)});
  Call("surface_reset_target", {});
  const RValue white(16777215), half(0.5), one(1), two(2), three(3), zero(0);
  const std::vector<std::pair<std::string, std::vector<RValue>>> variants = {
      {"", {RValue(3), RValue(5)}},
      {"_ext", {RValue(50), RValue(5), two, RValue(3), zero, white, one}},
      {"_ext", {RValue(60), RValue(40), two, two, RValue(90), RValue(255), half}},
      {"_part", {one, zero, RValue(5), three, RValue(20), RValue(30)}},
      {"_part_ext", {zero, zero, two, two, RValue(80), RValue(5), three, three, white, one}},
      {"_general",
       {one, one, RValue(6), two, RValue(100), RValue(50), two, one, RValue(30), white, RValue(255),
        RValue(65280), white, one}},
      {"_stretched", {RValue(20), RValue(5), RValue(16), RValue(8)}},
      {"_stretched_ext", {RValue(120), RValue(80), RValue(24), RValue(6), RValue(16711680), one}},
      {"_tiled", {RValue(100), RValue(60)}},
      {"_tiled_ext", {RValue(3), RValue(2), two, half, white, one}},
  };
  for (const auto& variant : variants) {
    // Named, not bound: a lambda cannot take a structured binding in every compiler the tree uses.
    const std::string& suffix = variant.first;
    const std::vector<RValue>& rest = variant.second;
    const auto call = [&](const std::string& name, const RValue& first) {
      const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(name));
      ASSERT_NE(f, nullptr) << name;
      std::vector<RValue> argv{first};
      argv.insert(argv.end(), rest.begin(), rest.end());
      RValue result;
      f->f_routine(nullptr, nullptr, int32_t(argv.size()), result, argv.data());
    };
    Clear(kClear);
    call("draw_background" + suffix, back);
    const TBitmap32 expected = Shot();
    Clear(kClear);
    call("draw_surface" + suffix, s);
    const TBitmap32 drawn = Shot();
    EXPECT_EQ(drawn.s_data, expected.s_data) << "draw_surface" << suffix;
  }
}

TEST_F(Surfaces, PixelsReadBackAndNothingOutside) {
  TBitmap32 image(4, 4, kGreen);
  image.SetPixel(3, 2, kRed);
  const RValue back(Background(image)), s(Call("surface_create", {RValue(4), RValue(4)}));
  Call("surface_set_target", {s});
  CallFunction("draw_background", {back, RValue(0), RValue(0)});
  Call("surface_reset_target", {});
  EXPECT_EQ(Call("surface_getpixel", {s, RValue(3), RValue(2)}), 255); // red as 0x00BBGGRR
  EXPECT_EQ(Call("surface_getpixel", {s, RValue(0), RValue(0)}), 65280);
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 9}})
    EXPECT_EQ(Call("surface_getpixel", {s, RValue(x), RValue(y)}), 0) << x << "," << y;
}

// Negative places move the rectangle and shrink it; what is left is cut to both surfaces.
TEST_F(Surfaces, CopyingClipsToBothSurfaces) {
  TBitmap32 image(8, 8, kGreen);
  image.SetPixel(2, 1, kRed);
  image.SetPixel(7, 7, kBlue);
  const RValue back(Background(image)), src(Call("surface_create", {RValue(8), RValue(8)}));
  const RValue dest(Call("surface_create", {RValue(6), RValue(6)}));
  Call("surface_set_target", {src});
  CallFunction("draw_background", {back, RValue(0), RValue(0)});
  Call("surface_set_target", {dest});
  GR_Device()->Clear(0xFF000000u, false);
  Call("surface_reset_target", {});
  CallFunction("surface_copy_part",
               {dest, RValue(-2), RValue(-1), src, RValue(0), RValue(0), RValue(8), RValue(8)});
  EXPECT_EQ(Call("surface_getpixel", {dest, RValue(0), RValue(0)}), 255); // src (2, 1)
  EXPECT_EQ(Call("surface_getpixel", {dest, RValue(5), RValue(5)}), 65280);
  CallFunction("surface_copy", {dest, RValue(3), RValue(3), src});
  EXPECT_EQ(Call("surface_getpixel", {dest, RValue(5), RValue(4)}), 255);   // src (2, 1) at (5, 4)
  EXPECT_EQ(Call("surface_getpixel", {dest, RValue(2), RValue(2)}), 65280); // left as it was
}

// A PNG keeps the surface's alpha, whatever the letter case of ".png"; a surface all clear is
// written opaque; other names are Windows bitmaps.
TEST_F(Surfaces, SavedFilesKeepTheirAlphaAsStated) {
  const TScratchDir dir;
  TBitmap32 image(4, 2, 0x80FF0000u);
  image.SetPixel(0, 0, 0x00000000u);
  const RValue back(Background(image)), s(Call("surface_create", {RValue(4), RValue(2)}));
  Call("surface_set_target", {s});
  GR_Device()->Clear(0x00000000u, false);
  Call("surface_reset_target", {});
  const std::string clear = dir / "clear.png", alpha = dir / "alpha.PNG", bmp = dir / "alpha.bmp";
  CallFunction("surface_save", {s, RValue(clear)});
  GR_Set_BlendModeExt(kBlendOne, kBlendZero);
  Call("surface_set_target", {s});
  CallFunction("draw_background", {back, RValue(0), RValue(0)});
  Call("surface_reset_target", {});
  GR_Set_BlendMode(0);
  CallFunction("surface_save", {s, RValue(alpha)});
  CallFunction("surface_save_part", {s, RValue(bmp), RValue(1), RValue(0), RValue(9), RValue(9)});
  const auto opaque = LoadImageFile(clear), kept = LoadImageFile(alpha), part = LoadImageFile(bmp);
  ASSERT_TRUE(opaque && kept && part);
  EXPECT_EQ(opaque->GetPixel(0, 0) >> 24, 255u);
  EXPECT_EQ(kept->GetPixel(0, 0) >> 24, 0u);
  EXPECT_NEAR(double(kept->GetPixel(1, 0) >> 24), 128, 1);
  EXPECT_EQ((std::pair{part->s_w, part->s_h}), (std::pair{3, 2})); // cut to the surface
}

// Sprites and backgrounds from the screen and from surfaces: the origin, the background colour
// removed, smoothing, and frames added scaled to the sprite's size.
TEST_F(Surfaces, CapturesMakeSpritesAndBackgrounds) {
  TBitmap32 image(4, 4, kRed);
  image.SetPixel(3, 3, kGreen);
  const RValue back(Background(image));
  CallFunction("draw_background", {back, RValue(10), RValue(10)});
  const int32_t spr =
      int32_t(Call("sprite_create_from_screen", {RValue(10), RValue(10), RValue(4), RValue(4), RValue(0.9),
                                                 RValue(0), RValue(1), RValue(2)}));
  ASSERT_GE(spr, 0);
  const CSprite& sprite = *Sprites().Get(spr);
  EXPECT_EQ((std::tuple{sprite.GetWidth(), sprite.i_xorig, sprite.i_yorig}), (std::tuple{4, 1, 2}));
  EXPECT_EQ(sprite.i_bitmap[0].GetPixel(3, 3), kGreen); // 0.9 truncates to 0: nothing removed
  // The background colour (the bottom-left pixel's) removed.
  const int32_t clear =
      int32_t(Call("sprite_create_from_screen",
                   {RValue(8), RValue(8), RValue(6), RValue(6), RValue(1), RValue(0), RValue(0), RValue(0)}));
  EXPECT_EQ(Sprites().Get(clear)->i_bitmap[0].GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(Sprites().Get(clear)->i_bitmap[0].GetPixel(2, 2) >> 24, 255u);
  // An 8 x 8 capture added as a frame of the 4 x 4 sprite is scaled to it.
  CallFunction("sprite_add_from_screen",
               {RValue(spr), RValue(10), RValue(10), RValue(8), RValue(8), RValue(0), RValue(0)});
  ASSERT_EQ(sprite.Count(), 2);
  EXPECT_EQ((std::pair{sprite.i_bitmap[1].s_w, sprite.i_bitmap[1].s_h}), (std::pair{4, 4}));
  const RValue s(Call("surface_create", {RValue(6), RValue(5)}));
  Call("surface_set_target", {s});
  CallFunction("draw_background", {back, RValue(0), RValue(0)});
  Call("surface_reset_target", {});
  const int32_t fromSurface =
      int32_t(Call("sprite_create_from_surface", {s, RValue(0), RValue(0), RValue(4), RValue(4), RValue(0),
                                                  RValue(0), RValue(0), RValue(0)}));
  ASSERT_GE(fromSurface, 0);
  EXPECT_EQ(Sprites().Get(fromSurface)->i_bitmap[0].GetPixel(3, 3), kGreen);
  CallFunction("sprite_add_from_surface",
               {RValue(fromSurface), s, RValue(0), RValue(0), RValue(4), RValue(4), RValue(0), RValue(0)});
  EXPECT_EQ(Sprites().Get(fromSurface)->Count(), 2);
  const int32_t b1 = int32_t(Call("background_create_from_screen",
                                  {RValue(10), RValue(10), RValue(4), RValue(4), RValue(0), RValue(0)}));
  const int32_t b2 = int32_t(Call("background_create_from_surface",
                                  {s, RValue(0), RValue(0), RValue(6), RValue(9), RValue(0), RValue(0)}));
  ASSERT_GE(b1, 0);
  ASSERT_GE(b2, 0);
  EXPECT_EQ(Backgrounds().Get(b1)->i_bitmap.GetPixel(0, 0), kRed);
  EXPECT_EQ((std::pair{Backgrounds().Get(b2)->GetWidth(), Backgrounds().Get(b2)->GetHeight()}),
            (std::pair{6, 5})); // cut to the surface
  EXPECT_EQ(Call("sprite_create_from_surface", {RValue(9), RValue(0), RValue(0), RValue(4), RValue(4),
                                                RValue(0), RValue(0), RValue(0), RValue(0)}),
            -1);
}

} // namespace
} // namespace vl::test

// The sprite and background drawing functions on EGL (llvmpipe), read back pixel by pixel: origins,
// frames chosen by the caller's image, mirroring, the tiling start, parts beyond the image, the
// messages for missing resources, and golden images of turned and scaled drawing.
#include "script/Code_Error.h"
#include "tests/graphics/device/Draw_Test_Support.h"
#include "tests/graphics/device/Golden_Image.h"
#include "tests/library/Function_Test_Support.h"
#include "world/Instance_Class.h"

#include <string>
#include <vector>

namespace vl::test {
namespace {

// Colours as read back, 0xAARRGGBB; kClear matches none of the drawn colours, so a pixel still
// kClear after a draw was not touched by it.
constexpr uint32_t kClear = 0xFF203040u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Keeps every reported text in order and ignores the second argument, so a test can check how many
// messages came and how each one ends.
class ErrorLog final : public CErrorSink {
public:
  bool Report(const std::string& text, bool) override {
    texts.push_back(text);
    return true;
  }
  std::vector<std::string> texts;
};

// Each test starts on a 200 × 120 area cleared to kClear, so (199, 119) is the bottom-right pixel
// that the tiling checks read.
class ImageDraw : public DrawTest {
protected:
  void SetUp() override {
    Start(false, 200, 120);
    Clear(kClear);
  }
};

// A w × h image of one colour whose column `column` has another.
TBitmap32 Striped(int32_t w, int32_t h, uint32_t fill, int32_t column, uint32_t stripe) {
  TBitmap32 bmp(w, h, fill);
  // Every row gets the stripe, so the column is one colour from top to bottom and can locate
  // mirroring or tiling in any row.
  for (int32_t y = 0; y < h; ++y) bmp.SetPixel(column, y, stripe);
  return bmp;
}

// Origin (16, 16) drawn at (100, 100): the 32 × 32 image spans 84..115 on both axes with texel (0,
// 0) at 84, and the loop checks one pixel past each edge.
TEST_F(ImageDraw, TheOriginPutsTexelZeroAtThePositionLessTheOrigin) {
  TBitmap32 image(32, 32, kGreen);
  image.SetPixel(0, 0, kRed);
  const int32_t spr = Sprite(image, 16, 16);
  CallFunction("draw_sprite", {RValue(spr), RValue(0), RValue(100), RValue(100)});
  const TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(84, 84), kRed);
  EXPECT_EQ(shot.GetPixel(85, 85), kGreen);
  EXPECT_EQ(shot.GetPixel(115, 115), kGreen);
  for (auto [x, y] : {std::pair{83, 84}, {84, 83}, {116, 115}, {115, 116}})
    EXPECT_EQ(shot.GetPixel(x, y), kClear);
}

// The frames are red, green and blue. Each case draws 10 pixels further right so no two overlap,
// and reads the pixel just inside that draw's top-left corner.
TEST_F(ImageDraw, ASubImageBelowZeroIsTheCallersFrameAndFramesWrap) {
  const int32_t spr = Sprite(4, 4, {kRed, kGreen, kBlue});
  struct RCase {
    const char* function;
    double subimg, imageindex;
    uint32_t expected;
  };
  const RCase cases[] = {
      {"draw_sprite", -1, 1.7, kGreen},         // floor of the caller's image_index
      {"draw_sprite", 7, 0, kGreen},            // 7 mod 3
      {"draw_sprite", -1, -0.5, kBlue},         // floor −1 wraps to the last frame
      {"draw_sprite", -3, 5, kBlue},            // any negative sub-image means the caller's
      {"draw_sprite_stretched", -1, -1, kBlue}, // frame 2 of 3
      {"draw_sprite_stretched", 2.4, 0, kBlue}, // rounded
      {"draw_sprite_ext", -1, 3.99, kRed},      // floor 3, mod 3
      {"draw_sprite_part", -1, 1, kGreen},      //
      {"draw_sprite_tiled_ext", -1, 2, kBlue},  // tiled over the room, so last
  };
  // A negative sub-image takes its frame from this caller's i_imageindex, which each case sets
  // before its call.
  CInstance self;
  double x = 0;
  for (const RCase& c : cases) {
    self.i_imageindex = c.imageindex;
    const std::string f = c.function;
    const RValue s(spr), sub(c.subimg), at(x), top(0.0), one(1.0), white(16777215.0);
    if (f == "draw_sprite")
      CallFunction(f, {s, sub, at, top}, &self);
    else if (f == "draw_sprite_stretched")
      CallFunction(f, {s, sub, at, top, RValue(8), RValue(8)}, &self);
    else if (f == "draw_sprite_ext")
      CallFunction(f, {s, sub, at, top, one, one, RValue(0), white, one}, &self);
    else if (f == "draw_sprite_part")
      CallFunction(f, {s, sub, RValue(0), RValue(0), RValue(4), RValue(4), at, top}, &self);
    else
      CallFunction(f, {s, sub, RValue(0), RValue(60), one, one, white, one}, &self);
    const TBitmap32 shot = Shot();
    // The tiled case covers the whole area and is the last case, so it overwrites earlier frames
    // after they were checked; its far corner is read instead.
    if (f == "draw_sprite_tiled_ext")
      EXPECT_EQ(shot.GetPixel(199, 119), c.expected) << f;
    else
      EXPECT_EQ(shot.GetPixel(int32_t(x) + 1, 1), c.expected) << f << " " << c.subimg << " " << c.imageindex;
    x += 10;
  }
}

// Origin (2, 0) at x 50: unmirrored, the 8 columns span 48..55 and column 0 sits at 48, two left
// of the origin's line. A scale of −1 puts column 0 two to the right, at 51, and column 7 at 44.
TEST_F(ImageDraw, AScaleOfMinusOneMirrorsAboutTheOrigin) {
  const int32_t spr = Sprite(Striped(8, 4, kGreen, 0, kRed), 2, 0);
  CallFunction("draw_sprite_ext", {RValue(spr), RValue(0), RValue(50), RValue(10), RValue(-1), RValue(1),
                                   RValue(0), RValue(16777215), RValue(1)});
  const TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(51, 10), kRed); // column 0 lies right of the origin's line, mirrored
  EXPECT_EQ(shot.GetPixel(44, 10), kGreen);
  EXPECT_EQ(shot.GetPixel(52, 10), kClear);
  EXPECT_EQ(shot.GetPixel(43, 10), kClear);
}

// Wider than the driver's largest texture: cut to it, and drawn.
TEST_F(ImageDraw, AnImageWiderThanTheLargestTextureIsCut) {
  const int32_t spr = Sprite(TBitmap32(20000, 1, kRed));
  CallFunction("draw_sprite", {RValue(spr), RValue(0), RValue(0), RValue(10)});
  EXPECT_EQ(Shot().GetPixel(30, 10), kRed);
}

// The stripe marks column 0 of each tile. Since 70 mod 32 = 6, tiles begin at −26, 6, 38, 70 and
// so on up to 198. The tile at 198 shows only columns 0 and 1, so pixel 199 is green.
TEST_F(ImageDraw, TilingStartsOneStepBeforeTheRemainderAndCoversTheRoom) {
  const int32_t spr = Sprite(Striped(32, 32, kGreen, 0, kRed));
  CallFunction("draw_sprite_tiled", {RValue(spr), RValue(0), RValue(70), RValue(0)});
  const TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(5, 0), kGreen); // the last column of the tile at −26
  EXPECT_EQ(shot.GetPixel(6, 0), kRed);   // 70 mod 32
  EXPECT_EQ(shot.GetPixel(70, 50), kRed);
  EXPECT_EQ(shot.GetPixel(198, 119), kRed);
  EXPECT_EQ(shot.GetPixel(199, 119), kGreen);

  // Scaled by 0.01 a step rounds to 0: nothing at all.
  Clear(kClear);
  // A step of 32 × 0.01 = 0.32 pixels rounds to 0, so no tile is drawn and the corner keeps the
  // clear colour.
  CallFunction("draw_sprite_tiled_ext", {RValue(spr), RValue(0), RValue(0), RValue(0), RValue(0.01),
                                         RValue(1), RValue(16777215), RValue(1)});
  EXPECT_EQ(Shot().GetPixel(0, 0), kClear);
}

TEST_F(ImageDraw, PartsAreNotClippedToTheImage) {
  // A 4 × 4 image fills its texture: beyond it the texture clamps to the last column.
  const int32_t spr = Sprite(Striped(4, 4, kWhite, 3, kBlue));
  // This draws columns 2..7 at x 10. Column 2 is white and column 3 is blue. Columns 4..7 lie
  // beyond the image but are still drawn, clamped to blue, which fills pixels 11..15.
  CallFunction("draw_sprite_part",
               {RValue(spr), RValue(0), RValue(2), RValue(0), RValue(6), RValue(4), RValue(10), RValue(10)});
  const TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(10, 10), kWhite);
  for (int32_t x = 11; x <= 15; ++x) EXPECT_EQ(shot.GetPixel(x, 10), kBlue) << x;
  EXPECT_EQ(shot.GetPixel(16, 10), kClear);
  EXPECT_EQ(shot.GetPixel(9, 10), kClear);
}

// One red texel at the top-left of an 8 × 4 green image shows where each call puts texel (0, 0)
// and how it scales. The plain draw at (3, 5) spans 3..10 × 5..8. Stretching to 16 × 8 at (20, 5)
// doubles each texel. The 2 × 2 part at (80, 5), scaled by 3, spans 80..85 × 5..10.
TEST_F(ImageDraw, BackgroundsDrawFromTheirTopLeftCorner) {
  TBitmap32 image(8, 4, kGreen);
  image.SetPixel(0, 0, kRed);
  const RValue back(Background(image)), white(16777215), one(1);
  CallFunction("draw_background", {back, RValue(3), RValue(5)});
  CallFunction("draw_background_stretched", {back, RValue(20), RValue(5), RValue(16), RValue(8)});
  CallFunction("draw_background_ext",
               {back, RValue(50), RValue(5), RValue(2), RValue(2), RValue(0), white, one});
  CallFunction("draw_background_part_ext", {back, RValue(0), RValue(0), RValue(2), RValue(2), RValue(80),
                                            RValue(5), RValue(3), RValue(3), white, one});
  const TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(3, 5), kRed);
  EXPECT_EQ(shot.GetPixel(2, 5), kClear);
  EXPECT_EQ(shot.GetPixel(10, 8), kGreen);
  EXPECT_EQ(shot.GetPixel(11, 8), kClear);
  for (auto [x, y] : {std::pair{20, 5}, {21, 6}}) EXPECT_EQ(shot.GetPixel(x, y), kRed); // stretched 2×
  EXPECT_EQ(shot.GetPixel(35, 12), kGreen);
  EXPECT_EQ(shot.GetPixel(36, 12), kClear);
  EXPECT_EQ(shot.GetPixel(51, 6), kRed);
  EXPECT_EQ(shot.GetPixel(82, 7), kRed); // the part's one red texel, three wide
  EXPECT_EQ(shot.GetPixel(83, 7), kGreen);
  EXPECT_EQ(shot.GetPixel(86, 10), kClear);

  // This tiles the whole area on top of the earlier draws, so red recurs every 8 columns and every
  // 4 rows, starting from (4, 0).
  CallFunction("draw_background_tiled_ext", {back, RValue(100), RValue(60), one, one, white, one});
  const TBitmap32 tiled = Shot();
  EXPECT_EQ(tiled.GetPixel(4, 0), kRed); // from 100 mod 8 − 8 and 60 mod 4
  EXPECT_EQ(tiled.GetPixel(3, 0), kGreen);
  EXPECT_EQ(tiled.GetPixel(196, 116), kRed);
}

TEST_F(ImageDraw, GeneralColoursModulateEachCorner) {
  const int32_t back = Background(TBitmap32(4, 4, kWhite));
  // All four corner colours are 255, which is game red, so the white image becomes a single colour
  // and (11, 11) lies away from every edge.
  CallFunction("draw_background_general",
               {RValue(back), RValue(0), RValue(0), RValue(4), RValue(4), RValue(10), RValue(10), RValue(1),
                RValue(1), RValue(0), RValue(255), RValue(255), RValue(255), RValue(255), RValue(1)});
  const int32_t spr = Sprite(4, 4, {kWhite});
  CallFunction("draw_sprite_stretched_ext", {RValue(spr), RValue(0), RValue(20), RValue(10), RValue(4),
                                             RValue(4), RValue(0xFF0000), RValue(1)});
  const TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(11, 11), kRed); // game colours are 0x00BBGGRR
  EXPECT_EQ(shot.GetPixel(21, 11), kBlue);
}

// Sprite 5 was never made, the instance has no sprite, and background −1 does not exist: each
// gives one message, and no pixel changes.
TEST_F(ImageDraw, MissingResourcesAreReportedAndDrawNothing) {
  ErrorLog errors;
  SetErrorSink(&errors);
  CInstance self; // no sprite
  CallFunction("draw_sprite", {RValue(5), RValue(0), RValue(0), RValue(0)});
  CallFunction("draw_self", {}, &self);
  CallFunction("draw_background_tiled", {RValue(-1), RValue(0), RValue(0)});
  // The sink is unhooked before the asserts, so a failing ASSERT that returns early cannot leave
  // the sink pointing at this local log.
  SetErrorSink(nullptr);
  ASSERT_EQ(errors.texts.size(), 3u);
  EXPECT_TRUE(errors.texts[0].ends_with("Trying to draw non-existing sprite.")) << errors.texts[0];
  EXPECT_TRUE(errors.texts[1].ends_with("Trying to draw non-existing sprite."));
  EXPECT_TRUE(errors.texts[2].ends_with("Trying to draw non-existing background."));
  EXPECT_EQ(Shot().GetPixel(0, 0), kClear);
}

TEST_F(ImageDraw, DrawSelfUsesTheInstancesImage) {
  // Two frames, red then green, with origin (2, 2).
  const int32_t spr = Sprite(4, 4, {kRed, kGreen}, 2, 2);
  CInstance self;
  self.i_spriteindex = spr;
  // The floor of 1.5 is 1, so green is drawn. A scale of 2 moves the top-left to 30 − 2 × 2 = 26
  // and doubles the width to 8, covering 26..33.
  self.i_imageindex = 1.5;
  self.i_x = 30, self.i_y = 30;
  self.i_imagescalex = 2, self.i_imagescaley = 2;
  CallFunction("draw_self", {}, &self);
  const TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(26, 26), kGreen); // the origin (2, 2) scaled by 2
  EXPECT_EQ(shot.GetPixel(33, 33), kGreen);
  EXPECT_EQ(shot.GetPixel(24, 26), kClear);
  EXPECT_EQ(shot.GetPixel(34, 34), kClear);
}

// Turned and scaled quads: edges depend on the rasterizer's coverage, so a band along every edge
// of the reference is not compared.
TEST_F(ImageDraw, GoldenTurnedAndScaled) {
  // A 16 × 8 image in quadrants: red where (x < 8) and (y < 4) agree, blue where they differ, so
  // turns and mirrors are visible in the reference.
  TBitmap32 image(16, 8, kRed);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x)
      if ((x < 8) != (y < 4)) image.SetPixel(x, y, kBlue);
  const RValue spr(Sprite(image, 8, 4)), white(16777215), one(1);
  CallFunction("draw_sprite_ext", {spr, RValue(0), RValue(30), RValue(30), one, one, RValue(30), white, one});
  CallFunction("draw_sprite_ext",
               {spr, RValue(0), RValue(80), RValue(30), RValue(2.5), RValue(1.5), RValue(-60), white, one});
  CallFunction("draw_sprite_ext", {spr, RValue(0), RValue(140), RValue(30), RValue(-1), RValue(2), RValue(90),
                                   RValue(0x00FFFF), RValue(0.5)});
  CallFunction("draw_sprite_pos", {spr, RValue(0), RValue(10), RValue(70), RValue(60), RValue(65), RValue(70),
                                   RValue(110), RValue(5), RValue(100), one});
  CallFunction("draw_sprite_general",
               {spr, RValue(0), RValue(4), RValue(0), RValue(12), RValue(8), RValue(120), RValue(70),
                RValue(3), RValue(3), RValue(20), white, RValue(255), RValue(65280), RValue(16711680), one});
  EXPECT_TRUE(MatchesGolden(Shot(), "sprites_turned", {.gc_tolerance = 1, .gc_edgeband = 1}));
}

} // namespace
} // namespace vl::test

// Whole games drawn headless: a view following a moving instance through a port twice its size,
// tiles in front of and behind it, a background layer and draw events, checked on screenshots of
// three steps; and automatic drawing switched off by the game.
#include "image/BM32_Bitmap.h"
#include "image/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

void WritePng(const std::filesystem::path& file, const TBitmap32& bmp) {
  const std::vector<uint8_t> png = BitmapToPng(bmp);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
}

class RoomDrawGame : public ::testing::Test {
protected:
  // Packs the project text with the images written into its folder and plays it.
  RProcessResult Play(const std::string& project, const std::string& options) {
    const std::filesystem::path folder = dir.Path() / "game";
    std::filesystem::create_directories(folder);
    WritePng(folder / "player.png", TBitmap32(8, 8, 0xFF0000FFu));
    TBitmap32 tiles(32, 16, 0xFFFF0000u); // red on the left, green on the right
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 16; x < 32; ++x) tiles.SetPixel(x, y, 0xFF00FF00u);
    WritePng(folder / "tiles.png", tiles);
    WritePng(folder / "sky.png", TBitmap32(8, 8, 0xFF808080u));
    std::ofstream(folder / "game.json") << project;
    return PackAndPlayHeadless(folder.string(), dir.Path().string(), options);
  }
  std::unique_ptr<TBitmap32> Screenshot(const std::string& name) { return LoadImageFile(dir / name); }

  TScratchDir dir;
};

TEST_F(RoomDrawGame, AViewFollowsThePlayerPastTilesAtSeveralDepths) {
  // The player moves 4 pixels a step from x 20; the view (80 × 60, border 20) is shown twice as
  // large. Its draw event draws itself and a second copy 20 pixels higher.
  const RProcessResult r =
      Play(R"j({
    "sprites": [{"name": "spr_player", "file": "player.png", "origin": [4, 4]}],
    "backgrounds": [{"name": "bck_tiles", "file": "tiles.png"}, {"name": "bck_sky", "file": "sky.png"}],
    "objects": [{"name": "obj_player", "sprite": 0, "events": [
      {"type": "step", "actions": [{"code": "x += 4"}]},
      {"type": "draw", "actions": [{"code": "draw_self(); draw_sprite(sprite_index, -1, x, y - 20)"}]}]}],
    "rooms": [{"name": "rm", "width": 320, "height": 120, "colour": 255, "views_enabled": true,
      "code": "tile_add(bck_tiles, 16, 0, 16, 16, 176, 24, 10)",
      "backgrounds": [{"visible": true, "background": 1}],
      "views": [{"visible": true, "xview": 0, "yview": 0, "wview": 80, "hview": 60, "xport": 0, "yport": 0,
                 "wport": 160, "hport": 120, "hborder": 20, "vborder": 20, "object": "obj_player"}],
      "instances": [{"x": 20, "y": 30, "object": "obj_player"}],
      "tiles": [{"x": 96, "y": 24, "background": 0, "w": 16, "h": 16, "depth": -10}]}]
  })j",
           "--steps 40 --screenshot 1:a.png --screenshot 20:b.png --screenshot 40:c.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::unique_ptr<TBitmap32> a = Screenshot("a.png"), b = Screenshot("b.png"), c = Screenshot("c.png");
  ASSERT_TRUE(a && b && c);
  constexpr uint32_t kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kSky = 0xFF808080u;
  ASSERT_EQ((std::pair{a->s_w, a->s_h}), (std::pair{160, 120})); // the region is the port's extent
  // Step 1: x 24, the view at 0; the player's 16 × 16 pixels at 2 × 24 − 9 and its copy above.
  EXPECT_EQ(a->GetPixel(48, 60), kBlue);
  EXPECT_EQ(a->GetPixel(39, 53), kBlue);
  EXPECT_EQ(a->GetPixel(38, 60), kSky);
  EXPECT_EQ(a->GetPixel(54, 66), kBlue);
  EXPECT_EQ(a->GetPixel(55, 60), kSky);
  EXPECT_EQ(a->GetPixel(48, 67), kSky);
  EXPECT_EQ(a->GetPixel(48, 20), kBlue);
  EXPECT_EQ(a->GetPixel(158, 118), kSky);
  // Every quad starts half a room pixel up and left, which the port doubles: the last column of
  // the port keeps the room's colour.
  EXPECT_EQ(a->GetPixel(159, 60), kRed);
  // Step 20: x 100, the view at 40 keeps the player at the same place, under the tile of depth −10.
  EXPECT_EQ(b->GetPixel(120, 60), kRed);
  EXPECT_EQ(b->GetPixel(120, 20), kBlue);
  EXPECT_EQ(b->GetPixel(111, 53), kRed); // the tile covers room 96 to 111
  EXPECT_EQ(b->GetPixel(110, 60), kSky);
  // Step 40: x 180, the view at 120; the tile of depth 10 added by the room's code lies behind.
  EXPECT_EQ(c->GetPixel(120, 60), kBlue);
  EXPECT_EQ(c->GetPixel(140, 60), kGreen);
  EXPECT_EQ(c->GetPixel(143, 60), kSky);
}

TEST_F(RoomDrawGame, AutomaticDrawingOffLeavesDrawingToTheGame) {
  const RProcessResult r = Play(R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "n = 0"}]},
      {"type": "step", "actions": [{"code": "n += 1; show_debug_message('step ' + string(n)); if (n == 2) set_automatic_draw(false); if (n == 3) screen_redraw(); if (n == 4) set_automatic_draw(0.5)"}]},
      {"type": "draw", "actions": [{"code": "show_debug_message('draw')"}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 5");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "draw\nstep 1\ndraw\nstep 2\nstep 3\ndraw\nstep 4\ndraw\nstep 5\ndraw\n");
}

} // namespace
} // namespace vl::test

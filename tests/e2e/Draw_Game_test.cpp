// A game that draws shapes in its draw event and reads them back: the pixels it reads with
// draw_getpixel in step 1 (the room is drawn at its start too), the screenshot of that step, and the
// message of a path that does not exist, drawn in a later step.
#include "image/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

TEST(DrawGame, ShapesReachTheScreenAndTheGameReadsThemBack) {
  const TScratchDir dir;
  const std::filesystem::path folder = dir.Path() / "game";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "game.json") << R"j({
    "objects": [{"name": "obj_painter", "events": [
      {"type": "create", "actions": [{"code": "n = 0"}]},
      {"type": "step", "actions": [{"code": "n += 1; if (n == 2) draw_path(3, 0, 0, false)"}]},
      {"type": "draw", "actions": [{"code": "draw_clear(c_black); draw_set_color(c_red); draw_rectangle(30, 20, 10, 10, false); draw_healthbar(40, 10, 89, 20, 75, c_black, c_red, c_lime, 0, true, false); draw_set_color(make_color_hsv(170, 255, 255)); draw_circle(120, 40, 10, false); if (n == 1) show_debug_message(string(draw_getpixel(15, 15)) + ' ' + string(draw_getpixel(50, 15)) + ' ' + string(draw_getpixel(-3, -3)) + ' ' + string(draw_getpixel(160, 0)) + ' ' + string(draw_get_color()));"}]}]}],
    "rooms": [{"name": "r", "width": 160, "height": 120,
               "instances": [{"x": 0, "y": 0, "object": "obj_painter"}]}]
  })j";
  const RProcessResult r =
      PackAndPlayHeadless(folder.string(), dir.Path().string(), "--steps 3 --screenshot 1:shot.png");
  ASSERT_EQ(r.status, 3)
      << r.err; // packed and played; the missing path is a fatal error, as headless errors are
  // Red, the bar at 75 (the mid colour halfway to lime), black at the corner, nothing beyond the
  // right edge, and blue from its hue.
  EXPECT_EQ(r.out, "255 49216 0 0 16711680\n");
  EXPECT_NE(r.err.find("Trying to drawn non-existing path."), std::string::npos) << r.err;
  std::unique_ptr<TBitmap32> shot = LoadImageFile(dir / "shot.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetPixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(shot->GetPixel(30, 20), 0xFFFF0000u);
  EXPECT_EQ(shot->GetPixel(31, 20), 0xFF000000u);
  EXPECT_EQ(shot->GetPixel(76, 20), 0xFF40C000u); // 40 + 49 × 0.75 = 76.75
  EXPECT_EQ(shot->GetPixel(77, 20), 0xFF000000u);
  EXPECT_EQ(shot->GetPixel(120, 40), 0xFF0000FFu);
}

} // namespace
} // namespace vl::test

// A game draws text in its draw event with the default font and with a font it adds, and measures
// it; the headless screenshot shows the glyphs where the measures say.
#include "graphics/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

// Dark pixels (text drawn black on white) in the rectangle from (x0, y0) to (x1, y1) inclusive.
int32_t DarkPixels(const TBitmap32& shot, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t n = 0;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      if ((shot.GetPixel(x, y) & 0xFF) < 0x80) ++n;
  return n;
}

TEST(TextGame, DefaultAndAddedFontsDrawWhereTheyMeasure) {
  const TScratchDir dir;
  const std::filesystem::path folder = dir.Path() / "game";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "game.json") << R"j({
    "room_order": [0],
    "objects": [{"name": "obj_text", "events": [
      {"type": "create", "actions": [{"code":
        "big = font_add('Times New Roman', 24, true, false, 32, 127); w = string_width('Hello'); h = string_height('a#b')"}]},
      {"type": "draw", "actions": [{"code":
        "draw_set_font(-1); draw_text(4, 4, 'Hello'); draw_set_font(big); draw_set_halign(fa_right); draw_text(156, 60, 'Big'); draw_set_halign(fa_left); if (w != 38 || h != 36) game_end()"}]}]}],
    "rooms": [{"name": "r_text", "width": 160, "height": 120, "colour": 16777215, "show_colour": true,
               "instances": [{"x": 0, "y": 0, "object": "obj_text"}]}]
  })j";
  const std::string game = dir / "game.vlg";
  const RProcessResult packed =
      RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(folder.string()) + " -o " + Quote(game));
  ASSERT_EQ(packed.status, 0) << packed.err;
  const RProcessResult r =
      RunCommand("cd " + Quote(dir.Path().string()) + " && env TMPDIR=" + Quote(dir.Path().string()) +
                 " LP_NATIVE_VECTOR_WIDTH=128 LIBGL_ALWAYS_SOFTWARE=1 " + Quote(BuiltProgram("vlrun")) +
                 " --headless --steps 3 --screenshot 3:shot.png " + Quote(game));
  ASSERT_EQ(r.status, 0) << r.err;
  std::unique_ptr<TBitmap32> shot = LoadImageFile(dir / "shot.png");
  ASSERT_NE(shot, nullptr) << "the game ended early: the measures differ";
  EXPECT_GT(DarkPixels(*shot, 4, 4, 4 + 38, 4 + 18), 40);
  EXPECT_EQ(DarkPixels(*shot, 44, 0, 159, 40), 0);
  EXPECT_GT(DarkPixels(*shot, 100, 60, 155, 100), 100); // the big bold line ends at x 156
  EXPECT_EQ(DarkPixels(*shot, 0, 60, 80, 119), 0);
}

} // namespace
} // namespace vl::test

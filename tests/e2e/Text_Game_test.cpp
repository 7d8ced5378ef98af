// Games draw text in their draw events with the default font, a font they add and a font packed
// with them, and measure it; the headless screenshot shows the glyphs where the measures say.
#include "image/Image_File.h"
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
  const RProcessResult r =
      PackAndPlayHeadless(folder.string(), dir.Path().string(), "--steps 3 --screenshot 3:shot.png");
  ASSERT_EQ(r.status, 0) << r.err;
  std::unique_ptr<TBitmap32> shot = LoadImageFile(dir / "shot.png");
  ASSERT_NE(shot, nullptr) << "the game ended early: the measures differ";
  EXPECT_GT(DarkPixels(*shot, 4, 4, 4 + 38, 4 + 18), 40);
  EXPECT_EQ(DarkPixels(*shot, 44, 0, 159, 40), 0);
  EXPECT_GT(DarkPixels(*shot, 100, 60, 155, 100), 100); // the big bold line ends at x 156
  EXPECT_EQ(DarkPixels(*shot, 0, 60, 80, 119), 0);
}

// A font packed with the game is the font the runner makes from the same face: the same name, size,
// measures and pixels. Its name is a constant in code, and an empty slot before it keeps its index.
TEST(TextGame, PackedFontDrawsAsTheSameFontAddedAtRunTime) {
  const TScratchDir dir;
  const std::filesystem::path folder = dir.Path() / "game";
  std::filesystem::create_directories(folder);
  const std::string measures =
      "same = font_add('Arial', 20, true, false, 32, 127);"
      "draw_set_font(fnt_big); w = string_width('Abc'); draw_set_font(same);"
      "show_debug_message(string(fnt_big) + ' ' + string(font_exists(0)) + ' ' + font_get_name(fnt_big) + ' "
      "' +"
      "  font_get_fontname(fnt_big) + ' ' + string(font_get_size(fnt_big)) + ' ' + "
      "string(font_get_bold(fnt_big)) +"
      "  ' ' + string(font_get_italic(fnt_big)) + ' ' + string(font_get_first(fnt_big)) + ' ' +"
      "  string(font_get_last(fnt_big)) + ' ' + string(w == string_width('Abc') && w > 20))";
  std::ofstream(folder / "game.json") << R"j({
    "fonts": [null, {"name": "fnt_big", "family": "Arial", "size": 20, "bold": true}],
    "objects": [{"name": "obj_text", "events": [
      {"type": "create", "actions": [{"code": ")j" +
                                             measures + R"j("}]},
      {"type": "draw", "actions": [{"code":
        "draw_set_color(c_black); draw_set_font(fnt_big); draw_text(4, 4, 'Abc'); draw_set_font(same); draw_text(4, 64, 'Abc')"}]}]}],
    "rooms": [{"name": "r_text", "width": 80, "height": 120, "colour": 16777215,
               "instances": [{"x": 0, "y": 0, "object": "obj_text"}]}]
  })j";
  const RProcessResult r =
      PackAndPlayHeadless(folder.string(), dir.Path().string(), "--steps 3 --screenshot 3:shot.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1 0 fnt_big Arial 20 1 0 32 127 1\n");
  std::unique_ptr<TBitmap32> shot = LoadImageFile(dir / "shot.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_GT(DarkPixels(*shot, 4, 4, 79, 59), 80);
  // Both lines are rasterized by the same code from the same face: exactly the same pixels.
  int32_t differ = 0;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 80; ++x)
      if (shot->GetPixel(x, y) != shot->GetPixel(x, y + 60)) ++differ;
  EXPECT_EQ(differ, 0);
}

} // namespace
} // namespace vl::test

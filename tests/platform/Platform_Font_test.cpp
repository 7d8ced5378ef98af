// The font rasterizer on fontconfig and FreeType with the setup script's fonts, and the code pages.
#include "platform/Platform_CodePage.h"
#include "platform/Platform_Font.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(SystemFonts, WindowsFamiliesFindTheirMetricCompatibleFaces) {
  const std::unique_ptr<TFontRasterizer> fonts = CreateSystemFonts();
  // 12 points are 16 pixels; Liberation Sans has Arial's line metrics.
  const std::unique_ptr<TFontFace> arial = fonts->OpenFont({"Arial", 12, false, false});
  const RFontMetrics m = arial->Metrics();
  EXPECT_EQ(m.fm_ascent, 14);
  EXPECT_EQ(m.fm_height, 17);
  EXPECT_GT(m.fm_maxwidth, m.fm_avgwidth);
  RGlyph a;
  ASSERT_TRUE(arial->Glyph('A', a));
  EXPECT_GT(a.gl_width, 5);
  EXPECT_GT(a.gl_top, 9);
  EXPECT_GT(a.gl_advance, 8);
  int top = 0;
  for (int32_t i = 0; i < a.gl_width * a.gl_height; ++i) top = std::max<int>(top, a.gl_pixels[size_t(i)]);
  EXPECT_EQ(top, 64); // 65 grey levels
  RGlyph space;
  ASSERT_TRUE(arial->Glyph(' ', space));
  EXPECT_EQ(space.gl_width, 0);
  EXPECT_GT(space.gl_advance, 0);
  EXPECT_FALSE(arial->Glyph(0x10FFFD, space));

  // Courier New is monospaced; bold faces are wider than plain ones.
  const std::unique_ptr<TFontFace> courier = fonts->OpenFont({"Courier New", 12, false, false});
  RGlyph i, w;
  ASSERT_TRUE(courier->Glyph('i', i));
  ASSERT_TRUE(courier->Glyph('W', w));
  EXPECT_EQ(i.gl_advance, w.gl_advance);
  const std::unique_ptr<TFontFace> bold = fonts->OpenFont({"Times New Roman", 30, true, false});
  const std::unique_ptr<TFontFace> plain = fonts->OpenFont({"Times New Roman", 30, false, false});
  RGlyph b, p;
  ASSERT_TRUE(bold->Glyph('m', b));
  ASSERT_TRUE(plain->Glyph('m', p));
  EXPECT_GT(b.gl_width, p.gl_width);

  // A face outlives the rasterizer that opened it.
  const std::unique_ptr<TFontFace> kept = CreateSystemFonts()->OpenFont({"Arial", 8, false, true});
  EXPECT_TRUE(kept->Glyph('x', a));
}

TEST(SystemFonts, OneLineIntoPixels) {
  const std::unique_ptr<TFontFace> face = CreateSystemFonts()->OpenFont({"Arial", 12, false, false});
  const RTextImage image = RenderTextLine(*face, "Loading", 0x102030);
  EXPECT_GT(image.ti_w, 40);
  EXPECT_EQ(image.ti_h, 17);
  uint32_t opaque = 0;
  for (uint32_t px : image.ti_pixels) {
    EXPECT_EQ(px & 0xFFFFFFu, 0x102030u);
    if (px >> 24 == 255) ++opaque;
  }
  EXPECT_GT(opaque, 20u);
  EXPECT_EQ(RenderTextLine(*face, "", 0).ti_w, 0);
}

TEST(CodePages, ConvertBothWaysWithDefaultCharacters) {
  EXPECT_EQ(Utf8ToCodePage("plain", 932), "plain");
  EXPECT_EQ(Utf8ToCodePage("\xC3\xA9\xE2\x82\xAC", 1252), "\xE9\x80");
  EXPECT_EQ(Utf8ToCodePage("a\xE6\x97\xA5z", 1252), "a?z"); // not in 1252
  EXPECT_EQ(Utf8ToCodePage("\xE6\x97\xA5", 932), "\x93\xFA");
  EXPECT_EQ(Utf8ToCodePage("\xCE\xA9", 1253), "\xD9");
  EXPECT_EQ(Utf8ToCodePage("\xC3\xA9", 99999), "\xE9"); // unknown pages are 1252
  EXPECT_EQ(Utf8ToCodePage("\xFF\xFEx", 1252), "??x");  // broken UTF-8
  EXPECT_EQ(CodePageToUtf8("\xE9", 1252), "\xC3\xA9");
  EXPECT_EQ(CodePageToUtf8("\x81", 1252), "\xC2\x81"); // undefined: the control of that number
  EXPECT_EQ(CodePageToUtf8("\xC6", 1251), "\xD0\x96");
  EXPECT_EQ(CodePageToUtf8("\x93", 932), "\xC2\x93"); // a lead byte alone
}

} // namespace
} // namespace vl

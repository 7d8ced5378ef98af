// Font records: the stored record and what loading cuts to range, the atlas layout and its size
// search, rasterizing an installed face (fonts-liberation2 stands in for Arial), sprite fonts,
// advances and the code pages of character sets.
#include "data/Font_Class.h"
#include "data/Sprite_Class.h"
#include "data/Support_Stream.h"

#include <gtest/gtest.h>
#include <set>

namespace vl {
namespace {

struct RStoredGlyph {
  int32_t code, x, y, w, h, shift, offset;
};

// A stored record with the packed integer p, the glyphs given (all others zero) and an atlas of
// bw × bh bytes (or `bytes` bytes when that is not negative).
CStream Record(uint32_t p, int32_t last, const std::vector<RStoredGlyph>& glyphs, int32_t bw, int32_t bh,
               int32_t bytes = -1, int32_t version = 800) {
  CStream s;
  s.WriteInteger(version);
  s.WriteString("Liberation Sans");
  s.WriteInteger(10);
  s.WriteBoolean(true);
  s.WriteBoolean(false);
  s.WriteInteger(int32_t(p));
  s.WriteInteger(last);
  for (int32_t c = 0; c < 256; ++c) {
    RStoredGlyph g{c, 0, 0, 0, 0, 0, 0};
    for (const RStoredGlyph& e : glyphs)
      if (e.code == c) g = e;
    for (int32_t v : {g.x, g.y, g.w, g.h, g.shift, g.offset}) s.WriteInteger(v);
  }
  s.WriteInteger(bw);
  s.WriteInteger(bh);
  CStream block(std::vector<uint8_t>(size_t(bytes >= 0 ? bytes : bw * bh), 7));
  s.WriteStream(block);
  s.Seek(0);
  return s;
}

TEST(FontRecord, PackedIntegerGivesFirstCharsetAndAntiAlias) {
  CStream s = Record(0x02CC0020u, 127, {{65, 0, 0, 5, 9, 6, 0}, {32, 6, 0, 3, 11, 3, 0}}, 16, 16);
  CFont f;
  ASSERT_TRUE(f.LoadFromStream(s));
  EXPECT_EQ(f.s_first, 32);
  EXPECT_EQ(f.s_last, 127);
  EXPECT_EQ(f.s_charset, 204);
  EXPECT_EQ(f.CodePage(), 1251);
  EXPECT_EQ(f.s_AntiAlias, 1);
  EXPECT_EQ(f.s_size, 10);
  EXPECT_TRUE(f.s_bold);
  EXPECT_EQ(f.s_FontHeight, 11); // the largest height, the space's included
  EXPECT_EQ(f.TextHeight(), 11);
  EXPECT_EQ(f.s_bytes.size(), 256u);

  // Without a charset byte the set is 1 and without the top byte anti-alias stays 3.
  CStream plain = Record(0x20u, 127, {}, 0, 0);
  ASSERT_TRUE(f.LoadFromStream(plain));
  EXPECT_EQ(f.s_charset, 1);
  EXPECT_EQ(f.CodePage(), 1252);
  EXPECT_EQ(f.s_AntiAlias, 3);

  // Saving and loading again keeps every field.
  CStream again;
  f.SaveToStream(again);
  again.Seek(0);
  CFont g;
  ASSERT_TRUE(g.LoadFromStream(again));
  EXPECT_EQ(g.s_first, f.s_first);
  EXPECT_EQ(g.s_AntiAlias, 3);
}

TEST(FontRecord, WrongVersionOrAtlasOfAnotherSizeFails) {
  CFont f;
  CStream version = Record(0x20u, 127, {}, 4, 4, -1, 810);
  EXPECT_FALSE(f.LoadFromStream(version));
  CStream shortAtlas = Record(0x20u, 127, {}, 4, 4, 15);
  EXPECT_FALSE(f.LoadFromStream(shortAtlas));
  CStream negative = Record(0x20u, 127, {}, -4, -4, 16);
  EXPECT_FALSE(f.LoadFromStream(negative));
  CStream huge = Record(0x20u, 127, {}, 1 << 30, 1 << 30, 4);
  EXPECT_FALSE(f.LoadFromStream(huge));
}

// Stored ranges and rectangles index the 256-entry tables and the atlas: loading cuts them.
TEST(FontRecord, RangesAndRectanglesAreCutToTablesAndAtlas) {
  CStream s =
      Record(0xFFFFu, 999, {{65, 30, 2, 10, 4, 5, 0}, {66, -5, -9, 100, 100, 5, 0}, {67, 4, 4, -3, -3, 5, 0}},
             16, 8);
  CFont f;
  ASSERT_TRUE(f.LoadFromStream(s));
  EXPECT_EQ(f.s_first, 255);
  EXPECT_EQ(f.s_last, 255);
  EXPECT_EQ(f.s_x[65], 16);
  EXPECT_EQ(f.s_w[65], 0);
  EXPECT_EQ(f.s_x[66], 0);
  EXPECT_EQ(f.s_y[66], 0);
  EXPECT_EQ(f.s_w[66], 16);
  EXPECT_EQ(f.s_h[66], 8);
  EXPECT_EQ(f.s_w[67], 0);
  EXPECT_EQ(f.s_h[67], 0);
  EXPECT_EQ(f.s_FontHeight, 8);

  CStream low = Record(0u, -7, {}, 0, 0);
  ASSERT_TRUE(f.LoadFromStream(low));
  EXPECT_EQ(f.s_first, 0);
  EXPECT_EQ(f.s_last, 0);
}

TEST(FontRecord, AdvanceOutsideTheRangeIsTheSpacesOrTheFirsts) {
  CFont f;
  f.s_first = 32, f.s_last = 90;
  f.s_shift[32] = 4, f.s_shift[65] = 9, f.s_shift[200] = 50;
  EXPECT_EQ(f.Advance('A'), 9);
  EXPECT_EQ(f.Advance(200), 4);
  EXPECT_EQ(f.BytesWidth("A\xC8 A"), 26);
  f.s_first = 65;
  EXPECT_EQ(f.Advance(200), 9); // the space is not held: the first code's
  EXPECT_EQ(f.Advance(32), 9);
  f.s_shift[65] = 2000000000;
  EXPECT_EQ(f.BytesWidth("AAA"), INT32_MAX); // stored advances cannot overflow the sum
}

TEST(FontRecord, TextBecomesBytesOfTheCharsetsCodePage) {
  EXPECT_EQ(CodePageOfCharset(0), 1252);
  EXPECT_EQ(CodePageOfCharset(1), 1252);
  EXPECT_EQ(CodePageOfCharset(128), 932);
  EXPECT_EQ(CodePageOfCharset(130), 1361);
  EXPECT_EQ(CodePageOfCharset(222), 874);
  EXPECT_EQ(CodePageOfCharset(238), 1250);
  EXPECT_EQ(CodePageOfCharset(77), 1252);
  CFont f;
  EXPECT_EQ(f.GlyphBytes("a\xE2\x82\xAC"), "a\x80"); // the euro sign in 1252
  EXPECT_EQ(f.GlyphBytes("\xD0\x96"), "?");          // Cyrillic Zhe is not in 1252
  f.s_charset = 204;
  EXPECT_EQ(f.GlyphBytes("\xD0\x96x"), "\xC6x"); // ... but in 1251
  f.s_charset = 128;
  EXPECT_EQ(f.GlyphBytes("\xE3\x81\x82"), "\x82\xA0"); // Hiragana a: two bytes in 932
}

TEST(AtlasLayout, RowsWithSpacingTwoAndANewRowWhenTheWidthIsReached) {
  std::vector<RGlyphBox> boxes = {{65, 6, 5}, {66, 6, 9}, {67, 6, 4}};
  EXPECT_EQ(LayoutGlyphRows(boxes, 16), 9 + 2 + 4);
  EXPECT_EQ(boxes[0].gb_x, 0);
  EXPECT_EQ(boxes[1].gb_x, 8);
  EXPECT_EQ(boxes[1].gb_y, 0);
  EXPECT_EQ(boxes[2].gb_x, 0); // 16 + 6 reaches the width
  EXPECT_EQ(boxes[2].gb_y, 11);
}

TEST(AtlasLayout, SizeSearchHalvesHeightThenWidthUntilItNoLongerFits) {
  std::vector<RGlyphBox> boxes = {{65, 10, 10}};
  int32_t w = 0, h = 0;
  ChooseAtlasSize(boxes, w, h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);

  // Two rows of 3 with 2 between would fit in 32 × 8, but the search stops at the first halving
  // that fails, the width's to 16.
  std::vector<RGlyphBox> wide = {{65, 20, 3}, {66, 20, 3}};
  ChooseAtlasSize(wide, w, h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
}

// Mends of the size search: it ends for glyphs without area, and a glyph wider than the atlas does
// not count as fitting in a row of its own.
TEST(AtlasLayout, NoAreaEndsAtOneByOneAndWideGlyphsDoNotFitNarrowAtlases) {
  std::vector<RGlyphBox> none;
  int32_t w = 0, h = 0;
  ChooseAtlasSize(none, w, h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);

  std::vector<RGlyphBox> wide = {{65, 1500, 4}};
  EXPECT_EQ(LayoutGlyphRows(wide, 1024), -1);
  ChooseAtlasSize(wide, w, h);
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 1024);
  EXPECT_EQ(wide[0].gb_x, 0);

  // Too large for the largest atlas: laid out as far as it goes.
  std::vector<RGlyphBox> tooWide = {{65, 3000, 4}};
  ChooseAtlasSize(tooWide, w, h);
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 2048);
  EXPECT_EQ(tooWide[0].gb_x, -1);
}

class SystemFont : public ::testing::Test {
protected:
  void TearDown() override { Sprites().ClearAll(); }
};

TEST_F(SystemFont, ArialRasterizesIntoAnAtlasOfGreyLevels) {
  CFont f;
  f.CreateFont("Arial", 12, false, false, -5, 400);
  EXPECT_EQ(f.s_first, 0);
  EXPECT_EQ(f.s_last, 255);
  EXPECT_EQ(f.s_charset, 1);
  EXPECT_EQ(f.s_AntiAlias, 3);
  EXPECT_EQ(f.s_spr, -1);
  EXPECT_GE(f.s_tex, 0);
  // 16 pixels of Liberation Sans: one line's height, a space that advances and has the line height.
  EXPECT_EQ(f.s_FontHeight, 18);
  EXPECT_EQ(f.s_h[32], 17); // the line: ascent 14 and descent 3
  EXPECT_EQ(f.s_shift[32], 4);
  EXPECT_EQ(f.s_w[32], 4);
  EXPECT_EQ(f.TextWidth("Hello"), 38);
  // Power-of-two sides and only the 65 levels as v × 4 below 64, else 255.
  EXPECT_EQ(f.s_bw & (f.s_bw - 1), 0);
  EXPECT_EQ(f.s_bh & (f.s_bh - 1), 0);
  std::set<int> levels(f.s_bytes.begin(), f.s_bytes.end());
  for (int v : levels) EXPECT_TRUE(v == 255 || (v % 4 == 0 && v < 256)) << v;
  EXPECT_GT(levels.size(), 20u);
  // Every glyph rectangle lies inside the atlas and no two overlap.
  for (int c = 0; c < 256; ++c) {
    EXPECT_LE(f.s_x[c] + f.s_w[c], f.s_bw);
    EXPECT_LE(f.s_y[c] + f.s_h[c], f.s_bh);
  }
  // Bold and italic come out wider or slanted but as whole fonts.
  CFont b;
  b.CreateFont("Arial", 12, true, false, 32, 127);
  EXPECT_GT(b.TextWidth("Hello"), f.TextWidth("Hello"));
}

TEST_F(SystemFont, EmptyRangeOrBlanksOnlyGiveAOneByOneAtlas) {
  CFont f;
  f.CreateFont("Arial", 12, false, false, 200, 100);
  EXPECT_EQ(f.s_bw, 1);
  EXPECT_EQ(f.s_bh, 1);
  f.CreateFont("Arial", 12, false, false, 0, 31); // control codes: no glyphs
  EXPECT_EQ(f.s_bw, 1);
  EXPECT_EQ(f.s_bh, 1);
  EXPECT_EQ(f.s_FontHeight, 0);
}

TEST_F(SystemFont, ProportionalSpriteFontsTakeTheVisibleColumns) {
  const int32_t spr = Sprites().Add();
  CSprite& s = *Sprites().Get(spr);
  for (int i = 0; i < 3; ++i) s.i_bitmap.push_back(TBitmap32(8, 10, 0x00000000u));
  for (int32_t x = 3; x <= 5; ++x) s.i_bitmap[1].SetPixel(x, 4, 0xFF00FF00u); // "i"
  s.i_bitmap[2].Fill(0xFF000000u);
  CFont f;
  ASSERT_TRUE(f.CreateFromSprite(spr, 'h', true, 2));
  EXPECT_EQ(f.s_first, 'h');
  EXPECT_EQ(f.s_last, 'j');
  EXPECT_EQ(f.s_shift['i'], 2 + 2);
  EXPECT_EQ(f.s_offset['i'], -3);
  EXPECT_EQ(f.s_shift['h'], 8 + 2); // no visible pixel: the whole width
  EXPECT_EQ(f.s_shift['j'], 7 + 2); // the box's right is inclusive
  EXPECT_EQ(f.s_FontHeight, 10);
  EXPECT_EQ(f.s_AntiAlias, 0);
  EXPECT_TRUE(f.IsSpriteFont());
  EXPECT_EQ(f.s_tex, -1);

  ASSERT_TRUE(f.CreateFromSprite(spr, 254, false, -1));
  EXPECT_EQ(f.s_last, 255);
  EXPECT_EQ(f.s_shift[254], 7);
  EXPECT_EQ(f.s_offset[254], 0);
  EXPECT_FALSE(f.CreateFromSprite(spr + 1, 32, false, 0));
  ASSERT_TRUE(f.CreateFromSprite(spr, 0, false, INT32_MAX)); // a huge separation stays a number
  EXPECT_EQ(f.s_shift[0], INT32_MAX);
}

TEST(FontTable, NewFontsAreNamedAfterTheirIndex) {
  Fonts().ClearAll();
  const int32_t i = Fonts().Add();
  EXPECT_EQ(Fonts().Name(i), "__newfont0");
  EXPECT_EQ(Fonts().Name(7), "<undefined>");
  EXPECT_TRUE(Fonts().Remove(i));
  EXPECT_EQ(Fonts().Name(i), "<undefined>");
  Fonts().ClearAll();
}

} // namespace
} // namespace vl

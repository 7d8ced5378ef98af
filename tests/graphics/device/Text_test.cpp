// Text: how a text becomes lines, the measures with the default font (Arial, which the setup
// script's Liberation Sans stands in for), where each line and glyph lands, gradient colours, the
// built-in functions of text and fonts, and golden images of drawn text.
#include "data/Font_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Function_Font.h"
#include "graphics/Function_Text.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "platform/render/gl/Platform_Gl.h"
#include "script/Code_Error.h"
#include "tests/graphics/device/Golden_Image.h"
#include "tests/graphics/device/Pinned_Renderer.h"
#include "tests/graphics/device/Recording_Device.h"
#include "tests/library/Function_Test_Support.h"
#include "tests/support/Test_Platform.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

// A font whose every code from 32 to 127 is a 5 × 10 glyph advancing by 5, on a texture.
void MakeBlockFont(CFont& f) {
  // Clear first so nothing from an earlier font survives. Codes 32 to 127 then all share one glyph
  // cell, and the texture is built only after every field is set.
  f.Clear();
  f.s_name = "blocks";
  f.s_first = 32, f.s_last = 127;
  f.s_bw = 64, f.s_bh = 16;
  // Every byte of the 64 × 16 bitmap is 255, so each glyph draws as a solid block and tests only
  // need to check where the quads land.
  f.s_bytes.assign(64 * 16, 255);
  // Each code reads the same 5 × 10 cell at (1, 2) and advances by 5, so a string of n characters
  // from the range is 5n wide.
  for (int c = 32; c <= 127; ++c) f.s_x[c] = 1, f.s_y[c] = 2, f.s_w[c] = 5, f.s_h[c] = 10, f.s_shift[c] = 5;
  f.s_FontHeight = 10;
  f.InitTexture();
}

// Each call builds a fresh block font. The default width of -1 makes Text_Split break only at '#'
// and line ends, never for width.
std::vector<std::string> Split(std::string_view text, int32_t width = -1) {
  CFont f;
  MakeBlockFont(f);
  return Text_Split(text, width, f);
}

using Lines = std::vector<std::string>;

TEST(TextSplit, HashBreaksEscapesAndLineEnds) {
  EXPECT_EQ(Split("Hello#World"), (Lines{"Hello", "World"}));
  EXPECT_EQ(Split("50\\#"), (Lines{"50#"}));
  EXPECT_EQ(Split("a\r\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(Split("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(Split("a\rb"), (Lines{"a", "b"}));
  EXPECT_EQ(Split("a#\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(Split(""), Lines{});
  EXPECT_EQ(Split("a#"), (Lines{"a"}));
  EXPECT_EQ(Split("#"), (Lines{""}));
  EXPECT_EQ(Split("a##b"), (Lines{"a", "", "b"}));
  // A backslash escapes only a following '#'. In this input the first backslash is kept as a
  // character and the second escapes the '#', so no break happens.
  EXPECT_EQ(Split("\\\\#"), (Lines{"\\#"}));
}

TEST(TextSplit, WordsKeepTheirSpaceOrHyphenAndLongWordsStandAlone) {
  // Each word of four characters with its space measures 20.
  EXPECT_EQ(Split("abc abc abc", 50), (Lines{"abc abc ", "abc"}));
  EXPECT_EQ(Split("abc abc abc", 40), (Lines{"abc abc ", "abc"}));
  // At 39, "abc abc " (40) no longer fits, so the first line holds one word. The second line is 20
  // + 15 = 35 because the last word has no space.
  EXPECT_EQ(Split("abc abc abc", 39), (Lines{"abc ", "abc abc"})); // the last word has no space
  // The hyphen stays with "well-" (25). "known " (30) plus "fact" (20) is 50, which is over 45 but
  // exactly fits at width 50 on the next line.
  EXPECT_EQ(Split("well-known fact", 45), (Lines{"well-", "known ", "fact"}));
  EXPECT_EQ(Split("well-known fact", 50), (Lines{"well-", "known fact"}));
  // "extraordinarily " is 80 wide, far beyond 30, so it takes a line of its own instead of being
  // cut.
  EXPECT_EQ(Split("a extraordinarily b", 30), (Lines{"a ", "extraordinarily ", "b"}));
  // Only one space stays with "ab" (15 fits). The second space opens the next line, in front of
  // "cd".
  EXPECT_EQ(Split("ab  cd", 15), (Lines{"ab ", " cd"}));
  // Even the lone "ab " (15) exceeds 10 but stands alone. The two spare spaces (10) fill their own
  // line, since "  cd" would be 20.
  EXPECT_EQ(Split("ab   cd", 10), (Lines{"ab ", "  ", "cd"}));
  // Width 0 puts each word on its own line, while '#' still breaks where it stands.
  EXPECT_EQ(Split("x#y z", 0), (Lines{"x", "y ", "z"}));
  EXPECT_EQ(Split("one##two", 100), (Lines{"one", "", "two"}));
}

class TextDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    // The static flag registers the built-ins once for the whole test binary, however many tests
    // run SetUp.
    static const bool registered = (Register_Function_Text(), Register_Function_Font(), true);
    (void)registered;
    // Draws go to the recording factory, whose log holds each draw's vertices instead of pixels.
    platform.Services().sv_render = std::make_unique<TRecordingFactory>(log);
    InstallServices(&platform.Services());
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
    font = Fonts().Add();
    MakeBlockFont(*Fonts().Get(font));
    Text_SetFont(font);
    // Clearing here keeps whatever init or font setup drew out of each test's log.
    log.draws.clear();
  }
  void TearDown() override {
    Fonts().ClearAll();
    Sprites().ClearAll();
    ResetGraphicsState();
    InstallServices(nullptr);
  }
  // The top-left corner of each quad drawn, shifted back by the half pixel.
  std::vector<std::pair<double, double>> Corners() const {
    std::vector<std::pair<double, double>> at;
    // Each glyph quad is six vertices, two triangles. The first vertex is taken as its top-left,
    // and a trailing partial group is skipped by the i + 5 bound.
    for (const RDraw& d : log.draws)
      for (size_t i = 0; i + 5 < d.dw_vertices.size(); i += 6)
        at.emplace_back(d.dw_vertices[i].x + 0.5, d.dw_vertices[i].y + 0.5);
    return at;
  }

  TTestPlatform platform;
  RDeviceLog log;
  int32_t font = -1;
};

TEST_F(TextDrawing, PenStartsAtTheRoundedPointAndAlignmentMovesLines) {
  // 9.9995 rounds to 10 and -0.5 to -1, so 'a' starts at (10, -1) and 'b' lands 5 further right.
  Text_Draw(9.9995, -0.5, "ab", -1, -1);
  EXPECT_EQ(Corners(), (std::vector<std::pair<double, double>>{{10, -1}, {15, -1}}));

  // A centred line 31 wide starts 15 left of X.
  log.draws.clear();
  CFont& f = *Fonts().Get(font);
  f.s_shift['w'] = 31;
  Text_SetHAlign(1);
  Text_Draw(100, 50, "w", -1, -1);
  EXPECT_EQ(Corners()[0].first, 85);

  log.draws.clear();
  Text_SetHAlign(2);
  Text_SetVAlign(1);
  // Right alignment ends both lines at x = 100, so "ab" (10 wide) starts at 90 and "abc" (15 wide)
  // at 85.
  Text_Draw(100, 50, "ab#abc", 7, -1); // two lines of 7: up by 7
  EXPECT_EQ(Corners(),
            (std::vector<std::pair<double, double>>{{90, 43}, {95, 43}, {85, 50}, {90, 50}, {95, 50}}));

  log.draws.clear();
  Text_SetHAlign(7); // anything else is left
  Text_SetVAlign(2);
  // Bottom alignment lifts all three lines by their total height of 30, so they start at 70, 80
  // and 90.
  Text_Draw(0, 100, "a#b#c", -1, -1); // three lines of the font height 10
  EXPECT_EQ(Corners(), (std::vector<std::pair<double, double>>{{0, 70}, {0, 80}, {0, 90}}));

  // Codes outside the range advance by the space and draw nothing.
  log.draws.clear();
  Text_SetVAlign(0);
  Text_Draw(0, 0,
            "a\xC3\xA9"
            "b",
            -1, -1);
  // The two UTF-8 bytes make one code outside 32 to 127. It advances once by the space's 5, and
  // 'b' lands at 10.
  EXPECT_EQ(Corners(), (std::vector<std::pair<double, double>>{{0, 0}, {10, 0}}));
}

TEST_F(TextDrawing, TransformedLinesStepAlongTheTurnedDownDirection) {
  // A quarter turn: lines step to the right (x += yscale × sep), glyphs go up the screen. The
  // first corner of a turned quad lies half a pixel left of and below its anchor.
  Text_DrawTransformed(100, 100, "ab#c", -1, -1, 1, 2, 90);
  const auto at = Corners();
  ASSERT_EQ(at.size(), 3u);
  // 'b' sits 5 up the screen from 'a'. The next line moves right by yscale 2 × the font height 10
  // = 20.
  const std::pair<double, double> anchors[3] = {{100, 100}, {100, 95}, {120, 100}};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(at[k].first, anchors[k].first, 1e-4) << k;
    // The vertex lies half a pixel below the anchor, and Corners adds another half, so y is one
    // more than the anchor.
    EXPECT_NEAR(at[k].second, anchors[k].second + 1, 1e-4) << k;
  }

  // Centred and at the bottom without a turn: the scales apply to the widths and the steps.
  log.draws.clear();
  Text_SetHAlign(1);
  Text_SetVAlign(2);
  Text_DrawTransformed(50, 50, "abc", -1, -1, 3, 0.5, 0);
  const auto c = Corners();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_NEAR(c[0].first, 50 - 22, 1e-4); // round(3 × 15 / 2) = 22 (ties to even)
  // The scaled height is 10 × 0.5 = 5, and bottom alignment puts the top at 50 − 5 = 45.
  EXPECT_NEAR(c[0].second, 45, 1e-4);
  EXPECT_NEAR(c[1].first, 50 - 22 + 15, 1e-4);
  const std::vector<RVertex>& v = log.draws[0].dw_vertices;
  EXPECT_NEAR(v[1].x - v[0].x, 15, 1e-4); // 5 pixels scaled by 3
  EXPECT_NEAR(v[2].y - v[1].y, 5, 1e-4);  // 10 scaled by 0.5
}

TEST_F(TextDrawing, GradientSpreadsTheCornerColoursOverTheLine) {
  Text_DrawColor(0, 0, "ab", -1, -1, {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFFFF, 1});
  std::vector<RVertex> v;
  for (const RDraw& d : log.draws) v.insert(v.end(), d.dw_vertices.begin(), d.dw_vertices.end());
  // Two glyphs of six vertices each are gathered from all draws in order.
  ASSERT_EQ(v.size(), 12u);
  // First glyph: top from red to the middle, bottom from white to the middle.
  EXPECT_EQ(v[0].colour, 0xFFFF0000u); // c1 red
  // The first glyph ends at x = 5, half of the line's 10, so its top-right mixes c1 and c2
  // equally. Colours are 0x00BBGGRR, so c1 0x0000FF is red.
  EXPECT_EQ(v[1].colour, VertexColor(MergeColor(0x0000FF, 0xFF0000, 0.5), 1));
  EXPECT_EQ(v[2].colour, VertexColor(MergeColor(0xFFFFFF, 0x00FF00, 0.5), 1));
  EXPECT_EQ(v[5].colour, 0xFFFFFFFFu);                      // c4 white
  EXPECT_EQ(v[7].colour, 0xFF0000FFu);                      // c2 blue at the right end
  EXPECT_EQ(MergeColor(0x000000, 0x0000FF, 0.5), 0x000080); // 127.5 to even
  // 0.502 × 255 is about 128.01, which still gives 0x80.
  EXPECT_EQ(MergeColor(0x000000, 0x0000FF, 0.502), 0x000080);

  // A line that does not advance still draws, with the left colours.
  log.draws.clear();
  // With every advance at zero the line has no width to spread the colours over.
  Fonts().Get(font)->s_shift.fill(0);
  Text_DrawColor(0, 0, "ab", -1, -1, {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFFFF, 1});
  ASSERT_EQ(log.draws.size(), 2u);
  // The second glyph's top-right gets c1 rather than a mix, because no width lies between the
  // ends.
  EXPECT_EQ(log.draws[1].dw_vertices[1].colour, 0xFFFF0000u);
}

TEST_F(TextDrawing, SpriteFontsDrawFramesWithTheOriginAndWithoutItInGradients) {
  const int32_t spr = Sprites().Add();
  CSprite& s = *Sprites().Get(spr);
  // Two white 4 × 6 frames serve as the glyphs for 'A' and 'B', from first code 65.
  for (int i = 0; i < 2; ++i) s.i_bitmap.push_back(TBitmap32(4, 6, 0xFFFFFFFFu));
  s.i_xorig = 1, s.i_yorig = 2;
  s.InitTexture();
  RValue index =
      CallFunction("font_add_sprite", {RValue(double(spr)), RValue(65.0), RValue(0.0), RValue(1.0)});
  Text_SetFont(int32_t(index.Real()));
  Text_Draw(10, 10, "AB", -1, -1);
  // The plain draw subtracts the origin (1, 2), and each glyph advances 5, one more than the
  // frame's width of 4.
  EXPECT_EQ(Corners(), (std::vector<std::pair<double, double>>{{9, 8}, {14, 8}}));
  log.draws.clear();
  Text_DrawColor(10, 10, "AB", -1, -1, {0, 0, 0, 0, 1});
  // The gradient draw puts the frames at the pen itself, without the origin.
  EXPECT_EQ(Corners(), (std::vector<std::pair<double, double>>{{10, 10}, {15, 10}}));
  // Once the sprite is gone the font draws nothing.
  log.draws.clear();
  Sprites().Delete(spr);
  Text_Draw(10, 10, "AB", -1, -1);
  // The font still exists, but its sprite does not, so no quads are logged.
  EXPECT_TRUE(log.draws.empty());
}

TEST_F(TextDrawing, MeasuresWithTheDefaultFont) {
  Text_SetFont(-1);
  EXPECT_EQ(CallFunction("string_width", {RValue("")}).Real(), 1);
  EXPECT_EQ(CallFunction("string_height", {RValue("")}).Real(), 1);
  // The default font measures a one-line "Hello World" as 84 wide.
  EXPECT_EQ(CallFunction("string_width", {RValue("Hello World")}).Real(), 84);
  // Only the widest line counts toward the width of text with '#'.
  EXPECT_EQ(CallFunction("string_width", {RValue("Hi#Hello")}).Real(), 38);
  // The trailing '#' adds no line, so two lines of 18 give 36.
  EXPECT_EQ(CallFunction("string_height", {RValue("Hi#Hello#")}).Real(), 36);
  EXPECT_EQ(CallFunction("string_width", {RValue(42.0)}).Real(), 1); // strings only
  EXPECT_EQ(CallFunction("string_width_ext", {RValue("Hello World"), RValue(0.0), RValue(40.0)}).Real(), 42);
  EXPECT_EQ(CallFunction("string_height_ext", {RValue("Hello World"), RValue(20.0), RValue(40.0)}).Real(),
            38);
  // Sep and width of -1 leave one unwrapped line, 18 high.
  EXPECT_EQ(CallFunction("string_height_ext", {RValue("Hello World"), RValue(-1.0), RValue(-1.0)}).Real(),
            18);
}

TEST_F(TextDrawing, RealsAreDrawnWholeOrWithTwoDecimals) {
  EXPECT_EQ(TextOfArgument(RValue(2.0)), "2");
  EXPECT_EQ(TextOfArgument(RValue(2.5)), "2.50");
  EXPECT_EQ(TextOfArgument(RValue(3.14159)), "3.14");
  EXPECT_EQ(TextOfArgument(RValue(-7.0)), "-7");
  EXPECT_EQ(TextOfArgument(RValue("x#y")), "x#y");
  CallFunction("draw_text", {RValue(0.0), RValue(0.0), RValue(2.5)});
  // "2.50" has four characters, all in the font's range, so four quads are drawn.
  EXPECT_EQ(Corners().size(), 4u);
}

class ErrorRecorder final : public CErrorSink {
public:
  // Every report text is kept in arrival order so the test can match each message.
  bool Report(const std::string& text, bool) override {
    texts.push_back(text);
    return true;
  }
  std::vector<std::string> texts;
};

bool EndsWith(const std::string& text, const std::string& end) {
  // Only the end is compared, so a report may carry any text before the message.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(TextDrawing, FontFunctionsAddReplaceAndDelete) {
  ErrorRecorder errors;
  SetErrorSink(&errors);
  const double added = CallFunction("font_add", {RValue("Courier New"), RValue(10.0), RValue(1.0),
                                                 RValue(0.0), RValue(48.0), RValue(57.0)})
                           .Real();
  // The block font holds index font, so the new font takes the next one.
  EXPECT_EQ(added, font + 1);
  const RValue i(added);
  EXPECT_EQ(CallFunction("font_exists", {i}).Real(), 1);
  EXPECT_EQ(ExpectString(CallFunction("font_get_name", {i}), "name"), "__newfont1");
  EXPECT_EQ(ExpectString(CallFunction("font_name", {i}), "name"), "__newfont1");
  EXPECT_EQ(ExpectString(CallFunction("font_get_fontname", {i}), "fontname"), "Courier New");
  EXPECT_EQ(CallFunction("font_get_size", {i}).Real(), 10);
  EXPECT_EQ(CallFunction("font_get_bold", {i}).Real(), 1);
  EXPECT_EQ(CallFunction("font_get_italic", {i}).Real(), 0);
  EXPECT_EQ(CallFunction("font_get_first", {i}).Real(), 48);
  EXPECT_EQ(CallFunction("font_get_last", {i}).Real(), 57);
  // Monospaced: every digit advances alike.
  const CFont& mono = *Fonts().Get(int32_t(added));
  // Courier New is monospaced, so digits from the range advance alike.
  EXPECT_EQ(mono.Advance('1'), mono.Advance('8'));
  EXPECT_GT(mono.Advance('1'), 0);

  EXPECT_EQ(CallFunction("font_replace", {i, RValue("Times New Roman"), RValue(20.0), RValue(0.0),
                                          RValue(1.0), RValue(65.0), RValue(90.0)})
                .Real(),
            1);
  // Replacing changes the face, size and range but keeps the given name.
  EXPECT_EQ(ExpectString(CallFunction("font_get_name", {i}), "name"), "__newfont1"); // the name stays
  EXPECT_EQ(CallFunction("font_get_first", {i}).Real(), 65);
  EXPECT_EQ(CallFunction("font_get_italic", {i}).Real(), 1);

  const RValue missing(99.0);
  EXPECT_EQ(CallFunction("font_exists", {missing}).Real(), 0);
  EXPECT_EQ(ExpectString(CallFunction("font_get_name", {missing}), "name"), "<undefined>");
  EXPECT_EQ(ExpectString(CallFunction("font_get_fontname", {missing}), "fontname"), "");
  EXPECT_EQ(CallFunction("font_get_size", {missing}).Real(), -1);
  EXPECT_EQ(CallFunction("font_get_last", {missing}).Real(), -1);
  // Queries on a missing font answer with defaults and report nothing.
  EXPECT_TRUE(errors.texts.empty());

  EXPECT_EQ(CallFunction("font_replace", {missing, RValue("Arial"), RValue(1.0), RValue(0.0), RValue(0.0),
                                          RValue(32.0), RValue(127.0)})
                .Real(),
            0);
  EXPECT_EQ(CallFunction("font_add_sprite", {RValue(5.0), RValue(32.0), RValue(1.0), RValue(0.0)}).Real(),
            -1);
  EXPECT_EQ(
      CallFunction("font_replace_sprite", {i, RValue(5.0), RValue(32.0), RValue(1.0), RValue(0.0)}).Real(),
      0);
  EXPECT_EQ(
      CallFunction("font_replace_sprite", {missing, RValue(5.0), RValue(32.0), RValue(1.0), RValue(0.0)})
          .Real(),
      0);
  EXPECT_EQ(CallFunction("font_delete", {i}).Real(), 1);
  EXPECT_EQ(CallFunction("font_delete", {i}).Real(), 0);
  EXPECT_EQ(CallFunction("font_exists", {i}).Real(), 0);
  const std::vector<std::string> expected = {
      "Trying to replace non-existing font.",
      "Trying to create font from non-existing sprite.",
      "Trying to replace font from non-existing sprite.",
      "Trying to replace non-existing font.",
      "Trying to delete non-existing font.",
  };
  // The five reports arrive in the order of the failing calls above, from replace through the
  // second delete.
  ASSERT_EQ(errors.texts.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_TRUE(EndsWith(errors.texts[k], expected[k])) << errors.texts[k];
  SetErrorSink(nullptr);

  // draw_set_font keeps only existing fonts; a deleted font falls back to the default.
  CallFunction("draw_set_font", {RValue(double(font))});
  EXPECT_EQ(TextState().ts_font, font);
  CallFunction("font_delete", {RValue(double(font))});
  // With its font deleted, drawing falls back to the default font held in TextState.
  const CFont* drawing = &DrawingFont();
  EXPECT_EQ(drawing, TextState().ts_default.get());
  CallFunction("draw_set_font", {RValue(double(font))});
  // A deleted index is refused, and the font becomes -1.
  EXPECT_EQ(TextState().ts_font, -1);
}

class TextGolden : public ::testing::Test {
protected:
  // The software renderer is pinned once per suite, before any EGL context is made.
  static void SetUpTestSuite() { PinSoftwareRenderer(); }
  void SetUp() override {
    platform.Services().sv_render = CreateEglRenderFactory();
    InstallServices(&platform.Services());
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
    // A null read means no OpenGL 3.3 core context was obtained, and every golden comparison would
    // be meaningless.
    ASSERT_NE(GR_Read_Whole(), nullptr) << "no OpenGL 3.3 core context through EGL";
    // The 160 × 96 render area, cleared to a fixed colour, is the area each golden image covers.
    GR_Set_RenderArea(160, 96);
    GR_Device()->Clear(0xFF203040u, false);
  }
  void TearDown() override {
    ResetGraphicsState();
    InstallServices(nullptr);
  }
  // Drawn text: exact away from the glyphs' edges, where filtering may differ by a level.
  static RGoldenCompare Compare() { return {.gc_tolerance = 2, .gc_edgeband = 1, .gc_differing = 0}; }

  TTestPlatform platform;
};

TEST_F(TextGolden, PlainCentredAndWrapped) {
  Draw_SetColor(0xFFFFFF);
  Text_Draw(4, 2, "Hello, World!", -1, -1);
  Draw_SetColor(0x40C0FF);
  Text_SetHAlign(1);
  // Width 100 wraps the second line's words. Centring then places each line around x = 80.
  Text_Draw(80, 24, "a centred line#wrapped words here", -1, 100);
  std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(MatchesGolden(*shot, "text_plain", Compare()));
}

TEST_F(TextGolden, TransformedAndGradient) {
  Draw_SetColor(0xFFFFFF);
  Text_DrawTransformed(8, 90, "Up", -1, -1, 2, 2, 90);
  Text_DrawTransformed(60, 4, "Wide", -1, -1, 2, 1, 0);
  // The gradient rides on a 30 degree turn, so its colours follow the turned quads.
  Text_DrawTransformedColor(70, 60, "Tilt", -1, -1, 1, 1, 30, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1});
  Text_DrawColor(40, 70, "Gradient", -1, -1, {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 0.75});
  std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(MatchesGolden(*shot, "text_transformed", Compare()));
}

} // namespace
} // namespace vl::test

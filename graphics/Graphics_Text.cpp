/*
 * Draws text in the current drawing font with the current alignment, splitting at '#' breaks and
 * wrapping words to a width. The metrics use the same split. DrawPlain and DrawTurned place each
 * line's pen. DrawGlyphs then advances the pen through the line's glyph bytes, drawing atlas
 * rectangles or sprite frames, with each glyph's corner colours taken from its place in the line
 * when a gradient is given. The font, the alignment and a fallback font live in the installed
 * game's text state.
 */
#include "graphics/Graphics_Text.h"

#include "data/Sprite_Class.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace vl {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// The pen position a real coordinate starts at: a thousandth short of an integer counts as it.
double StartOf(double v) {
  // For example, 4.9995 starts at 5, while 4.998 starts at 4.
  return v >= 0 ? std::floor(v + 0.001) : std::floor(v - 0.001);
}

// Words end after a space or a hyphen; the last one may end without.
std::vector<std::string_view> Words(std::string_view line) {
  // The separator stays on the end of its word, so "a b-c" gives "a ", "b-" and "c". An empty line
  // gives no words.
  std::vector<std::string_view> words;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ' || line[i] == '-') {
      words.push_back(line.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < line.size()) words.push_back(line.substr(start));
  return words;
}

void Wrap(std::string_view line, int32_t width, const CFont& font, std::vector<std::string>& lines) {
  const std::vector<std::string_view> words = Words(line);
  size_t i = 0;
  // Each output line takes at least one word, even one wider than width. Words are then added
  // while the total still fits. With width 50 and words 30, 20 and 10 wide, the first line holds
  // 30 + 20 and the last word starts a new line. The trailing spaces count toward the width.
  while (i < words.size()) {
    std::string out(words[i]);
    int64_t outWidth = font.TextWidth(words[i]);
    ++i;
    while (outWidth < width && i < words.size()) {
      const int32_t next = font.TextWidth(words[i]);
      if (outWidth + next > width) break;
      out += words[i++];
      outWidth += next;
    }
    lines.push_back(std::move(out));
  }
}

int32_t SepOf(int32_t sep, const CFont& font) {
  // A negative separation means one font height per line.
  return sep < 0 ? font.TextHeight() : sep;
}

uint32_t Channel(int32_t c, int shift) {
  return uint32_t(c) >> shift & 0xFF;
}

// One line's glyphs from the pen, scaled and turned; gradient when colours are given, else the
// one colour. A sprite font draws the frames (with the sprite's origin, unless in a gradient).
void DrawGlyphs(const CFont& font, double x, double y, std::string_view text, double xscale, double yscale,
                double angle, int32_t color, double alpha, const RTextColors* gradient) {
  const std::string bytes = font.GlyphBytes(text);
  const CSprite* spr = font.IsSpriteFont() ? Sprites().Get(font.s_spr) : nullptr;
  // Nothing is drawn when a sprite font's sprite is missing, or when an atlas font has no texture.
  if (font.IsSpriteFont() ? !spr : font.s_tex < 0) return;
  const double a = angle * kDegToRad, cs = std::cos(a), sn = std::sin(a);
  const double total = gradient ? double(font.BytesWidth(bytes)) : 0.0;
  double p = 0;
  for (const char ch : bytes) {
    const auto c = uint8_t(ch);
    const int32_t advance = font.Advance(c);
    if (font.Holds(c)) {
      // Each glyph sits at the pen plus its offset along the turned baseline. y falls as the angle
      // grows.
      const double gx = x + xscale * font.s_offset[c] * cs, gy = y - xscale * font.s_offset[c] * sn;
      // A sprite font's frame is the character less the font's first character.
      const int32_t tex = spr ? spr->GetTexture(c - font.s_first) : font.s_tex;
      if (gradient) {
        // A line without any advance has no width to spread the colours over.
        const double t0 = total > 0 ? p / total : 0, t1 = total > 0 ? (p + advance) / total : 0;
        const RTextColors& g = *gradient;
        const int32_t c1 = MergeColor(g.tc_c1, g.tc_c2, t0), c2 = MergeColor(g.tc_c1, g.tc_c2, t1);
        const int32_t c3 = MergeColor(g.tc_c4, g.tc_c3, t1), c4 = MergeColor(g.tc_c4, g.tc_c3, t0);
        if (spr)
          GR_Draw_General(tex, 0, 0, spr->GetWidth(), spr->GetHeight(), gx, gy, xscale, yscale, a, c1, c2, c3,
                          c4, g.tc_alpha);
        else
          GR_Draw_General(tex, font.s_x[c], font.s_y[c], font.s_w[c], font.s_h[c], gx, gy, xscale, yscale, a,
                          c1, c2, c3, c4, g.tc_alpha);
      } else if (spr) {
        GR_Draw_Transformed(tex, gx, gy, xscale, yscale, a, spr->i_xorig, spr->i_yorig, color, alpha);
      } else {
        GR_Draw_Part(tex, font.s_x[c], font.s_y[c], font.s_w[c], font.s_h[c], gx, gy, xscale, yscale, a,
                     color, alpha);
      }
    }
    // The pen moves for characters the font does not hold as well. The advance is scaled by xscale
    // only.
    x += advance * cs * xscale;
    y -= advance * sn * xscale;
    p += advance;
  }
}

void DrawPlain(double x, double y, std::string_view text, int32_t sep, int32_t w,
               const RTextColors* gradient) {
  const CFont& font = DrawingFont();
  const std::vector<std::string> lines = Text_Split(text, w, font);
  const int64_t step = SepOf(sep, font);
  double X = StartOf(x), Y = StartOf(y);
  const int64_t count = int64_t(lines.size());
  // The block moves up by half its height, or by all of it. The halving is integer division: 3
  // lines of 13 move up 19.
  if (GraphicsState().gs_text.Get().ts_valign == 1) Y -= double(count * step / 2);
  if (GraphicsState().gs_text.Get().ts_valign == 2) Y -= double(count * step);
  const RDrawState& ds = DrawState();
  for (const std::string& line : lines) {
    const int64_t width = font.TextWidth(line);
    const double dx = GraphicsState().gs_text.Get().ts_halign == 1   ? double(-(width / 2))
                      : GraphicsState().gs_text.Get().ts_halign == 2 ? -double(width)
                                                                     : 0;
    DrawGlyphs(font, X + dx, Y, line, 1, 1, 0, ds.dr_color, ds.dr_alpha, gradient);
    Y += double(step);
  }
}

void DrawTurned(double x, double y, std::string_view text, int32_t sep, int32_t w, double xscale,
                double yscale, double angle, const RTextColors* gradient) {
  const CFont& font = DrawingFont();
  const std::vector<std::string> lines = Text_Split(text, w, font);
  const double step = SepOf(sep, font);
  const double a = angle * kDegToRad, cs = std::cos(a), sn = std::sin(a);
  // Lines step along the turned downward direction, scaled by yscale.
  const double stepx = sn * yscale * step, stepy = cs * yscale * step;
  double X = StartOf(x), Y = StartOf(y);
  const double count = double(lines.size());
  if (GraphicsState().gs_text.Get().ts_valign == 1) {
    // The alignment shifts are rounded to whole pixels.
    X -= std::nearbyint(count * stepx / 2);
    Y -= std::nearbyint(count * stepy / 2);
  } else if (GraphicsState().gs_text.Get().ts_valign == 2) {
    X -= std::nearbyint(count * stepx);
    Y -= std::nearbyint(count * stepy);
  }
  const RDrawState& ds = DrawState();
  for (const std::string& line : lines) {
    const double width = font.TextWidth(line);
    const double dx = GraphicsState().gs_text.Get().ts_halign == 1   ? -std::nearbyint(xscale * width / 2)
                      : GraphicsState().gs_text.Get().ts_halign == 2 ? -std::nearbyint(xscale * width)
                                                                     : 0.0;
    // The horizontal alignment shift runs along the turned baseline.
    DrawGlyphs(font, X + dx * cs, Y - dx * sn, line, xscale, yscale, angle, ds.dr_color, ds.dr_alpha,
               gradient);
    X += stepx;
    Y += stepy;
  }
}

} // namespace

RTextState& TextState() {
  return GraphicsState().gs_text.Get();
}

void ResetTextState() {
  GraphicsState().gs_text.Get() = RTextState();
}

const CFont& DrawingFont() {
  // A font that no longer exists falls back to the default font, which is made once and kept in
  // the text state.
  if (const CFont* font = Fonts().Get(GraphicsState().gs_text.Get().ts_font)) return *font;
  if (!GraphicsState().gs_text.Get().ts_default) {
    GraphicsState().gs_text.Get().ts_default = std::make_unique<CFont>();
    GraphicsState().gs_text.Get().ts_default->CreateFont("Arial", 12, false, false, 32, 127);
  }
  return *GraphicsState().gs_text.Get().ts_default;
}

int32_t DrawingCodePage() {
  const CFont* font = Fonts().Get(GraphicsState().gs_text.Get().ts_font);
  return font ? font->CodePage() : CodePageOfCharset(1);
}

void Text_SetFont(int32_t font) {
  // An unknown font id is stored as -1, which makes DrawingFont use its fallback.
  GraphicsState().gs_text.Get().ts_font = Fonts().Exists(font) ? font : -1;
}

void Text_SetHAlign(int32_t h) {
  // Values outside 0..2 become 0.
  GraphicsState().gs_text.Get().ts_halign = h >= 0 && h <= 2 ? h : 0;
}

void Text_SetVAlign(int32_t v) {
  GraphicsState().gs_text.Get().ts_valign = v >= 0 && v <= 2 ? v : 0;
}

std::string Text_Breaks(std::string_view text) {
  std::string hashes;
  hashes.reserve(text.size());
  // The first pass turns "\#" into a literal '#' and every other '#' into CR LF.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
      hashes += '#';
      ++i;
    } else if (text[i] == '#') {
      hashes += "\r\n";
    } else {
      hashes += text[i];
    }
  }
  std::string out;
  out.reserve(hashes.size());
  // The second pass turns CR LF and a lone LF into a single CR, so that every break is one '\r'.
  // "a#b\#c" becomes "a\rb#c".
  for (size_t i = 0; i < hashes.size(); ++i) {
    if (hashes[i] != '\n')
      out += hashes[i];
    else if (i == 0 || hashes[i - 1] != '\r')
      out += '\r';
  }
  return out;
}

std::vector<std::string> Text_Split(std::string_view text, int32_t width, const CFont& font) {
  const std::string broken = Text_Breaks(text);
  std::vector<std::string> lines;
  size_t start = 0;
  // A trailing break adds no empty line, while breaks that follow each other do: "a#" gives ["a"],
  // and "a##b" gives ["a", "", "b"]. Empty text gives no lines.
  while (start < broken.size()) {
    size_t end = broken.find('\r', start);
    if (end == std::string::npos) end = broken.size();
    const std::string_view line = std::string_view(broken).substr(start, end - start);
    // A negative width turns wrapping off.
    if (width < 0 || line.empty())
      lines.emplace_back(line);
    else
      Wrap(line, width, font, lines);
    start = end + 1;
  }
  return lines;
}

int32_t Text_Width(std::string_view text, int32_t w) {
  const CFont& font = DrawingFont();
  // Empty text still measures 1.
  int32_t widest = 1;
  for (const std::string& line : Text_Split(text, w, font)) widest = std::max(widest, font.TextWidth(line));
  return widest;
}

int32_t Text_Height(std::string_view text, int32_t sep, int32_t w) {
  const CFont& font = DrawingFont();
  const size_t count = Text_Split(text, w, font).size();
  if (count == 0) return 1;
  // Font height plus one separation per further line. Three lines of a 16-high font with sep 20
  // give 56.
  const int64_t h = font.TextHeight() + int64_t(SepOf(sep, font)) * int64_t(count - 1);
  return int32_t(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
}

void Text_Draw(double x, double y, std::string_view text, int32_t sep, int32_t w) {
  DrawPlain(x, y, text, sep, w, nullptr);
}

void Text_DrawTransformed(double x, double y, std::string_view text, int32_t sep, int32_t w, double xscale,
                          double yscale, double angle) {
  DrawTurned(x, y, text, sep, w, xscale, yscale, angle, nullptr);
}

void Text_DrawColor(double x, double y, std::string_view text, int32_t sep, int32_t w,
                    const RTextColors& colors) {
  DrawPlain(x, y, text, sep, w, &colors);
}

void Text_DrawTransformedColor(double x, double y, std::string_view text, int32_t sep, int32_t w,
                               double xscale, double yscale, double angle, const RTextColors& colors) {
  DrawTurned(x, y, text, sep, w, xscale, yscale, angle, &colors);
}

void Font_DrawString(const CFont& font, double x, double y, std::string_view text, int32_t color,
                     double alpha) {
  DrawGlyphs(font, x, y, text, 1, 1, 0, color, alpha, nullptr);
}

void Font_DrawStringTransformed(const CFont& font, double x, double y, std::string_view text, double xscale,
                                double yscale, double angle, int32_t color, double alpha) {
  DrawGlyphs(font, x, y, text, xscale, yscale, angle, color, alpha, nullptr);
}

void Font_DrawStringColor(const CFont& font, double x, double y, std::string_view text,
                          const RTextColors& colors) {
  // The colour argument goes unused once a gradient is given; the alpha comes from the colours.
  DrawGlyphs(font, x, y, text, 1, 1, 0, 0, colors.tc_alpha, &colors);
}

void Font_DrawStringTransformedColor(const CFont& font, double x, double y, std::string_view text,
                                     double xscale, double yscale, double angle, const RTextColors& colors) {
  DrawGlyphs(font, x, y, text, xscale, yscale, angle, 0, colors.tc_alpha, &colors);
}

int32_t MergeColor(int32_t a, int32_t b, double t) {
  uint32_t out = 0;
  // Only the three low bytes are blended, so the top byte of the result is always 0. Mixing
  // 0x000000 and 0x0000FF at 0.5 gives 128 in the low byte, because 127.5 rounds to the even 128.
  // A t outside 0..1 goes past the ends, and each channel is then held to 0..255.
  for (int shift = 0; shift <= 16; shift += 8) {
    const double v = std::nearbyint((1 - t) * Channel(a, shift) + t * Channel(b, shift));
    out |= uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
  }
  return int32_t(out);
}

} // namespace vl

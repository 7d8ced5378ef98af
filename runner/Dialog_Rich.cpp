/*
 * Lays out rich text once, in the constructor, into lines of positioned pieces, and then draws any
 * band of those lines. The constructor splits each run into tokens and places them left to right.
 * It closes a line on a line break, on a word that would overflow the width, and at each
 * paragraph's end. EndLine shifts the line for right or centred alignment and stacks it under the
 * previous lines. Fonts are made on demand and cached by name, size and style. Pieces point into
 * that cache, so the cache must live as long as the lines.
 */
#include "runner/Dialog_Rich.h"

#include "data/Font_Class.h"
#include "graphics/Graphics_Text.h"
#include "runner/Dialog_Paint.h"

#include <algorithm>

namespace vl {

namespace {

constexpr int32_t kTabStop = 48;

// A run's text in pieces: words with the spaces after them, tabs and line breaks on their own.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string word;
  for (const char c : text) {
    if (c == '\n' || c == '\t') {
      if (!word.empty()) tokens.push_back(std::move(word)), word.clear();
      tokens.emplace_back(1, c);
      continue;
    }
    // A word closes when a non-space follows its trailing spaces. "ab  cd\tx" gives "ab  ", "cd",
    // "\t", "x". Leading spaces of a run form a token of their own.
    if (c != ' ' && !word.empty() && word.back() == ' ') tokens.push_back(std::move(word)), word.clear();
    word += c;
  }
  if (!word.empty()) tokens.push_back(std::move(word));
  return tokens;
}

// Widths are measured without trailing spaces, so a word's spaces never force a wrap or count in
// alignment.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

} // namespace

CRichLayout::CRichLayout(const RRichText& text, int32_t width, int32_t colour)
    : lo_width(std::max(width, 1)) {
  for (const RRichParagraph& paragraph : text.rt_paragraphs) {
    RLine line;
    int32_t x = 0;
    // An empty paragraph is as tall as its font.
    const RRichRun plain;
    // An empty paragraph measures with a default run's font. Otherwise the first run's font sets
    // the least line height.
    int32_t minimum = Font(text, paragraph.rp_runs.empty() ? plain : paragraph.rp_runs.front()).TextHeight();
    for (const RRichRun& run : paragraph.rp_runs) {
      const CFont& font = Font(text, run);
      // A negative run colour means the automatic colour passed in.
      const int32_t shade = run.rr_color < 0 ? colour : run.rr_color;
      for (const std::string& token : Tokens(run.rr_text)) {
        if (token == "\n") {
          EndLine(line, paragraph.rp_align, minimum);
          x = 0;
          continue;
        }
        if (token == "\t") {
          // Tabs advance to the next multiple of 48: x 0 goes to 48, x 48 goes to 96, and x 50
          // goes to 96.
          x = (x / kTabStop + 1) * kTabStop;
          continue;
        }
        // The x > 0 test lets a word wider than the whole width sit alone on its line instead of
        // wrapping forever.
        if (x > 0 && x + font.TextWidth(Trimmed(token)) > lo_width) {
          EndLine(line, paragraph.rp_align, minimum);
          x = 0;
        }
        line.ln_pieces.push_back({&font, token, x, shade, run.rr_underline});
        line.ln_height = std::max(line.ln_height, font.TextHeight());
        x += font.TextWidth(token);
      }
      // The latest run's font height becomes the minimum, so an empty line after a trailing break
      // keeps that height.
      minimum = font.TextHeight();
    }
    EndLine(line, paragraph.rp_align, minimum);
  }
}

CRichLayout::~CRichLayout() = default;

const CFont& CRichLayout::Font(const RRichText& text, const RRichRun& run) {
  const std::string name = run.rr_font >= 0 && run.rr_font < int32_t(text.rt_fonts.size())
                               ? text.rt_fonts[size_t(run.rr_font)].rf_name
                               : "Arial";
  // Half-points round up to points: 21 gives 11, and 0 gives 1.
  const int32_t points = std::max((run.rr_halfpoints + 1) / 2, 1);
  // std::map nodes never move, so the font pointers already held by pieces stay valid as more
  // fonts are added.
  auto& font = lo_fonts[{name, points, run.rr_bold, run.rr_italic}];
  if (!font) font = Dialog_Font({name, points, 0, int32_t(run.rr_bold) | int32_t(run.rr_italic) << 1, 1});
  return *font;
}

void CRichLayout::EndLine(RLine& line, ERichAlign align, int32_t minimum) {
  // Left and Justify lines keep their pieces where they were placed.
  if (!line.ln_pieces.empty() && align != ERichAlign::Left && align != ERichAlign::Justify) {
    const RPiece& last = line.ln_pieces.back();
    const int32_t used = last.pc_x + last.pc_font->TextWidth(Trimmed(last.pc_text));
    // With width 200 and 150 used, right alignment shifts by 50 and centring by 25. An overlong
    // line is never shifted left.
    const int32_t shift = align == ERichAlign::Right ? lo_width - used : (lo_width - used) / 2;
    for (RPiece& piece : line.ln_pieces) piece.pc_x += std::max(shift, 0);
  }
  line.ln_height = std::max(line.ln_height, minimum);
  // Lines stack: each starts at the total height so far.
  line.ln_y = lo_height;
  lo_height += line.ln_height;
  lo_lines.push_back(std::move(line));
  line = RLine{};
}

void CRichLayout::Draw(int32_t x, int32_t y, int32_t top, int32_t height, double alpha) const {
  for (const RLine& line : lo_lines) {
    if (line.ln_y < top) continue;
    // Lines are in y order, so the first line that crosses the band's bottom ends the drawing.
    // Lines that start above top are skipped.
    if (line.ln_y + line.ln_height > top + height) break;
    const int32_t ly = y + line.ln_y - top;
    for (const RPiece& piece : line.ln_pieces) {
      // Pieces of one line share its bottom.
      const int32_t py = ly + line.ln_height - piece.pc_font->TextHeight();
      Font_DrawString(*piece.pc_font, x + piece.pc_x, py, piece.pc_text, piece.pc_colour, alpha);
      if (piece.pc_underline)
        Dialog_Fill({x + piece.pc_x, py + piece.pc_font->TextHeight() - 2,
                     std::max(piece.pc_font->TextWidth(Trimmed(piece.pc_text)), 1), 1},
                    piece.pc_colour, alpha);
    }
  }
}

} // namespace vl

#pragma once
// Rich text laid out for the runner's windows (the game information, text splashes): each
// paragraph's runs in their fonts, sizes, styles and colours, wrapped at words to a width and
// aligned; drawn from any line down, as a scrolled view shows it.

#include "data/Rich_Text.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vl {

class CFont;

class CRichLayout {
public:
  // colour (0xBBGGRR) stands for the automatic colour.
  CRichLayout(const RRichText& text, int32_t width, int32_t colour);
  ~CRichLayout();
  CRichLayout(const CRichLayout&) = delete;
  CRichLayout& operator=(const CRichLayout&) = delete;

  int32_t Height() const { return lo_height; }
  // Draws, with their top-left at (x, y), the lines that lie wholly in the band of the text from top
  // down height pixels.
  void Draw(int32_t x, int32_t y, int32_t top, int32_t height, double alpha) const;

private:
  struct RPiece {
    const CFont* pc_font = nullptr;
    std::string pc_text;
    int32_t pc_x = 0;
    int32_t pc_colour = 0;
    bool pc_underline = false;
  };
  struct RLine {
    int32_t ln_y = 0, ln_height = 0;
    std::vector<RPiece> ln_pieces;
  };

  const CFont& Font(const RRichText& text, const RRichRun& run);
  void EndLine(RLine& line, ERichAlign align, int32_t minimum);

  int32_t lo_width;
  std::map<std::tuple<std::string, int32_t, bool, bool>, std::unique_ptr<CFont>> lo_fonts;
  std::vector<RLine> lo_lines;
  int32_t lo_height = 0;
};

} // namespace vl

#pragma once
// Rich text (RTF) as games carry it in their game information and text splashes, read into
// paragraphs of runs with the subset of formatting games use: fonts and sizes, bold, italic and
// underline, colours, paragraph alignment, line breaks, "\'xx" characters in the code page the text
// declares (\ansicpgN, or the font's \fcharsetN) and "\uN" characters. Unknown control words and
// ignorable groups are skipped. Text that is not RTF reads as plain lines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct RRichFont {
  std::string rf_name;
  int32_t rf_codepage = 0; // 0: the document's
};

struct RRichRun {
  std::string rr_text;  // UTF-8; "\n" for a line break inside the paragraph, "\t" for a tab
  int32_t rr_font = -1; // index into rt_fonts, -1 for none
  int32_t rr_halfpoints = 24;
  bool rr_bold = false, rr_italic = false, rr_underline = false;
  int32_t rr_color = -1; // 0xBBGGRR, -1 for the automatic colour
};

enum class ERichAlign { Left, Centre, Right, Justify };

struct RRichParagraph {
  ERichAlign rp_align = ERichAlign::Left;
  std::vector<RRichRun> rp_runs;
};

struct RRichText {
  std::vector<RRichFont> rt_fonts;
  std::vector<RRichParagraph> rt_paragraphs;
};

RRichText ReadRichText(std::string_view bytes);
// The text without its formatting: paragraphs end with "\n".
std::string PlainText(const RRichText& text);

} // namespace vl

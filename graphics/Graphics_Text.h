#pragma once
// Text drawing: the current font and alignment, how a text becomes lines ("#" breaks, "\#",
// carriage returns and line feeds, word wrapping), the measures, the placement of the lines and
// the glyph-by-glyph drawing of a font, plain, transformed and with a four-corner gradient.
// Colour and alpha are the shared drawing state's; angles here are degrees.

#include "data/Font_Class.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct RTextState {
  int32_t ts_font = -1;              // a font table index; -1 or an index without a font: the default font
  int32_t ts_halign = 0;             // fa_left, fa_center, fa_right
  int32_t ts_valign = 0;             // fa_top, fa_middle, fa_bottom
  std::unique_ptr<CFont> ts_default; // made on first use
};
RTextState& TextState();
// Forgets the state and frees the default font (before the device goes).
void ResetTextState();

// The font text is drawn and measured with: the current one, else the default Arial 12.
const CFont& DrawingFont();
// The code page of the drawing font's text (the system's for a sprite font).
int32_t DrawingCodePage();

void Text_SetFont(int32_t font);
// Values other than 0, 1 and 2 become 0.
void Text_SetHAlign(int32_t h);
void Text_SetVAlign(int32_t v);

// "#" as a line break unless escaped as "\#"; carriage return with line feed, a lone line feed and a
// lone carriage return are one break each. Every break comes out as one carriage return.
std::string Text_Breaks(std::string_view text);
// The lines of a text, wrapped to width with the font's advances when width >= 0.
std::vector<std::string> Text_Split(std::string_view text, int32_t width, const CFont& font);

// The measures with the drawing font; w < 0 does not wrap, sep < 0 is the font height.
int32_t Text_Width(std::string_view text, int32_t w = -1);
int32_t Text_Height(std::string_view text, int32_t sep = -1, int32_t w = -1);

// The four corner colours of a gradient: top-left, top-right, bottom-right, bottom-left.
struct RTextColors {
  int32_t tc_c1 = 0, tc_c2 = 0, tc_c3 = 0, tc_c4 = 0;
  double tc_alpha = 1;
};

// The draw_text family with the drawing font and alignment.
void Text_Draw(double x, double y, std::string_view text, int32_t sep, int32_t w);
void Text_DrawTransformed(double x, double y, std::string_view text, int32_t sep, int32_t w, double xscale,
                          double yscale, double angle);
void Text_DrawColor(double x, double y, std::string_view text, int32_t sep, int32_t w,
                    const RTextColors& colors);
void Text_DrawTransformedColor(double x, double y, std::string_view text, int32_t sep, int32_t w,
                               double xscale, double yscale, double angle, const RTextColors& colors);

// One line of a font from the pen position (x, y).
void Font_DrawString(const CFont& font, double x, double y, std::string_view text, int32_t color,
                     double alpha);
void Font_DrawStringTransformed(const CFont& font, double x, double y, std::string_view text, double xscale,
                                double yscale, double angle, int32_t color, double alpha);
void Font_DrawStringColor(const CFont& font, double x, double y, std::string_view text,
                          const RTextColors& colors);
void Font_DrawStringTransformedColor(const CFont& font, double x, double y, std::string_view text,
                                     double xscale, double yscale, double angle, const RTextColors& colors);

// merge(a, b, t): each channel of two game colours mixed as round((1 - t) × a + t × b).
int32_t MergeColor(int32_t a, int32_t b, double t);

} // namespace vl

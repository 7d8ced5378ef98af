/*
 * Lays one UTF-8 line out along a pen: each glyph is placed at the pen, which then moves by the
 * glyph's advance. Glyph coverage is then blended into a bitmap filled with the colour at zero
 * alpha.
 */
#include "platform/Platform_Font.h"

#include "platform/Platform_Text.h"

#include <algorithm>
#include <utility>

namespace vl {

RTextImage RenderTextLine(TFontFace& face, std::string_view utf8, uint32_t rgb) {
  RTextImage image;
  const RFontMetrics metrics = face.Metrics();
  if (utf8.empty() || metrics.fm_height <= 0) return image;
  std::vector<std::pair<RGlyph, int32_t>> glyphs; // each glyph with its pen position
  int32_t pen = 0;
  for (size_t i = 0; i < utf8.size();) {
    RGlyph g;
    // Characters the face has no glyph for take no room.
    if (!face.Glyph(NextCodePoint(utf8, i), g)) continue;
    const int32_t advance = g.gl_advance;
    glyphs.emplace_back(std::move(g), pen);
    pen += advance;
  }
  if (pen <= 0) return image;
  image.ti_w = pen, image.ti_h = metrics.fm_height;
  image.ti_pixels.assign(size_t(image.ti_w) * size_t(image.ti_h), rgb & 0xFFFFFFu);
  for (const auto& [g, at] : glyphs) {
    for (int32_t y = 0; y < g.gl_height; ++y) {
      // Rows are measured from the top with the baseline at the ascent: ascent 10 and a glyph top
      // of 7 put the glyph's first row at row 3.
      const int32_t row = metrics.fm_ascent - g.gl_top + y;
      if (row < 0 || row >= image.ti_h) continue;
      for (int32_t x = 0; x < g.gl_width; ++x) {
        const int32_t col = at + g.gl_left + x;
        if (col < 0 || col >= image.ti_w) continue;
        uint32_t& px = image.ti_pixels[size_t(row) * size_t(image.ti_w) + size_t(col)];
        const uint32_t alpha =
            std::min<uint32_t>(255, (px >> 24) + g.gl_pixels[size_t(y * g.gl_width + x)] * 255u / 64u);
        px = alpha << 24 | (rgb & 0xFFFFFFu);
      }
    }
  }
  return image;
}

} // namespace vl

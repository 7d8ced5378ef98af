// Fuzzes the reader of font records. A record that loads is measured and its glyph rectangles are
// checked against the atlas, as drawing reads them.
#include "data/Font_Class.h"
#include "data/Support_Stream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vl;
  CStream s(data, size);
  CFont font;
  bool loaded = false;
  try {
    loaded = font.LoadFromStream(s);
  } catch (const EStreamError&) {
    // Damaged records fail their section.
  }
  if (!loaded) return 0;
  if (font.s_first < 0 || font.s_first > 255 || font.s_last < 0 || font.s_last > 255) std::abort();
  if (font.s_bytes.size() != size_t(font.s_bw) * size_t(font.s_bh)) std::abort();
  for (int32_t c = 0; c < 256; ++c) {
    if (font.s_x[c] < 0 || font.s_y[c] < 0 || font.s_w[c] < 0 || font.s_h[c] < 0) std::abort();
    if (font.s_x[c] + font.s_w[c] > font.s_bw || font.s_y[c] + font.s_h[c] > font.s_bh) std::abort();
  }
  const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
  font.TextWidth(text);
  font.BytesWidth(text);
  return 0;
}

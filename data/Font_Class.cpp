/*
 * Builds the glyph tables of a font, indexed by byte code 0 to 255, together with an 8-bit
 * coverage atlas of s_bw × s_bh. The glyphs come either from a system font face rasterised by
 * CreateFont or from a sprite's frames. For the rasterised glyphs, Layout packs the boxes into
 * rows and ChooseAtlasSize shrinks the atlas while they still fit. InitTexture then turns the
 * atlas into a white texture whose alpha is the coverage. Text is measured by converting UTF-8
 * into the font's code page and summing each byte's advance.
 */
#include "data/Font_Class.h"

#include "data/Sprite_Class.h"
#include "data/Support_Stream.h"
#include "image/Graphics_Texture.h"
#include "platform/Platform.h"
#include "platform/Platform_CodePage.h"

#include <algorithm>
#include <climits>

namespace vl {

namespace {

// The same gap is used between boxes in a row and between rows.
constexpr int32_t kSpacing = 2;

// The code point of one glyph code in the code page; 0 for a byte that is no character alone.
uint32_t CodePointOf(uint8_t code, int32_t codepage) {
  const std::string utf8 =
      CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(&code), 1), codepage);
  const auto b = [&](size_t i) { return uint32_t(uint8_t(utf8[i])); };
  // The single byte's UTF-8 is decoded by hand for one to three bytes. For example, 0xE9 in code
  // page 1252 becomes C3 A9, and (0x03 << 6) | 0x29 gives 0xE9.
  switch (utf8.size()) {
  case 1: return b(0);
  case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  default: return 0;
  }
}

// Places the boxes that fit; the others keep x = -1. Returns the height used and whether every
// box found a place in a row.
int32_t Layout(std::vector<RGlyphBox>& boxes, int32_t width, bool& allPlaced) {
  allPlaced = true;
  int32_t x = 0, top = 0, rowh = 0;
  for (RGlyphBox& b : boxes) {
    // A box that reaches the width even at the start of a row would only open empty rows.
    if (b.gb_w >= width) {
      b.gb_x = -1, allPlaced = false;
      continue;
    }
    // The test uses >=, so a box never reaches the right edge. For example, at width 64, a box of
    // 24 starting at x = 40 moves to the next row.
    if (x + b.gb_w >= width) {
      x = 0;
      top += rowh + kSpacing;
      rowh = 0;
    }
    b.gb_x = x, b.gb_y = top;
    x += b.gb_w + kSpacing;
    rowh = std::max(rowh, b.gb_h);
  }
  // The height is the last row's top plus its tallest box; an empty list gives 0.
  return top + rowh;
}

// The boxes are taken by value, so trial layouts leave the caller's positions alone.
bool Fits(std::vector<RGlyphBox> boxes, int32_t width, int32_t height) {
  bool all = false;
  return Layout(boxes, width, all) <= height && all;
}

} // namespace

// Charsets not listed here, including the 1 that Clear sets, map to 1252.
int32_t CodePageOfCharset(int32_t charset) {
  switch (charset) {
  case 0: return 1252;
  case 128: return 932;
  case 129: return 949;
  case 130: return 1361;
  case 134: return 936;
  case 136: return 950;
  case 161: return 1253;
  case 162: return 1254;
  case 163: return 1258;
  case 177: return 1255;
  case 178: return 1256;
  case 186: return 1257;
  case 204: return 1251;
  case 222: return 874;
  case 238: return 1250;
  default: return 1252; // the system's ANSI code page
  }
}

int32_t LayoutGlyphRows(std::vector<RGlyphBox>& boxes, int32_t width) {
  bool all = false;
  const int32_t height = Layout(boxes, width, all);
  return all ? height : -1;
}

// Starting from the largest square, the height and the width are halved in turn until the first
// size that fails. When even the largest size fails, it is kept, and the final Layout leaves boxes
// unplaced or in rows below the bottom. That final Layout writes the chosen positions into boxes,
// because Fits only works on copies.
void ChooseAtlasSize(std::vector<RGlyphBox>& boxes, int32_t& width, int32_t& height) {
  width = height = CFont::kMaxAtlas;
  if (Fits(boxes, width, height)) {
    // Halving stops at 1 × 1: without any area every size holds the boxes.
    for (bool halveHeight = true;; halveHeight = !halveHeight) {
      const int32_t w = halveHeight ? width : width / 2, h = halveHeight ? height / 2 : height;
      if (w < 1 || h < 1 || !Fits(boxes, w, h)) break;
      width = w, height = h;
    }
  }
  bool all = false;
  Layout(boxes, width, all);
}

void CFont::Clear() {
  FreeTexture();
  s_name.clear();
  s_size = 12;
  s_bold = s_italic = false;
  s_charset = 1;
  s_AntiAlias = 3;
  s_first = 32, s_last = 128;
  s_spr = -1;
  s_x.fill(0), s_y.fill(0), s_w.fill(0), s_h.fill(0), s_shift.fill(0), s_offset.fill(0);
  s_bw = s_bh = 0;
  s_bytes.clear();
  s_FontHeight = 0;
}

void CFont::Assign(const CFont& obj) {
  if (&obj == this) return;
  FreeTexture();
  s_name = obj.s_name;
  s_size = obj.s_size;
  s_bold = obj.s_bold, s_italic = obj.s_italic;
  s_charset = obj.s_charset;
  s_AntiAlias = obj.s_AntiAlias;
  s_first = obj.s_first, s_last = obj.s_last;
  s_spr = obj.s_spr;
  s_x = obj.s_x, s_y = obj.s_y, s_w = obj.s_w, s_h = obj.s_h, s_shift = obj.s_shift, s_offset = obj.s_offset;
  s_bw = obj.s_bw, s_bh = obj.s_bh;
  s_bytes = obj.s_bytes;
  s_FontHeight = obj.s_FontHeight;
  InitTexture();
}

// The third integer packs three fields. Its low 16 bits are s_first, bits 16 to 23 are the charset
// (0 becomes 1), and the top byte is the anti-aliasing level plus one (0 becomes 3). For example,
// 0x02CC0020 gives first 32, charset 204 and anti-aliasing 1. No texture is made here.
bool CFont::LoadFromStream(CStream& s) {
  if (s.ReadInteger() != kVersion) return false;
  Clear();
  s_name = s.ReadString();
  s_size = s.ReadInteger();
  s_bold = s.ReadBoolean();
  s_italic = s.ReadBoolean();
  const auto p = uint32_t(s.ReadInteger());
  s_first = int32_t(p & 0xFFFF);
  s_charset = (p >> 16 & 0xFF) != 0 ? int32_t(p >> 16 & 0xFF) : 1;
  s_AntiAlias = p >= 0x1000000u ? int32_t(p >> 24) - 1 : 3;
  s_last = s.ReadInteger();
  for (int32_t c = 0; c < 256; ++c) {
    s_x[c] = s.ReadInteger(), s_y[c] = s.ReadInteger();
    s_w[c] = s.ReadInteger(), s_h[c] = s.ReadInteger();
    s_shift[c] = s.ReadInteger(), s_offset[c] = s.ReadInteger();
  }
  s_bw = s.ReadInteger();
  s_bh = s.ReadInteger();
  std::unique_ptr<CStream> block = s.ReadStream();
  // The atlas must hold exactly s_bw × s_bh bytes. On a mismatch, the font is left cleared apart
  // from the fields already read.
  if (s_bw < 0 || s_bh < 0 || int64_t(s_bw) * s_bh != int64_t(block->Size())) return false;
  s_bytes = std::move(block->Bytes());
  // The ranges index the glyph tables and the rectangles the atlas.
  s_first = std::clamp(s_first, 0, 255);
  s_last = std::clamp(s_last, 0, 255);
  for (int32_t c = 0; c < 256; ++c) {
    // The width is clamped after x, so that x + w never passes the atlas. For example, with s_bw
    // 64, x 60 and w 10, w becomes 4.
    s_x[c] = std::clamp(s_x[c], 0, s_bw), s_y[c] = std::clamp(s_y[c], 0, s_bh);
    s_w[c] = std::clamp(s_w[c], 0, s_bw - s_x[c]), s_h[c] = std::clamp(s_h[c], 0, s_bh - s_y[c]);
  }
  ComputeHeight();
  return true;
}

void CFont::SaveToStream(CStream& s) const {
  s.WriteInteger(kVersion);
  s.WriteString(s_name);
  s.WriteInteger(s_size);
  s.WriteBoolean(s_bold);
  s.WriteBoolean(s_italic);
  s.WriteInteger(int32_t(uint32_t(s_first & 0xFFFF) | uint32_t(s_charset & 0xFF) << 16 |
                         uint32_t(s_AntiAlias + 1) << 24));
  s.WriteInteger(s_last);
  for (int32_t c = 0; c < 256; ++c)
    for (int32_t v : {s_x[c], s_y[c], s_w[c], s_h[c], s_shift[c], s_offset[c]}) s.WriteInteger(v);
  s.WriteInteger(s_bw);
  s.WriteInteger(s_bh);
  CStream block(s_bytes);
  s.WriteStream(block);
}

void CFont::ComputeHeight() {
  // The tables always have 256 entries, so max_element never meets an empty range.
  s_FontHeight = *std::max_element(s_h.begin(), s_h.end());
}

void CFont::CreateFont(const std::string& name, int32_t size, bool bold, bool italic, int32_t first,
                       int32_t last, int32_t charset) {
  Clear();
  s_charset = charset;
  s_name = name;
  s_size = size;
  s_bold = bold, s_italic = italic;
  // first is only raised to 0 and last only lowered to 255; when first > last, no glyph is made.
  s_first = std::max(first, 0), s_last = std::min(last, 255);
  const std::unique_ptr<TFontFace> face = Services().sv_fonts->OpenFont({name, size, bold, italic});
  const RFontMetrics metrics = face->Metrics();
  std::vector<RGlyph> glyphs(256);
  std::vector<int32_t> boxTop(256, 0); // the black box's top below the line's top
  int32_t spaceAdvance = 0;
  for (int32_t c = s_first; c <= s_last; ++c) {
    RGlyph& g = glyphs[size_t(c)];
    const uint32_t cp = CodePointOf(uint8_t(c), CodePage());
    const bool drawn = cp != 0 && face->Glyph(cp, g);
    if (c == 32) {
      spaceAdvance = g.gl_advance != 0                           ? g.gl_advance
                     : metrics.fm_avgwidth < metrics.fm_maxwidth ? metrics.fm_avgwidth
                                                                 : metrics.fm_maxwidth;
    }
    // A glyph that is not drawn keeps the zero size that Clear gave it, so it gets no box.
    if (!drawn || g.gl_width <= 0 || g.gl_height <= 0) {
      g.gl_pixels.reset();
      continue;
    }
    s_w[c] = g.gl_width;
    // Each cell runs from the line's top to the glyph's bottom. With an ascent of 10, a glyph top
    // of 8 and a height of 8, s_h is 10 and the black box starts at row 2. The shift adds back a
    // negative left bearing: an advance of 7 with a left of -1 gives 8.
    s_h[c] = std::max(metrics.fm_ascent + g.gl_height - g.gl_top, 0);
    s_offset[c] = g.gl_left;
    s_shift[c] = g.gl_advance - std::min(g.gl_left, 0);
    boxTop[size_t(c)] = metrics.fm_ascent - g.gl_top;
  }
  // The space gets a cell from the line height and its advance even without pixels, so it takes
  // room in the atlas and always has an advance.
  if (s_first <= 32 && 32 <= s_last) {
    if (s_h[32] == 0) s_h[32] = metrics.fm_height;
    if (s_w[32] == 0) s_w[32] = s_shift[32] = spaceAdvance;
  }

  std::vector<RGlyphBox> boxes;
  for (int32_t c = s_first; c <= s_last; ++c)
    if (s_w[c] > 0 && s_h[c] > 0) boxes.push_back({c, s_w[c], s_h[c]});
  // The boxes are sorted largest area first; the stable sort keeps code order among equal areas.
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const RGlyphBox& a, const RGlyphBox& b) { return a.gb_w * a.gb_h > b.gb_w * b.gb_h; });
  ChooseAtlasSize(boxes, s_bw, s_bh);
  s_bytes.assign(size_t(s_bw) * size_t(s_bh), 0);
  for (const RGlyphBox& b : boxes) {
    const int32_t c = b.gb_code;
    // A glyph left at x = -1, or placed in a row past the chosen height, is dropped from the
    // atlas.
    if (b.gb_x < 0 || b.gb_y + b.gb_h > s_bh) {
      // Beyond the largest atlas: the glyph keeps its advance and draws nothing.
      s_w[c] = s_h[c] = 0;
      continue;
    }
    s_x[c] = b.gb_x, s_y[c] = b.gb_y;
    const RGlyph& g = glyphs[size_t(c)];
    if (c == 32 || !g.gl_pixels) continue;
    // The black box, cut to the glyph's own rectangle so that no neighbour is overwritten.
    for (int32_t y = 0; y < g.gl_height; ++y) {
      const int32_t row = boxTop[size_t(c)] + y;
      if (row < 0 || row >= s_h[c]) continue;
      uint8_t* dst = s_bytes.data() + size_t(s_y[c] + row) * size_t(s_bw) + size_t(s_x[c]);
      const uint8_t* src = g.gl_pixels.get() + size_t(y) * size_t(g.gl_width);
      for (int32_t x = 0; x < std::min(g.gl_width, s_w[c]); ++x)
        dst[x] = src[x] < 64 ? uint8_t(src[x] * 4) : 255;
    }
  }
  ComputeHeight();
  InitTexture();
}

// A missing sprite returns false before Clear, leaving the font unchanged. Each code takes the
// frame at c - s_first. For example, first 32 with 100 frames gives last 131, and a sprite with no
// frames gives an empty range. No atlas or texture is made.
bool CFont::CreateFromSprite(int32_t ind, int32_t first, bool prop, int32_t sep) {
  const CSprite* spr = Sprites().Get(ind);
  if (!spr) return false;
  Clear();
  s_spr = ind;
  s_first = std::clamp(first, 0, 255);
  s_last = int32_t(std::min<int64_t>(int64_t(s_first) + spr->Count() - 1, 255));
  const int32_t w = spr->GetWidth(), h = spr->GetHeight();
  for (int32_t c = s_first; c <= s_last; ++c) {
    RBox r{0, 0, w, h};
    if (prop) {
      const RBox box = spr->i_bitmap[size_t(c - s_first)].BoundingBox(0);
      // A frame without a visible pixel keeps the whole width, so that a blank advances.
      if (box.left <= box.right) r = box;
    }
    s_w[c] = w;
    s_h[c] = h;
    // The shift is the visible width plus sep, clamped because sep may be any value. offset =
    // -left moves a trimmed frame left onto the pen position.
    s_shift[c] = int32_t(std::clamp<int64_t>(int64_t(r.right) + sep - r.left, INT32_MIN, INT32_MAX));
    s_offset[c] = -r.left;
  }
  s_charset = 1;
  s_AntiAlias = 0;
  s_FontHeight = h;
  return true;
}

void CFont::InitTexture() {
  FreeTexture();
  // Sprite fonts, unnamed fonts and empty atlases get no texture, and s_tex stays -1.
  if (IsSpriteFont() || s_name.empty() || s_bw <= 0 || s_bh <= 0) return;
  TBitmap32 atlas(s_bw, s_bh);
  for (int32_t y = 0; y < s_bh; ++y) {
    uint32_t* row = atlas.Row(y);
    const uint8_t* alpha = s_bytes.data() + size_t(y) * size_t(s_bw);
    for (int32_t x = 0; x < s_bw; ++x) row[x] = uint32_t(alpha[x]) << 24 | 0xFFFFFFu;
  }
  CTexturePool& pool = TexturePool();
  s_tex = pool.CreateTexture(s_bw, s_bh);
  if (s_tex >= 0 && !pool.FillTexture(s_tex, atlas)) pool.FreeTexture(s_tex), s_tex = -1;
  if (s_tex >= 0) pool.PreloadTexture(s_tex);
}

void CFont::FreeTexture() {
  if (s_tex >= 0) TexturePool().FreeTexture(s_tex);
  s_tex = -1;
}

std::string CFont::GlyphBytes(std::string_view text) const {
  return Utf8ToCodePage(text, CodePage());
}

int32_t CFont::Advance(uint8_t c) const {
  if (Holds(c)) return s_shift[c];
  // Codes outside the font advance like the space when the font holds one, and otherwise like the
  // first glyph.
  return Holds(32) ? s_shift[32] : s_shift[size_t(s_first)];
}

int32_t CFont::BytesWidth(std::string_view bytes) const {
  // Stored advances may be anything; the sum stays a number.
  int64_t w = 0;
  for (const char c : bytes) w += Advance(uint8_t(c));
  return int32_t(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
}

} // namespace vl

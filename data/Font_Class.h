#pragma once
// CFont: up to 256 glyphs addressed by one byte each, with their metrics and one alpha-only atlas
// that becomes a texture; or the frames of a sprite, one per character. And the font table.

#include "data/Image_Table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

class CStream;

// The code page a character set converts text through; 1 and unknown sets give the system's ANSI
// code page (1252 here).
int32_t CodePageOfCharset(int32_t charset);

// One glyph to place in the atlas.
struct RGlyphBox {
  int32_t gb_code = 0;
  int32_t gb_w = 0, gb_h = 0;
  int32_t gb_x = 0, gb_y = 0; // set by the layout
};

// Lays the boxes out in rows of the given width with 2 pixels between them. Returns the height
// the rows take, or -1 when a box is too wide for any row.
int32_t LayoutGlyphRows(std::vector<RGlyphBox>& boxes, int32_t width);
// The atlas size for the boxes: the smallest of the halvings from 2048 × 2048 (height first, then
// width, in turn) that still holds every box; 1 × 1 at the least; 2048 × 2048 when even that does
// not hold them. The boxes keep the layout of the size chosen.
void ChooseAtlasSize(std::vector<RGlyphBox>& boxes, int32_t& width, int32_t& height);

class CFont {
public:
  static constexpr int32_t kVersion = 800;
  static constexpr int32_t kMaxAtlas = 2048;

  CFont() { Clear(); }
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  ~CFont() { FreeTexture(); }

  // Name empty, size 12, plain, first 32, last 128, no sprite, charset 1, anti-alias 3, no atlas.
  void Clear();
  // Every field and the atlas, then a texture of its own.
  void Assign(const CFont& obj);

  // The game-data record; false on a wrong version or an atlas whose bytes do not match its size.
  // Ranges and glyph rectangles are cut to what the tables and the atlas hold.
  bool LoadFromStream(CStream& s);
  void SaveToStream(CStream& s) const;

  // Rasterizes an installed face into the atlas and makes the texture. The character set picks the
  // code page whose characters the codes hold.
  void CreateFont(const std::string& name, int32_t size, bool bold, bool italic, int32_t first, int32_t last,
                  int32_t charset = 1);
  // A font of the sprite's frames from first on; false when the sprite does not exist.
  bool CreateFromSprite(int32_t ind, int32_t first, bool prop, int32_t sep);

  void InitTexture();
  void FreeTexture();

  bool IsSpriteFont() const { return s_spr >= 0; }
  int32_t CodePage() const { return CodePageOfCharset(s_charset); }
  // UTF-8 text as glyph codes, one byte each.
  std::string GlyphBytes(std::string_view text) const;
  bool Holds(uint8_t c) const { return c >= s_first && c <= s_last; }
  // The advance of a code: its own in the range, else the space's, else the first code's.
  int32_t Advance(uint8_t c) const;
  // The sum of the advances of glyph codes.
  int32_t BytesWidth(std::string_view bytes) const;
  int32_t TextWidth(std::string_view text) const { return BytesWidth(GlyphBytes(text)); }
  int32_t TextHeight() const { return s_FontHeight; }

  std::string s_name;
  int32_t s_size = 12;
  bool s_bold = false, s_italic = false;
  int32_t s_charset = 1;
  int32_t s_AntiAlias = 3;
  int32_t s_first = 32, s_last = 128;
  int32_t s_spr = -1;
  std::array<int32_t, 256> s_x{}, s_y{}, s_w{}, s_h{}, s_shift{}, s_offset{};
  int32_t s_bw = 0, s_bh = 0;
  std::vector<uint8_t> s_bytes;
  int32_t s_tex = -1;
  int32_t s_FontHeight = 0;

private:
  void ComputeHeight();
};

class CFontTable : public CImageTable<CFont> {
public:
  CFontTable() : CImageTable({.rk_newname = "__newfont"}) {}
};

CFontTable& Fonts();

} // namespace vl

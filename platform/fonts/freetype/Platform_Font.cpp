// Faces the host finds, rasterized by FreeType into the grey levels the font records keep. Bold and
// italic are synthesized when the matched face lacks them.

#include "platform/Platform_Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vl {

namespace {

// The face handed back when no real face can be opened: its metrics are the defaults and it has no
// glyph for any code point.
class TNoGlyphs final : public TFontFace {
public:
  RFontMetrics Metrics() override { return {}; }
  bool Glyph(uint32_t, RGlyph&) override { return false; }
};

// The multiply-divide of the system: the exact quotient rounded half away from zero.
int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
  // For example, MulDiv(5, 3, 2) gives 15/2 = 7.5, rounded to 8; MulDiv(-5, 3, 2) gives -8.
  const int64_t p = a * b;
  return int32_t(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

// Turns FreeType's 26.6 fixed point, 64ths of a pixel, into whole pixels, rounding half up: 96
// (1.5 pixels) gives 2, 95 gives 1.
int32_t Pixels26(FT_Pos v) {
  return int32_t((v + 32) >> 6);
}

class TFreeTypeFace final : public TFontFace {
public:
  TFreeTypeFace(std::shared_ptr<FT_LibraryRec_> library, FT_Face face, int32_t pixels, bool embolden,
                bool slant)
      : f_library(std::move(library)), f_face(face), f_pixels(pixels), f_embolden(embolden), f_slant(slant) {}
  // The face is freed in the body, before f_library is released, so the library outlives each of
  // its faces.
  ~TFreeTypeFace() override { FT_Done_Face(f_face); }

  RFontMetrics Metrics() override {
    RFontMetrics m;
    const FT_Size_Metrics& sm = f_face->size->metrics;
    const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f_face, FT_SFNT_OS2));
    const int32_t em = std::max<int32_t>(f_face->units_per_EM, 1);
    // The OS/2 table's ascent and descent, scaled from font units to pixels, are used when present
    // and non-zero: ascent 1536 of 2048 units at 16 pixels gives 12.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      // Windows lays lines out by these two, as the games this runner plays expect.
      m.fm_ascent = MulDiv(os2->usWinAscent, f_pixels, em);
      m.fm_height = m.fm_ascent + MulDiv(os2->usWinDescent, f_pixels, em);
      m.fm_avgwidth = MulDiv(std::max<int32_t>(os2->xAvgCharWidth, 0), f_pixels, em);
    } else {
      m.fm_ascent = Pixels26(sm.ascender);
      m.fm_height = m.fm_ascent + Pixels26(-sm.descender);
    }
    m.fm_maxwidth = Pixels26(sm.max_advance);
    // With no average width from the OS/2 table, half the widest advance stands in.
    if (m.fm_avgwidth == 0) m.fm_avgwidth = m.fm_maxwidth / 2;
    return m;
  }

  bool Glyph(uint32_t codepoint, RGlyph& glyph) override {
    glyph = RGlyph();
    const FT_UInt index = FT_Get_Char_Index(f_face, codepoint);
    // Index 0 means the face has no glyph for this code point.
    if (index == 0) return false;
    if (FT_Load_Glyph(f_face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return false;
    FT_GlyphSlot slot = f_face->glyph;
    // Slanting comes before emboldening, both only when the matched face lacked the style.
    if (f_slant) FT_GlyphSlot_Oblique(slot);
    if (f_embolden) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    glyph.gl_advance = Pixels26(slot->advance.x);
    // A glyph with no grey bitmap, such as a space, succeeds with only its advance set.
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;
    glyph.gl_width = int32_t(bm.width);
    glyph.gl_height = int32_t(bm.rows);
    glyph.gl_left = slot->bitmap_left;
    glyph.gl_top = slot->bitmap_top;
    glyph.gl_pixels = std::make_unique<uint8_t[]>(size_t(bm.width) * bm.rows);
    // Grey levels are rescaled to 0..64: with 256 levels, 255 becomes 64 and 128 becomes 32.
    const int32_t levels = std::max<int32_t>(bm.num_grays - 1, 1);
    for (unsigned y = 0; y < bm.rows; ++y) {
      // Rows are read by the bitmap's pitch and written packed, width bytes per row.
      const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
      uint8_t* dst = glyph.gl_pixels.get() + size_t(y) * bm.width;
      for (unsigned x = 0; x < bm.width; ++x) dst[x] = uint8_t((src[x] * 64 + levels / 2) / levels);
    }
    return true;
  }

private:
  std::shared_ptr<FT_LibraryRec_> f_library; // a face may outlive the rasterizer that opened it
  FT_Face f_face;
  int32_t f_pixels;
  bool f_embolden, f_slant;
};

class TSystemFonts final : public TFontRasterizer {
public:
  TSystemFonts() {
    FT_Library library = nullptr;
    // If FreeType cannot start, m_library stays null and every OpenFont returns a face without
    // glyphs.
    if (FT_Init_FreeType(&library) == 0) m_library.reset(library, FT_Done_FreeType);
  }
  std::unique_ptr<TFontFace> OpenFont(const RFontRequest& request) override {
    if (!m_library) return std::make_unique<TNoGlyphs>();
    // Points at 96 pixels per inch, as the character height of the face.
    const int32_t pixels = std::clamp(MulDiv(std::clamp(request.fr_size, -100000, 100000), 96, 72), 1, 2000);
    // The pixel size just computed: 12 points gives 16 pixels, 8 points gives 10.67, rounded to
    // 11; results are held to 1..2000.
    const std::optional<RFontFile> file = FindFontFile(request);
    FT_Face face = nullptr;
    // No matching file, or a file FreeType cannot open, gives a face without glyphs.
    if (!file || FT_New_Face(m_library.get(), file->ff_path.c_str(), file->ff_index, &face) != 0)
      return std::make_unique<TNoGlyphs>();
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
      // A face whose size cannot be set is freed here, since no TFreeTypeFace takes it.
      FT_Done_Face(face);
      return std::make_unique<TNoGlyphs>();
    }
    // Bold and italic are synthesized only when asked for and the matched file lacks them.
    const bool embolden = request.fr_bold && !file->ff_bold;
    const bool oblique = request.fr_italic && !file->ff_italic;
    return std::make_unique<TFreeTypeFace>(m_library, face, pixels, embolden, oblique);
  }

private:
  std::shared_ptr<FT_LibraryRec_> m_library;
};

} // namespace

std::unique_ptr<TFontRasterizer> CreateSystemFonts() {
  return std::make_unique<TSystemFonts>();
}

} // namespace vl

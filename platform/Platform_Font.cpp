// Faces found by fontconfig (family, weight, slant) and rasterized by FreeType into the grey levels
// the font records keep. Bold and italic are synthesized when the matched face lacks them.

#include "platform/Platform_Font.h"

#include <fontconfig/fontconfig.h>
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

class TNoGlyphs final : public TFontFace {
public:
  RFontMetrics Metrics() override { return {}; }
  bool Glyph(uint32_t, RGlyph&) override { return false; }
};

// The multiply-divide of the system: the exact quotient rounded half away from zero.
int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
  const int64_t p = a * b;
  return int32_t(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

int32_t Pixels26(FT_Pos v) {
  return int32_t((v + 32) >> 6);
}

class TFreeTypeFace final : public TFontFace {
public:
  TFreeTypeFace(std::shared_ptr<FT_LibraryRec_> library, FT_Face face, int32_t pixels, bool embolden,
                bool slant)
      : f_library(std::move(library)), f_face(face), f_pixels(pixels), f_embolden(embolden), f_slant(slant) {}
  ~TFreeTypeFace() override { FT_Done_Face(f_face); }

  RFontMetrics Metrics() override {
    RFontMetrics m;
    const FT_Size_Metrics& sm = f_face->size->metrics;
    const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f_face, FT_SFNT_OS2));
    const int32_t em = std::max<int32_t>(f_face->units_per_EM, 1);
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
    if (m.fm_avgwidth == 0) m.fm_avgwidth = m.fm_maxwidth / 2;
    return m;
  }

  bool Glyph(uint32_t codepoint, RGlyph& glyph) override {
    glyph = RGlyph();
    const FT_UInt index = FT_Get_Char_Index(f_face, codepoint);
    if (index == 0) return false;
    if (FT_Load_Glyph(f_face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return false;
    FT_GlyphSlot slot = f_face->glyph;
    if (f_slant) FT_GlyphSlot_Oblique(slot);
    if (f_embolden) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    glyph.gl_advance = Pixels26(slot->advance.x);
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;
    glyph.gl_width = int32_t(bm.width);
    glyph.gl_height = int32_t(bm.rows);
    glyph.gl_left = slot->bitmap_left;
    glyph.gl_top = slot->bitmap_top;
    glyph.gl_pixels = std::make_unique<uint8_t[]>(size_t(bm.width) * bm.rows);
    const int32_t levels = std::max<int32_t>(bm.num_grays - 1, 1);
    for (unsigned y = 0; y < bm.rows; ++y) {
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
    if (FT_Init_FreeType(&library) == 0) m_library.reset(library, FT_Done_FreeType);
  }
  ~TSystemFonts() override {
    if (m_config) FcConfigDestroy(m_config);
  }

  std::unique_ptr<TFontFace> OpenFont(const RFontRequest& request) override {
    // The font list is read on first use: most services never rasterize.
    if (!m_config) m_config = FcInitLoadConfigAndFonts();
    if (!m_library || !m_config) return std::make_unique<TNoGlyphs>();
    // Points at 96 pixels per inch, as the character height of the face.
    const int32_t pixels = std::clamp(MulDiv(std::clamp(request.fr_size, -100000, 100000), 96, 72), 1, 2000);
    FcPattern* pattern = FcPatternCreate();
    if (!request.fr_name.empty())
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.fr_name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.fr_bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.fr_italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(m_config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::make_unique<TNoGlyphs>();
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    FT_Face face = nullptr;
    const bool opened =
        file && FT_New_Face(m_library.get(), reinterpret_cast<const char*>(file), index, &face) == 0;
    FcPatternDestroy(match);
    if (!opened) return std::make_unique<TNoGlyphs>();
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
      FT_Done_Face(face);
      return std::make_unique<TNoGlyphs>();
    }
    const bool embolden = request.fr_bold && weight < FC_WEIGHT_DEMIBOLD;
    const bool oblique = request.fr_italic && slant == FC_SLANT_ROMAN;
    return std::make_unique<TFreeTypeFace>(m_library, face, pixels, embolden, oblique);
  }

private:
  std::shared_ptr<FT_LibraryRec_> m_library;
  FcConfig* m_config = nullptr;
};

// The next code point of UTF-8 text; a byte that starts no character stands for itself.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = uint8_t(s[i++]);
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80; ++k)
    cp = cp << 6 | (uint8_t(s[i++]) & 0x3F);
  return cp;
}

} // namespace

RTextImage RenderTextLine(TFontFace& face, std::string_view utf8, uint32_t rgb) {
  RTextImage image;
  const RFontMetrics metrics = face.Metrics();
  if (utf8.empty() || metrics.fm_height <= 0) return image;
  std::vector<std::pair<RGlyph, int32_t>> glyphs; // each glyph with its pen position
  int32_t pen = 0;
  for (size_t i = 0; i < utf8.size();) {
    RGlyph g;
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

std::unique_ptr<TFontRasterizer> CreateSystemFonts() {
  return std::make_unique<TSystemFonts>();
}

} // namespace vl

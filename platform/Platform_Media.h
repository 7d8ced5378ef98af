#pragma once
// The services the mixer and the fonts are built on. Each backend provides them; the sound and
// text code above stays the same on every backend.

#include <cstdint>
#include <memory>
#include <string>

namespace vl {

struct RAudioFormat {
  int32_t af_rate = 44100;
  int32_t af_channels = 2;
};

// What the device pulls: interleaved float frames.
class TAudioSource {
public:
  virtual ~TAudioSource() = default;
  virtual void Fill(float* frames, int32_t count) = 0;
  // Passes count frames at once when they would all be silent and nobody hears them; false when
  // they must be filled.
  virtual bool SkipSilence(int64_t) { return false; }
};

class TAudioOutput {
public:
  virtual ~TAudioOutput() = default;
  // Starts pulling from source (which must outlive Close); false when no device could be opened.
  virtual bool Open(const RAudioFormat& format, TAudioSource& source) = 0;
  virtual void Close() = 0;
  // Mixes count frames more from the source, for an output that no device drives (headless, as its
  // clock advances); a device that pulls by itself ignores it.
  virtual void Pull(int64_t) {}
};

// An output without a device, pulled by Pull only.
std::unique_ptr<TAudioOutput> CreateClockedAudio();

// A face asked for by family, size and style. The family is matched through the system's font
// configuration, so a family a Windows game names gets the face that stands in for it.
struct RFontRequest {
  std::string fr_name;
  int32_t fr_size = 12; // points, at 96 pixels per inch
  bool fr_bold = false, fr_italic = false;
};

// The line metrics of an open face, in pixels.
struct RFontMetrics {
  int32_t fm_ascent = 0;   // baseline below the line's top
  int32_t fm_height = 0;   // ascent plus descent
  int32_t fm_avgwidth = 0; // average character width
  int32_t fm_maxwidth = 0; // widest advance
};

// A glyph's black box as a grey-level image: levels 0..64, rows from the top, one byte per pixel,
// no padding.
struct RGlyph {
  int32_t gl_width = 0, gl_height = 0; // the black box; 0 by 0 for a blank glyph
  int32_t gl_left = 0;                 // the box's left edge right of the pen
  int32_t gl_top = 0;                  // the box's top edge above the baseline
  int32_t gl_advance = 0;              // the cell advance
  std::unique_ptr<uint8_t[]> gl_pixels;
};

class TFontFace {
public:
  virtual ~TFontFace() = default;
  virtual RFontMetrics Metrics() = 0;
  // False when the face has no glyph for the code point.
  virtual bool Glyph(uint32_t codepoint, RGlyph& glyph) = 0;
};

class TFontRasterizer {
public:
  virtual ~TFontRasterizer() = default;
  // Never null: without any installed face the face has no glyphs and zero metrics.
  virtual std::unique_ptr<TFontFace> OpenFont(const RFontRequest& request) = 0;
};

// Faces found through fontconfig and rasterized by FreeType; both backends use it.
std::unique_ptr<TFontRasterizer> CreateSystemFonts();

} // namespace vl

#pragma once
// Where faces come from, and one line of text drawn straight into pixels for the windows that show
// text before any render device exists (the loading window's label).

#include "platform/Platform_Media.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// The face file the system's font configuration gives for a request, with the weight and slant the
// file has (so that the rasterizer synthesizes what it lacks); nothing when no face is installed.
struct RFontFile {
  std::string ff_path;
  int32_t ff_index = 0;
  bool ff_bold = false, ff_italic = false;
  std::string ff_family; // the face's family, which differs from the one asked for when it stands in
};
std::optional<RFontFile> FindFontFile(const RFontRequest& request);

struct RTextImage {
  int32_t ti_w = 0, ti_h = 0;
  std::vector<uint32_t> ti_pixels; // 0xAARRGGBB, rows from the top
};

// The line in the colour 0xRRGGBB, each pixel's alpha the glyphs' coverage; as wide as the
// advances and as high as the face's line. Empty for an empty text or a face without metrics.
RTextImage RenderTextLine(TFontFace& face, std::string_view utf8, uint32_t rgb);

} // namespace vl

#pragma once
// What the sprite and background functions share: saving a frame as an image file, the file names
// games give, and images captured from the screen or a surface.

#include "image/BM32_Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vl {

// The file a game names, as this system finds it: through the path mapping and the working folder.
std::string GameFile(std::string_view fname);
// Writes bmp to the mapped fname: a PNG file when the name ends in ".png" (any letter case), else a
// BMP file. Failures to write are ignored.
void SaveImage(const TBitmap32& bmp, std::string_view fname);
// True when fname ends in ext, compared without regard to case (ext in lower case).
bool HasExtension(std::string_view fname, std::string_view ext);
// An image read back from the render area (surface -1) or a surface: the drawing floor lends the
// reader; null when nothing can be read.
using TCaptureReader = std::unique_ptr<TBitmap32> (*)(int32_t surface, int32_t x, int32_t y, int32_t w,
                                                      int32_t h);
void SetCaptureReader(TCaptureReader reader);
std::unique_ptr<TBitmap32> Capture(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h);

} // namespace vl

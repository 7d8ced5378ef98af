#pragma once
// What the sprite and background functions share: saving a frame as an image file, the file names
// games give, and the captures that wait for surfaces.

#include "image/BM32_Bitmap.h"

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
// Captures from the screen and from surfaces come with surfaces: until then each such function says
// so once per run on standard error.
void CaptureNotAvailable(const char* name);
// The next run says it again.
void ResetCaptureNotices();

} // namespace vl

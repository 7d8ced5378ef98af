/*
 * Carries out the image helpers that sprites and backgrounds share. Saving picks PNG or BMP from
 * the name's ending and writes through the mapped path. Capture goes through a reader kept in the
 * library state, so it gives null until SetCaptureReader has stored one.
 */
#include "library/Resource_Image.h"

#include "library/File_System.h"
#include "library/Library_State.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vl {

std::string GameFile(std::string_view fname) {
  return MapPath(std::string(fname));
}

bool HasExtension(std::string_view fname, std::string_view ext) {
  if (fname.size() < ext.size()) return false;
  // Compares the last ext.size() characters of fname with ext, lowering only fname's side.
  // "PIC.PNG" matches ".png", but an ext that holds capitals never matches.
  return std::equal(ext.begin(), ext.end(), fname.end() - std::ptrdiff_t(ext.size()),
                    [](char e, char c) { return e == char(std::tolower(static_cast<unsigned char>(c))); });
}

void SaveImage(const TBitmap32& bmp, std::string_view fname) {
  const std::vector<uint8_t> bytes = HasExtension(fname, ".png") ? BitmapToPng(bmp) : BitmapToBmp(bmp);
  const std::string path = WritePath(std::string(fname), EPathUse::Create, kOutsideRefusal);
  // An empty path from WritePath means nothing is written and the encoded bytes are dropped.
  if (!path.empty())
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void SetCaptureReader(TCaptureReader reader) {
  LibraryState().ls_host.lh_capture = reader;
}

std::unique_ptr<TBitmap32> Capture(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h) {
  const TCaptureReader reader = LibraryState().ls_host.lh_capture;
  return reader ? reader(surface, x, y, w, h) : nullptr;
}

} // namespace vl

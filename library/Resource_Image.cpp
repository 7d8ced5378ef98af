#include "library/Resource_Image.h"

#include "library/File_System.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace vl {

std::string GameFile(std::string_view fname) {
  return MapPath(std::string(fname));
}

bool HasExtension(std::string_view fname, std::string_view ext) {
  if (fname.size() < ext.size()) return false;
  return std::equal(ext.begin(), ext.end(), fname.end() - std::ptrdiff_t(ext.size()),
                    [](char e, char c) { return e == char(std::tolower(static_cast<unsigned char>(c))); });
}

void SaveImage(const TBitmap32& bmp, std::string_view fname) {
  const std::vector<uint8_t> bytes = HasExtension(fname, ".png") ? BitmapToPng(bmp) : BitmapToBmp(bmp);
  const std::string path = WritePath(std::string(fname), EPathUse::Create, kOutsideRefusal);
  if (!path.empty())
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

std::set<std::string_view> Told; // the captures already said to be missing in this run

} // namespace

void CaptureNotAvailable(const char* name) {
  if (Told.insert(name).second) std::fprintf(stderr, "vlrun: %s: captures are not available yet\n", name);
}

void ResetCaptureNotices() {
  Told.clear();
}

} // namespace vl

/*
 * Checks a rendered bitmap against a reference PNG inside a gtest assertion. MatchesGolden builds
 * the reference path under VL_GOLDEN_DIR. It either rewrites that file, when VL_UPDATE_GOLDEN is
 * "1", or passes it to MatchesReference. MatchesReference loads the reference and fails on a
 * missing file or a size mismatch. It then skips pixels that EdgeMask marks near reference edges
 * and counts the rest whose largest channel difference exceeds the tolerance. On failure it writes
 * the actual image and a difference image into the output folder, so they can be inspected.
 */
#include "tests/graphics/device/Golden_Image.h"

#include "image/Image_File.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vl::test {

namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first. Returns false only when the stream write fails, and
// callers other than the update path ignore that result.
bool WritePng(const fs::path& file, const TBitmap32& bmp) {
  fs::create_directories(file.parent_path());
  const std::vector<uint8_t> png = BitmapToPng(bmp);
  std::ofstream out(file, std::ios::binary);
  return bool(out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size())));
}

// Takes the largest absolute difference over all four 8-bit channels, alpha included. For example,
// 0xFF828080 against 0xFF808080 differ by 2 in one channel, so the result is 2.
int32_t ChannelDifference(uint32_t a, uint32_t b) {
  int32_t most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(int32_t(a >> shift & 255) - int32_t(b >> shift & 255)));
  return most;
}

} // namespace

// A pixel is an edge when its right or lower neighbour differs from it, so each boundary is found
// once, on its upper-left side. The loops then mark from -band to band+1 around it, so the band
// reaches equally into both colours. With band 1 and an edge at x=7, columns 6 to 9 are marked.
// Marked pixels are 0xFFFFFFFF and the rest stay 0.
TBitmap32 EdgeMask(const TBitmap32& reference, int32_t band) {
  TBitmap32 mask(reference.s_w, reference.s_h, 0);
  for (int32_t y = 0; y < reference.s_h; ++y)
    for (int32_t x = 0; x < reference.s_w; ++x) {
      const uint32_t here = reference.GetPixel(x, y);
      const bool edge = (x + 1 < reference.s_w && reference.GetPixel(x + 1, y) != here) ||
                        (y + 1 < reference.s_h && reference.GetPixel(x, y + 1) != here);
      if (!edge) continue;
      for (int32_t dy = -band; dy <= band + 1; ++dy)
        for (int32_t dx = -band; dx <= band + 1; ++dx)
          if (x + dx >= 0 && y + dy >= 0 && x + dx < mask.s_w && y + dy < mask.s_h)
            mask.SetPixel(x + dx, y + dy, 0xFFFFFFFFu);
    }
  return mask;
}

::testing::AssertionResult MatchesGolden(const TBitmap32& actual, const std::string& name,
                                         const RGoldenCompare& compare) {
  const fs::path reference = fs::path(VL_GOLDEN_DIR) / (name + ".png");
  // Only the exact value "1" switches to update mode. Writing the reference counts as success
  // without any comparison.
  if (const char* update = std::getenv("VL_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    if (!WritePng(reference, actual)) return ::testing::AssertionFailure() << "cannot write " << reference;
    return ::testing::AssertionSuccess() << "reference written";
  }
  // Mismatch images go to golden-out under the process's current working directory.
  return MatchesReference(actual, reference.string(), (fs::current_path() / "golden-out").string(), name,
                          compare);
}

::testing::AssertionResult MatchesReference(const TBitmap32& actual, const std::string& reference,
                                            const std::string& outFolder, const std::string& name,
                                            const RGoldenCompare& compare) {
  const fs::path out = outFolder;
  std::unique_ptr<TBitmap32> expected = LoadImageFile(reference);
  if (!expected) {
    // The actual image is written even without a reference, so it can be inspected or adopted as
    // the new reference.
    WritePng(out / (name + ".actual.png"), actual);
    return ::testing::AssertionFailure() << "no reference " << reference << "; actual image in " << out;
  }
  if (expected->s_w != actual.s_w || expected->s_h != actual.s_h) {
    WritePng(out / (name + ".actual.png"), actual);
    return ::testing::AssertionFailure() << "size " << actual.s_w << "x" << actual.s_h << ", reference "
                                         << expected->s_w << "x" << expected->s_h;
  }
  // With no edge band, an empty bitmap is used, and the loop checks Empty() before reading from
  // it.
  const TBitmap32 mask = compare.gc_edgeband > 0 ? EdgeMask(*expected, compare.gc_edgeband) : TBitmap32();
  // Matching pixels stay opaque black. A differing pixel becomes red with green set to 64+d,
  // capped at 255: d=2 gives 0xFFFF4200.
  TBitmap32 difference(actual.s_w, actual.s_h, 0xFF000000u);
  int64_t differing = 0;
  int32_t worst = 0, firstx = -1, firsty = -1;
  for (int32_t y = 0; y < actual.s_h; ++y)
    for (int32_t x = 0; x < actual.s_w; ++x) {
      if (!mask.Empty() && mask.GetPixel(x, y)) continue;
      const int32_t d = ChannelDifference(actual.GetPixel(x, y), expected->GetPixel(x, y));
      if (d <= compare.gc_tolerance) continue;
      // Records the first differing pixel in row-major order, only on the first increment.
      if (differing++ == 0) firstx = x, firsty = y;
      worst = std::max(worst, d);
      difference.SetPixel(x, y, 0xFFFF0000u | uint32_t(std::min(255, 64 + d)) << 8);
    }
  // gc_differing is the number of out-of-tolerance pixels allowed. With the default 0, one such
  // pixel fails.
  if (differing <= compare.gc_differing) return ::testing::AssertionSuccess();
  WritePng(out / (name + ".actual.png"), actual);
  WritePng(out / (name + ".diff.png"), difference);
  return ::testing::AssertionFailure()
         << differing << " pixels differ by more than " << compare.gc_tolerance << " (worst " << worst
         << ", first at " << firstx << "," << firsty << "); images in " << out;
}

} // namespace vl::test

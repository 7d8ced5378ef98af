/*
 * Tests the 32-bit bitmap: its PNG encoding, checked by decoding with libpng and by walking the
 * chunks with zlib's crc32 and uncompress; saving to a file; nearest and averaged stretching;
 * bounding boxes; clipped pixel access; alpha fixing; resizing and copying; clipped part drawing;
 * and gradients. Each test builds its own bitmaps, so no test depends on another's state.
 */
#include "image/BM32_Bitmap.h"
#include "tests/support/Test_Support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <random>
#include <zlib.h>

namespace vl {
namespace {

// libpng's reading of our PNG bytes, as 0xAARRGGBB pixels.
TBitmap32 DecodeWithLibpng(const std::vector<uint8_t>& png) {
  // The simplified libpng API needs a zeroed image with its version set before begin_read fills in
  // width, height and format.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  // BGRA puts bytes in memory as blue, green, red, alpha, which a little-endian host reads as
  // 0xAARRGGBB words, the layout of s_data.
  image.format = PNG_FORMAT_BGRA;
  TBitmap32 bmp(int32_t(image.width), int32_t(image.height));
  // A row stride of 0 lets libpng work the stride out from the width and format.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, bmp.s_data.data(), 0, nullptr)) << image.message;
  return bmp;
}

// PNG stores lengths and sizes big-endian: the bytes 00 00 00 0D read as 13.
uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(Bitmap, PngDecodesBackToTheSamePixels) {
  // The fixed seed makes the noise repeatable. The three pictures cover a half-transparent pixel,
  // random alpha in every pixel, and a wide, fully transparent strip.
  std::mt19937 random(7);
  TBitmap32 noisy(13, 5);
  for (uint32_t& px : noisy.s_data) px = random();
  for (const TBitmap32& bmp : {TBitmap32(1, 1, 0x80FF0000u), noisy, TBitmap32(300, 2, 0x00000000u)}) {
    const TBitmap32 back = DecodeWithLibpng(BitmapToPng(bmp));
    EXPECT_EQ(back.s_w, bmp.s_w);
    EXPECT_EQ(back.s_h, bmp.s_h);
    EXPECT_EQ(back.s_data, bmp.s_data);
  }
}

TEST(Bitmap, PngHasHeaderOneDataChunkAndEndWithTheirChecksums) {
  TBitmap32 bmp(3, 2, 0xFF102030u);
  const std::vector<uint8_t> png = BitmapToPng(bmp);
  const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  std::vector<std::string> types;
  // Skip the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte
  // CRC, hence the 12.
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = Be32(&png[at]);
    types.emplace_back(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
    // The CRC covers the type and the data but not the length, so it starts at at + 4 and spans
    // length + 4 bytes.
    const uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(length + 4)));
    EXPECT_EQ(Be32(&png[at + 8 + length]), crc) << types.back();
    if (types.back() == "IHDR") {
      ASSERT_EQ(length, 13u);
      EXPECT_EQ(Be32(&png[at + 8]), 3u);
      EXPECT_EQ(Be32(&png[at + 12]), 2u);
      // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace all 0.
      EXPECT_EQ(std::vector<uint8_t>(png.begin() + long(at) + 16, png.begin() + long(at) + 21),
                (std::vector<uint8_t>{8, 6, 0, 0, 0}));
    }
    if (types.back() == "IDAT") {
      // Rows with filter byte 0 and the bytes red, green, blue, alpha.
      std::vector<uint8_t> raw(2 * (1 + 3 * 4));
      uLongf size = uLongf(raw.size());
      ASSERT_EQ(uncompress(raw.data(), &size, &png[at + 8], length), Z_OK);
      // 0xFF102030 is alpha 0xFF, red 0x10, green 0x20, blue 0x30, so the first row starts 0, 10,
      // 20, 30, FF.
      EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 5),
                (std::vector<uint8_t>{0, 0x10, 0x20, 0x30, 0xFF}));
    }
    at += 12 + length;
  }
  // The walk must land exactly on the end, so no bytes trail after IEND.
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

TEST(Bitmap, SaveToImageFileWritesPngWhateverTheExtension) {
  const test::TScratchDir dir;
  TBitmap32 bmp(2, 2, 0x7F00FF00u);
  // The .bmp extension still gets PNG bytes, as the comparison below requires.
  const std::string file = dir / "picture.bmp";
  ASSERT_TRUE(bmp.SaveToImageFile(file));
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, BitmapToPng(bmp));
  // Saving into a directory that does not exist returns false.
  EXPECT_FALSE(bmp.SaveToImageFile(dir / "missing/x.png"));
}

TEST(Bitmap, StretchSamplesNearestAndAveragesWithQuality) {
  TBitmap32 two(2, 1);
  two.s_data = {0xFF112233u, 0x00445566u};
  // Quality 1 repeats each source pixel. The fully transparent source pixel comes out as 0, colour
  // and all.
  two.Stretch(4, 1, 1);
  EXPECT_EQ(two.s_data, (std::vector<uint32_t>{0xFF112233u, 0xFF112233u, 0, 0}));

  // Four samples of white and black average to 127.5 per channel, rounded to even.
  TBitmap32 pair(2, 1);
  pair.s_data = {0xFFFFFFFFu, 0xFF000000u};
  pair.Stretch(1, 1, 2);
  EXPECT_EQ(pair.s_data, (std::vector<uint32_t>{0xFF808080u}));

  // A transparent sample lowers alpha and darkens alike.
  TBitmap32 half(2, 1);
  half.s_data = {0xFFC8C8C8u, 0x00FFFFFFu};
  // (0xC8 + 0) / 2 = 100 = 0x64 per channel; alpha (255 + 0) / 2 = 127.5 rounds to 0x80.
  half.Stretch(1, 1, 2);
  EXPECT_EQ(half.s_data, (std::vector<uint32_t>{0x80646464u}));

  TBitmap32 empty;
  // An empty bitmap stays empty and allocates nothing.
  empty.Stretch(4, 4, 1);
  EXPECT_TRUE(empty.Empty());
  EXPECT_TRUE(empty.s_data.empty());

  TBitmap32 same(3, 3, 5);
  // A width of 0 is ignored, and the same size leaves the pixels as they are.
  same.Stretch(0, 3, 1);
  same.Stretch(3, 3, 1);
  EXPECT_EQ(same.s_data, std::vector<uint32_t>(9, 5));
}

TEST(Bitmap, StretchShrinksByNearestPixel) {
  TBitmap32 row(5, 1);
  for (int32_t x = 0; x < 5; ++x) row.s_data[size_t(x)] = 0xFF000000u | uint32_t(x);
  row.Stretch(2, 1, 1);
  // floor(j * 5 / 2): columns 0 and 2.
  EXPECT_EQ(row.s_data, (std::vector<uint32_t>{0xFF000000u, 0xFF000002u}));
}

TEST(Bitmap, BoundingBoxOfVisiblePixels) {
  TBitmap32 bmp(10, 10);
  // With no pixel counted, the box is inverted: left and top at the last index, right and bottom
  // at 0.
  EXPECT_EQ(bmp.BoundingBox(0), (RBox{9, 9, 0, 0}));
  bmp.SetPixel(3, 7, 0x10000000u);
  bmp.SetPixel(6, 2, 0x80000000u);
  EXPECT_EQ(bmp.BoundingBox(0), (RBox{3, 2, 6, 7}));
  // A pixel counts only if its alpha is above the threshold, so the 0x10 pixel drops out at 0x10.
  EXPECT_EQ(bmp.BoundingBox(0x10), (RBox{6, 2, 6, 2}));
  EXPECT_EQ(bmp.BoundingBox(0x80), (RBox{9, 9, 0, 0}));
}

TEST(Bitmap, PixelsOutsideReadTransparentAndIgnoreWrites) {
  TBitmap32 bmp(2, 2, 0xFFFFFFFFu);
  EXPECT_EQ(bmp.GetPixel(-1, 0), 0u);
  EXPECT_EQ(bmp.GetPixel(0, 2), 0u);
  bmp.SetPixel(2, 0, 1);
  EXPECT_EQ(bmp.s_data, std::vector<uint32_t>(4, 0xFFFFFFFFu));
}

TEST(Bitmap, OpaqueOnlyWhenNoPixelHasAlpha) {
  TBitmap32 none(2, 1, 0x00123456u);
  // Only when every alpha is 0 does each pixel become opaque; a single nonzero alpha leaves all of
  // them alone.
  none.OpaqueWhenNoAlpha();
  EXPECT_EQ(none.s_data, std::vector<uint32_t>(2, 0xFF123456u));
  TBitmap32 one(2, 1, 0x00123456u);
  one.SetPixel(1, 0, 0x01123456u);
  one.OpaqueWhenNoAlpha();
  EXPECT_EQ(one.s_data, (std::vector<uint32_t>{0x00123456u, 0x01123456u}));
}

TEST(Bitmap, ResizeKeepsAnUnchangedSizeAndAssignCopies) {
  TBitmap32 bmp(2, 2, 7);
  // The same size or a width of 0 keeps the pixels; a new size fills with the colour given, here
  // 9.
  bmp.Resize(2, 2);
  bmp.Resize(0, 5);
  EXPECT_EQ(bmp.s_data, std::vector<uint32_t>(4, 7));
  bmp.Resize(3, 1, 9);
  EXPECT_EQ(bmp.s_data, std::vector<uint32_t>(3, 9));

  TBitmap32 copy;
  copy.Assign(&bmp);
  EXPECT_EQ(copy.s_data, bmp.s_data);
  // Assigning from null changes nothing, while an empty source empties the copy and
  // self-assignment keeps the data.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.s_w, 3);
  const TBitmap32 empty;
  copy.Assign(&empty);
  EXPECT_TRUE(copy.Empty());
  bmp.Assign(&bmp);
  EXPECT_EQ(bmp.s_data, std::vector<uint32_t>(3, 9));
}

TEST(Bitmap, DrawPartClipsToBothBitmaps) {
  TBitmap32 source(3, 3);
  for (int32_t i = 0; i < 9; ++i) source.s_data[size_t(i)] = uint32_t(i + 1);
  struct RCase {
    int32_t x, y, xo, yo, wo, ho;
    std::vector<uint32_t> expect; // the 3 x 3 destination, rows from the top
  };
  const RCase cases[] = {
      {0, 0, 0, 0, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {1, 1, 0, 0, 3, 3, {0, 0, 0, 0, 1, 2, 0, 4, 5}},
      {-1, 0, 0, 0, 3, 1, {2, 3, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, -1, -1, 2, 2, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {0, 0, 2, 2, 5, 5, {9, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, 3, 0, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {5, 0, 0, 0, 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, 0, 0, INT32_MAX, INT32_MIN, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const RCase& c : cases) {
    TBitmap32 dest(3, 3);
    // Arguments are the destination corner, then the source rectangle. In case 3, source columns 1
    // and 2 of row 0 land at destination x 0 and 1, giving 2, 3. The INT32_MAX/MIN size case draws
    // nothing and must not overflow.
    dest.DrawPart(c.x, c.y, source, c.xo, c.yo, c.wo, c.ho);
    EXPECT_EQ(dest.s_data, c.expect) << c.x << "," << c.y << " from " << c.xo << "," << c.yo;
  }
}

TEST(Bitmap, HorizontalGradientNeverDrawsTheSecondColour) {
  // Colours go in with red in the low byte and come out as 0xAARRGGBB. Column i takes i / 4 of the
  // way, so red is 0, 63.75, 127.5 and 191.25, rounded to 0x40, 0x80 and 0xBF.
  const TBitmap32 g = GradientBitmap(4, 2, 0x000000, 0x0000FF, 0); // black to red
  for (int32_t y = 0; y < 2; ++y)
    EXPECT_EQ(std::vector<uint32_t>(g.Row(y), g.Row(y) + 4),
              (std::vector<uint32_t>{0xFF000000u, 0xFF400000u, 0xFF800000u, 0xFFBF0000u}));
}

TEST(Bitmap, GradientKinds) {
  const uint32_t c1 = 0x000000, c2 = 0xFF0000; // black to blue
  // Vertical: rows.
  const TBitmap32 v = GradientBitmap(2, 4, c1, c2, 1);
  EXPECT_EQ(v.GetPixel(1, 0), 0xFF000000u);
  // Row 2 of 4 is half-way: blue 0x80.
  EXPECT_EQ(v.GetPixel(0, 2), 0xFF000080u);
  // Rectangles: the centre has the last colour, the rim the first.
  const TBitmap32 r = GradientBitmap(5, 5, c1, c2, 2);
  EXPECT_EQ(r.GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(r.GetPixel(2, 2), 0xFF0000FFu);
  EXPECT_EQ(r.GetPixel(1, 1), 0xFF000080u);
  // Top-left corner: col1 far from the corner is never drawn over beyond the largest circle.
  const TBitmap32 corner = GradientBitmap(4, 4, c1, c2, 8);
  // The corner pixel gets three quarters of the second colour, 0xBF blue.
  EXPECT_EQ(corner.GetPixel(0, 0), 0xFF000000u + 0xBF);
  EXPECT_EQ(corner.GetPixel(3, 3), 0xFF000000u);
  // Other kinds: the plain fill; a size of 0 becomes 1.
  EXPECT_EQ(GradientBitmap(2, 2, 0x0000FF, c2, 99).s_data, std::vector<uint32_t>(4, 0xFFFF0000u));
  const TBitmap32 thin = GradientBitmap(0, 3, c1, c2, 0);
  EXPECT_EQ(thin.s_w, 1);
  EXPECT_EQ(thin.s_h, 3);
  // Every kind from 0 to 12 must give an opaque pixel everywhere.
  for (int32_t kind = 0; kind <= 12; ++kind)
    for (uint32_t px : GradientBitmap(7, 5, 0x123456, 0xABCDEF, kind).s_data)
      EXPECT_EQ(px >> 24, 0xFFu) << kind;
}

} // namespace
} // namespace vl

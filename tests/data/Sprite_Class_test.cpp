/*
 * Tests sprites and the sprite table: stream round trips, and how the bitmap, mask and sprite
 * readers treat sizes the bytes cannot back; frame index wrapping; textures taken from a pool and
 * returned; per-frame masks in collisions; loading strips and GIFs from files; the background
 * removal, smoothing and hidden-colour steps; frames added from bitmaps and other sprites; and the
 * table's add, replace and delete. Each fixture test starts and ends with an empty global sprite
 * table and writes its files into a scratch folder.
 */
#include "data/Image_Record.h"
#include "data/Sprite_Class.h"
#include "data/Support_Stream.h"
#include "image/Graphics_Texture.h"
#include "tests/support/Test_Images.h"
#include "tests/support/Test_Support.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vl {
namespace {

// Full alpha in the top byte, ORed with a colour or a number to make a visible pixel.
constexpr uint32_t kOpaque = 0xFF000000u;

// Raw bytes, so tests can hand loaders files whose content or name they must judge.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A bitmap whose pixel (x, y) is opaque with the value x + 16 y, so that frames show where they came from.
TBitmap32 Numbered(int32_t w, int32_t h) {
  TBitmap32 bmp(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bmp.SetPixel(x, y, kOpaque | uint32_t(x + 16 * y));
  return bmp;
}

// Clearing the global table on both sides keeps indices predictable, such as the 0 and 1 the table
// test expects.
class Sprites_ : public ::testing::Test {
protected:
  void SetUp() override { Sprites().ClearAll(); }
  void TearDown() override { Sprites().ClearAll(); }

  // A sprite of n frames of w x h, with separate masks when asked.
  static void Make(CSprite& spr, int32_t n, int32_t w, int32_t h, bool sepmasks = false) {
    // Clearing first leaves exactly n frames, each filled with kOpaque | i so the frames differ in
    // their low byte; InitTexture gives the textures the pool test counts.
    spr.Clear();
    for (int32_t i = 0; i < n; ++i) spr.i_bitmap.push_back(TBitmap32(w, h, kOpaque | uint32_t(i)));
    spr.InitTexture();
    spr.ComputeMask(sepmasks, TMask::kBoxAutomatic, RBox(), TMask::kPrecise, 0);
  }

  // Folder for the files the loaders read; dir / name gives a path inside it.
  test::TScratchDir dir;
};

TEST_F(Sprites_, RecordRoundTripsWithSharedAndSeparateMasks) {
  for (bool sep : {false, true}) {
    CSprite spr;
    spr.i_bitmap = {TBitmap32(4, 3), TBitmap32(4, 3)};
    spr.i_bitmap[0].SetPixel(1, 1, kOpaque);
    spr.i_bitmap[1].SetPixel(3, 2, 0x80FF0000u);
    spr.i_xorig = 2, spr.i_yorig = -1;
    spr.ComputeMask(sep, TMask::kBoxAutomatic, RBox(), TMask::kPrecise, 0);
    CStream s;
    spr.SaveToStream(s);
    s.Seek(0);
    CSprite back;
    ASSERT_TRUE(back.LoadFromStream(s));
    // The reader takes exactly the bytes the writer wrote, with none left over.
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.i_bitmap[1].s_data, spr.i_bitmap[1].s_data);
    EXPECT_EQ(back.i_xorig, 2);
    EXPECT_EQ(back.i_yorig, -1);
    EXPECT_EQ(back.i_sepmasks, sep);
    // One mask per frame with separate masks, a single shared one otherwise.
    ASSERT_EQ(back.i_mask.size(), sep ? 2u : 1u);
    EXPECT_EQ(back.i_mask[0].i_mask, spr.i_mask[0].i_mask);
    // The box is the union of visible pixels, left, top, right, bottom: (1,1) from frame 0 and the
    // half-transparent (3,2) from frame 1 give {1, 1, 3, 2}.
    EXPECT_EQ(back.i_bbox, (RBox{1, 1, 3, 2}));
  }
  CStream wrong;
  // Version 801 is refused by a false return, not an exception.
  wrong.WriteInteger(801);
  wrong.Seek(0);
  CSprite spr;
  EXPECT_FALSE(spr.LoadFromStream(wrong));
}

TEST_F(Sprites_, BitmapRecordsTrustThePixelsPresentNotTheSize) {
  // Width 0: no pixel block follows the height.
  CStream zero;
  // Version, width 0, height 5, then a marker: with width 0 the marker is the very next integer.
  zero.WriteInteger(800), zero.WriteInteger(0), zero.WriteInteger(5), zero.WriteInteger(12345);
  zero.Seek(0);
  TBitmap32 bmp(2, 2);
  EXPECT_TRUE(LoadBitmapRecord(zero, bmp));
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(zero.ReadInteger(), 12345);

  // A block of another size than width x height x 4 leaves the bitmap empty and the stream after it.
  CStream lying;
  // 30000 × 30000 × 4 would be 3.6e9 bytes, yet the block holds 16; the whole block is still
  // passed over, so 777 can be read next.
  lying.WriteInteger(800), lying.WriteInteger(30000), lying.WriteInteger(30000);
  lying.WriteStream(CStream(std::vector<uint8_t>(16, 0xAB)));
  lying.WriteInteger(777);
  lying.Seek(0);
  bmp = TBitmap32(1, 1);
  EXPECT_FALSE(LoadBitmapRecord(lying, bmp));
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(lying.ReadInteger(), 777);

  // A mask record asking for more pixels than the stream holds fails before allocating.
  CStream mask;
  // A mask record of 2^30 × 2^30 pixels, with only four integers behind it.
  mask.WriteInteger(800), mask.WriteInteger(1 << 30), mask.WriteInteger(1 << 30);
  for (int i = 0; i < 4; ++i) mask.WriteInteger(0);
  mask.Seek(0);
  TMask m;
  EXPECT_THROW(LoadMaskRecord(mask, m), EStreamError);
  // A mask without columns holds no pixels whatever its height.
  CStream flat;
  // Width 0 with height INT32_MAX: the four integers after it belong to the record, and 4242
  // follows.
  flat.WriteInteger(800), flat.WriteInteger(0), flat.WriteInteger(INT32_MAX);
  for (int i = 0; i < 4; ++i) flat.WriteInteger(1);
  flat.WriteInteger(4242);
  flat.Seek(0);
  EXPECT_TRUE(LoadMaskRecord(flat, m));
  EXPECT_FALSE(m.Bit(0, 0));
  EXPECT_EQ(flat.ReadInteger(), 4242);
  CStream old;
  // Version 700 is refused and leaves the mask empty.
  old.WriteInteger(700);
  old.Seek(0);
  EXPECT_FALSE(LoadMaskRecord(old, m));
  EXPECT_TRUE(m.Empty());
}

TEST_F(Sprites_, ASpriteRecordWithAHugeFrameCountRunsOutOfBytes) {
  CStream s;
  // Version, origin 0, 0 and a count of 2000000000 frames; only one empty bitmap record follows,
  // so reading the second frame runs past the end.
  s.WriteInteger(800), s.WriteInteger(0), s.WriteInteger(0), s.WriteInteger(2000000000);
  s.WriteInteger(800), s.WriteInteger(0), s.WriteInteger(0);
  s.Seek(0);
  CSprite spr;
  EXPECT_THROW(spr.LoadFromStream(s), EStreamError);
}

TEST_F(Sprites_, FramesAndTexturesWrapTheIndex) {
  CSprite spr;
  Make(spr, 4, 2, 2);
  // With 4 frames textures wrap modulo 4: -1 gives 3, 9 gives 1, -8 gives 0.
  EXPECT_EQ(spr.GetTexture(-1), spr.i_tex[3]);
  EXPECT_EQ(spr.GetTexture(9), spr.i_tex[1]);
  EXPECT_EQ(spr.GetTexture(-8), spr.i_tex[0]);
  CSprite none;
  // A sprite without frames reports a size of 1 × 1, texture -1 and no bitmap.
  EXPECT_EQ(none.GetWidth(), 1);
  EXPECT_EQ(none.GetHeight(), 1);
  EXPECT_EQ(none.GetTexture(0), -1);
  EXPECT_FALSE(none.GetBitmap(0));
  EXPECT_EQ(none.GetBoundingBoxImg(0), RBox());
  // GetBitmap does not wrap: index 4 of 4 frames gives null.
  EXPECT_FALSE(spr.GetBitmap(4));
  EXPECT_EQ(spr.GetBitmap(3)->s_data, spr.i_bitmap[3].s_data);
}

TEST_F(Sprites_, TexturesComeFromThePoolAndGoBack) {
  CRecordingTexturePool pool;
  SetTexturePool(&pool);
  {
    CSprite spr;
    Make(spr, 3, 5, 4);
    // One texture per frame.
    EXPECT_EQ(pool.Live(), 3);
    ASSERT_TRUE(pool.Size(spr.GetTexture(2)));
    EXPECT_EQ(pool.Size(spr.GetTexture(2))->ts_w, 5);
    CSprite copy;
    // The copy makes its own three textures instead of sharing spr's.
    copy.Assign(spr);
    EXPECT_EQ(pool.Live(), 6);
    // Assigning a sprite to itself neither frees nor adds textures.
    copy.Assign(copy);
    EXPECT_EQ(pool.Live(), 6);
    spr.FreeTexture();
    EXPECT_EQ(spr.GetTexture(0), -1);
    // FreeTexture returns only spr's three; the copy's remain.
    EXPECT_EQ(pool.Live(), 3);
  }
  // Leaving the scope destroys both sprites, and their textures go back to the pool.
  EXPECT_EQ(pool.Live(), 0);
  // Restores the default pool, so later tests do not use the local recorder after it is gone.
  SetTexturePool(nullptr);
}

TEST_F(Sprites_, SeparateMasksFollowTheFrameIndex) {
  CSprite spr;
  spr.i_bitmap.assign(4, TBitmap32(3, 1));
  // Frame i has its only visible pixel at x = i; frame 3 stays blank.
  for (int32_t i = 0; i < 3; ++i) spr.i_bitmap[size_t(i)].SetPixel(i, 0, kOpaque);
  spr.ComputeMask(true, TMask::kBoxAutomatic, RBox(), TMask::kPrecise, 0);
  // Frame 3 is blank: its box is inverted and leaves the union alone.
  EXPECT_EQ(spr.i_bbox, (RBox{0, 0, 2, 0}));
  RSpritePlace place;
  place.sp_bbox = {-10, -10, 10, 10};
  auto hits = [&](int32_t image, int32_t x) {
    place.sp_image = image;
    return spr.CheckCollisionPoint(place, x, 0);
  };
  // Image 5 wraps to frame 1 (5 mod 4), whose pixel is at x 1, not x 0.
  EXPECT_TRUE(hits(5, 1));
  EXPECT_FALSE(hits(5, 0));
  // -1 wraps to frame 3, the blank one, so no point hits.
  EXPECT_FALSE(hits(-1, 0) || hits(-1, 1) || hits(-1, 2));
  // -2 wraps to frame 2, visible at x 2.
  EXPECT_TRUE(hits(-2, 2));
  CSprite none;
  // A sprite without frames, or a null other sprite, never collides.
  EXPECT_FALSE(none.CheckCollisionPoint(place, 0, 0));
  EXPECT_FALSE(spr.CheckCollision(place, &none, place));
  EXPECT_FALSE(spr.CheckCollision(place, nullptr, place));
  place.sp_image = 0;
  EXPECT_TRUE(spr.CheckCollision(place, &spr, place));
}

TEST_F(Sprites_, AStripDropsTheRemainderColumns) {
  // 100 columns in 3 frames give 33 columns each; column 99 is dropped.
  WriteFile(dir / "strip.png", BitmapToPng(Numbered(100, 2)));
  CSprite spr;
  ASSERT_TRUE(spr.LoadFromFile(dir / "strip.png", 3, false, false, 4, 5));
  ASSERT_EQ(spr.Count(), 3);
  EXPECT_EQ(spr.GetWidth(), 33);
  // Frame 2 starts at source column 66, so its pixel (0,1) holds 66 + 16 and its (32,0) holds 98.
  EXPECT_EQ(spr.i_bitmap[2].GetPixel(0, 1), kOpaque | (66 + 16));
  EXPECT_EQ(spr.i_bitmap[2].GetPixel(32, 0), kOpaque | 98);
  EXPECT_EQ(spr.i_xorig, 4);
  EXPECT_EQ(spr.i_yorig, 5);
  EXPECT_EQ(spr.i_bbox, (RBox{0, 0, 32, 1}));
  // A frame count of 0 loads as one frame.
  ASSERT_TRUE(spr.LoadFromFile(dir / "strip.png", 0, false, false, 0, 0));
  EXPECT_EQ(spr.Count(), 1);
  EXPECT_FALSE(spr.LoadFromFile(dir / "missing.png", 1, false, false, 0, 0));
  // A missing file fails and leaves the frame loaded before.
  EXPECT_EQ(spr.Count(), 1);
}

TEST_F(Sprites_, GifFilesGiveEveryFrameByTheirName) {
  using test::RGifFrame;
  const auto gif = test::WriteGif(2, 1, {{0, 0, 1, 1, {1}}, {1, 0, 1, 1, {2}}});
  WriteFile(dir / "anim.GIF", gif);
  WriteFile(dir / "anim.png", gif);
  CSprite spr;
  // The upper-case .GIF name still selects GIF decoding, which keeps both frames though one was
  // asked for.
  ASSERT_TRUE(spr.LoadFromFile(dir / "anim.GIF", 1, false, false, 0, 0));
  EXPECT_EQ(spr.Count(), 2);
  // Named otherwise, the same bytes are one image, split as a strip.
  ASSERT_TRUE(spr.LoadFromFile(dir / "anim.png", 2, false, false, 0, 0));
  EXPECT_EQ(spr.Count(), 2);
  EXPECT_EQ(spr.GetWidth(), 1);
}

TEST_F(Sprites_, BackgroundRemovalSmoothingAndHiddenColoursInThatOrder) {
  // The bottom-left colour (green) is removed; smoothing takes 32 from every pixel next to a
  // removed one; removed pixels then show the colour of their first visible neighbour.
  TBitmap32 bmp(4, 2);
  bmp.s_data = {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF00FF00u, //
                0xFF00FF00u, 0xFF0000FFu, 0xFF123456u, 0xFF00FF00u};
  // Green at (0,1) is the bottom-left colour, so (3,0), (0,1) and (3,1) lose their alpha;
  // diagonals count, at 32 for each removed neighbour, so (2,0), beside (3,0) and (3,1), drops to
  // 0xBF; the removed pixels then take blue, blue and 0x123456 from their left or right
  // neighbours.
  PrepareImage(bmp, true, true);
  EXPECT_EQ(bmp.s_data, (std::vector<uint32_t>{0xDFFF0000u, 0xDF0000FFu, 0xBF0000FFu, 0x000000FFu, //
                                               0x000000FFu, 0xDF0000FFu, 0xBF123456u, 0x00123456u}));
}

TEST_F(Sprites_, SmoothingCascadesThroughPixelsItEmpties) {
  TBitmap32 bmp(4, 1);
  // Pixel 0 is already empty; the others hold 0x20, which one subtraction of 32 empties.
  bmp.s_data = {0x00000000u, 0x20000000u, 0x20000000u, 0x20000000u};
  SmoothEdges(bmp);
  // Each pixel reaches 0 while its left neighbour is visited and then empties the next.
  EXPECT_EQ(bmp.s_data, (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST_F(Sprites_, HiddenColoursLookLeftRightAboveBelow) {
  // Only three pixels are visible; hidden pixels keep alpha 0 and take only a colour.
  TBitmap32 bmp(3, 3);
  bmp.SetPixel(1, 0, 0xFF000001u);
  bmp.SetPixel(2, 1, 0xFF000002u);
  bmp.SetPixel(1, 2, 0xFF000003u);
  FillHiddenColours(bmp);
  EXPECT_EQ(bmp.GetPixel(1, 1), 0x00000002u); // right before above and below
  EXPECT_EQ(bmp.GetPixel(0, 0), 0x00000001u);
  EXPECT_EQ(bmp.GetPixel(2, 2), 0x00000003u); // left before above
  EXPECT_EQ(bmp.GetPixel(0, 1), 0x00000000u); // no visible neighbour
}

TEST_F(Sprites_, CreateFromBitmapByRemovalCode) {
  TBitmap32 none(2, 1, 0x00112233u);
  TBitmap32 some(2, 1, 0x00112233u);
  some.SetPixel(1, 0, 0x40445566u);
  struct RCase {
    const TBitmap32* bmp;
    int32_t removeback;
    std::vector<uint32_t> expect;
  };
  // Read from the expectations: 0 keeps the alpha when some pixel has any and makes all opaque
  // when none does; 2 keeps it as given; -1 makes every pixel opaque; 1 removes the bottom-left
  // colour, after which that pixel shows its neighbour's colour.
  const RCase cases[] = {
      {&none, 0, {0xFF112233u, 0xFF112233u}},  {&some, 0, {0x00112233u, 0x40445566u}},
      {&some, 2, {0x00112233u, 0x40445566u}},  {&none, 2, {0x00112233u, 0x00112233u}},
      {&some, -1, {0xFF112233u, 0xFF445566u}}, {&some, 1, {0x00445566u, 0x40445566u}},
  };
  for (const RCase& c : cases) {
    CSprite spr;
    // The last two arguments give the origin, checked as i_xorig 1.
    spr.CreateFromBitmap(*c.bmp, c.removeback, false, 1, 0);
    ASSERT_EQ(spr.Count(), 1);
    EXPECT_EQ(spr.i_bitmap[0].s_data, c.expect) << c.removeback;
    EXPECT_EQ(spr.i_xorig, 1);
  }
}

TEST_F(Sprites_, AddedFramesTakeTheSizeOfFrameZero) {
  CSprite spr;
  spr.AddFromBitmap(Numbered(3, 2), false, false);
  ASSERT_EQ(spr.Count(), 1);
  EXPECT_EQ(spr.GetWidth(), 3); // no frame to scale to: unscaled
  spr.AddFromBitmap(Numbered(6, 1), false, false);
  ASSERT_EQ(spr.Count(), 2);
  EXPECT_EQ(spr.i_bitmap[1].s_w, 3);
  EXPECT_EQ(spr.i_bitmap[1].s_h, 2);
  // 6 × 1 is scaled to 3 × 2: (1,1) maps to source (1 × 6 / 3, 1 × 1 / 2) = (2, 0), which holds 2.
  EXPECT_EQ(spr.i_bitmap[1].GetPixel(1, 1), kOpaque | 2);
  // Each added frame gets its own texture.
  EXPECT_EQ(spr.i_tex.size(), 2u);

  CSprite other;
  other.AddFromSprite(spr);
  EXPECT_EQ(other.Count(), 2);
  // Adding a sprite to itself doubles it, 2 frames to 4.
  other.AddFromSprite(other);
  EXPECT_EQ(other.Count(), 4);
  CSprite empty;
  // A sprite without frames adds nothing.
  other.AddFromSprite(empty);
  EXPECT_EQ(other.Count(), 4);
}

TEST_F(Sprites_, AlphaFromTheBrightnessOfAnotherSprite) {
  CSprite spr, light;
  Make(spr, 3, 2, 1);
  light.i_bitmap = {TBitmap32(1, 1, 0xFF030609u), TBitmap32(2, 1, 0xFF000003u)};
  spr.SetAlphaFromSprite(light);
  // Alpha is the mean of the channels, (3 + 6 + 9) / 3 = 6; pixel 1 lies outside the 1 × 1 light
  // frame and keeps 0xFF.
  EXPECT_EQ(spr.i_bitmap[0].s_data, (std::vector<uint32_t>{0x06000000u, 0xFF000000u}));
  // (0 + 0 + 3) / 3 = 1 for both pixels of the 2 × 1 light frame.
  EXPECT_EQ(spr.i_bitmap[1].s_data, (std::vector<uint32_t>{0x01000001u, 0x01000001u}));
  // The light sprite has two frames, so frame 2 uses frame 0 (2 mod 2).
  EXPECT_EQ(spr.i_bitmap[2].s_data, (std::vector<uint32_t>{0x06000002u, 0xFF000002u}));
  CSprite none;
  // A sprite without frames leaves every alpha as it was.
  spr.SetAlphaFromSprite(none);
  EXPECT_EQ(spr.i_bitmap[2].s_data, (std::vector<uint32_t>{0x06000002u, 0xFF000002u}));
}

TEST_F(Sprites_, SpriteFilesCarryTheirMaskSettings) {
  auto write = [&](const std::string& name, int32_t mark, int32_t version) {
    CStream body;
    body.WriteInteger(version);
    // Version, origin 1, 2 and one frame.
    body.WriteInteger(1), body.WriteInteger(2), body.WriteInteger(1);
    TBitmap32 frame(5, 5);
    frame.SetPixel(2, 2, kOpaque | 0x777777);
    SaveBitmapRecord(body, frame);
    // The mask settings, then the box mode and the manual box.
    body.WriteInteger(TMask::kRectangle), body.WriteInteger(0), body.WriteBoolean(false);
    body.WriteInteger(TMask::kBoxManual);
    for (int32_t v : {1, 3, 4, 0}) body.WriteInteger(v); // left, right, bottom, top
    CStream file;
    file.WriteInteger(mark);
    // The file is the mark integer followed by the body written with WriteStreamC.
    file.WriteStreamC(body);
    file.SaveToFile(dir / name);
  };
  write("good.vlspr", 1234321, 800);
  write("mark.vlspr", 1234322, 800);
  write("old.vlspr", 1234321, 700);
  CSprite spr;
  ASSERT_TRUE(spr.LoadFromSpriteFile(dir / "good.vlspr"));
  EXPECT_EQ(spr.i_xorig, 1);
  EXPECT_EQ(spr.i_yorig, 2);
  // The manual box written as left 1, right 3, bottom 4, top 0 reads back as {1, 0, 3, 4}.
  EXPECT_EQ(spr.i_bbox, (RBox{1, 0, 3, 4}));
  // The hidden colour step ran: transparent neighbours show the visible pixel's colour.
  EXPECT_EQ(spr.i_bitmap[0].GetPixel(1, 2), 0x777777u);
  for (const char* bad : {"mark.vlspr", "old.vlspr", "missing.vlspr"})
    EXPECT_FALSE(spr.LoadFromSpriteFile(dir / bad));
  WriteFile(dir / "cut.vlspr", {0x91, 0xD5, 0x12, 0x00, 0x10, 0, 0, 0});
  // A file cut short fails, and the sprite keeps what it held before (origin 1).
  EXPECT_FALSE(spr.LoadFromSpriteFile(dir / "cut.vlspr"));
  EXPECT_EQ(spr.i_xorig, 1);
}

TEST_F(Sprites_, TheTableAddsReplacesAndDeletes) {
  CSpriteTable& table = Sprites();
  WriteFile(dir / "one.png", BitmapToPng(Numbered(4, 4)));
  // A failed load adds no slot and returns -1.
  EXPECT_EQ(
      table.AddLoaded([&](CSprite& s) { return s.LoadFromFile(dir / "missing.png", 1, false, false, 0, 0); }),
      -1);
  EXPECT_EQ(table.Count(), 0);
  const int32_t a =
      table.AddLoaded([&](CSprite& s) { return s.LoadFromFile(dir / "one.png", 1, false, false, 0, 0); });
  EXPECT_EQ(a, 0);
  // A new sprite is named after its index.
  EXPECT_EQ(table.Name(a), "__newsprite0");
  EXPECT_EQ(table.Find("__newsprite0"), 0);
  EXPECT_EQ(table.Name(5), "<undefined>");
  const int32_t copy = table.Duplicate(a);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(table.Get(copy)->i_bitmap[0].s_data, table.Get(a)->i_bitmap[0].s_data);
  // Duplicate copies the pixels but makes separate textures.
  EXPECT_NE(table.Get(copy)->GetTexture(0), table.Get(a)->GetTexture(0));
  // Assigning to the index after the last is refused; to itself changes nothing.
  EXPECT_FALSE(table.Assign(table.Count(), a));
  EXPECT_EQ(table.Count(), 2);
  const int32_t texture = table.Get(a)->GetTexture(0);
  // Assigning a slot to itself keeps its texture.
  EXPECT_TRUE(table.Assign(a, a));
  EXPECT_EQ(table.Get(a)->GetTexture(0), texture);

  EXPECT_TRUE(table.Remove(copy));
  // Removing the same slot a second time fails.
  EXPECT_FALSE(table.Remove(copy));
  EXPECT_FALSE(table.Exists(copy));
  // ReplaceLoaded fills the removed slot again.
  EXPECT_TRUE(table.ReplaceLoaded(copy, [](CSprite& s) {
    s.AddFromBitmap(TBitmap32(2, 2, kOpaque), false, false);
    return true;
  }));
  EXPECT_TRUE(table.Exists(copy));
  // Index 2 was never made and -1 is out of range; both are refused.
  EXPECT_FALSE(table.ReplaceLoaded(2, [](CSprite&) { return true; }));
  EXPECT_FALSE(table.ReplaceLoaded(-1, [](CSprite&) { return true; }));
}

} // namespace
} // namespace vl

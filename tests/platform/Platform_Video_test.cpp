// Videos decode picture by picture, exactly for raw video, and rewind for looping.
#include "platform/Platform_Video.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Test_Video.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

uint32_t Colour(int n) {
  return 0xFF000000u | uint32_t(40 * n) << 16 | uint32_t(255 - 40 * n) << 8 | 7u;
}

TEST(Video, DecodesEveryPictureAndRewinds) {
  TScratchDir dir;
  const std::string file = (dir.Path() / "v.avi").string();
  WriteRawVideo(file, 8, 6, 4, Colour);
  std::string why;
  const std::unique_ptr<TVideo> video = OpenVideo(file, why);
  ASSERT_TRUE(video) << why;
  EXPECT_EQ(video->Width(), 8);
  EXPECT_EQ(video->Height(), 6);
  RVideoPicture picture;
  for (int n = 0; n < 4; ++n) {
    ASSERT_TRUE(video->NextPicture(picture)) << n;
    ASSERT_EQ(picture.vp_pixels.size(), 48u);
    EXPECT_EQ(picture.vp_pixels[0], Colour(n)) << n;
    EXPECT_EQ(picture.vp_pixels[47], Colour(n)) << n;
    EXPECT_DOUBLE_EQ(picture.vp_seconds, n / 10.0);
  }
  EXPECT_FALSE(video->NextPicture(picture));
  ASSERT_TRUE(video->Rewind());
  ASSERT_TRUE(video->NextPicture(picture));
  EXPECT_EQ(picture.vp_pixels[0], Colour(0));
}

TEST(Video, WhatIsNoVideoSaysWhy) {
  TScratchDir dir;
  std::ofstream(dir.Path() / "text.avi") << "not a video at all";
  for (const std::string& file :
       {(dir.Path() / "text.avi").string(), (dir.Path() / "missing.avi").string()}) {
    std::string why;
    EXPECT_FALSE(OpenVideo(file, why)) << file;
    EXPECT_FALSE(why.empty());
  }
}

} // namespace
} // namespace vl::test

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

// The sound track comes whole, resampled to stereo at 44100 Hz; a video without one has none.
TEST(Video, TheSoundTrackComesWholeAtTheMixersRate) {
  TScratchDir dir;
  const std::string file = (dir.Path() / "v.avi").string(), mute = (dir.Path() / "mute.avi").string();
  WriteRawVideo(file, 8, 6, 5, Colour, 22050);
  WriteRawVideo(mute, 8, 6, 5, Colour);
  std::string why;
  const std::unique_ptr<TVideo> video = OpenVideo(file, why);
  ASSERT_TRUE(video) << why;
  std::vector<float> samples;
  ASSERT_TRUE(video->Sound(samples));
  EXPECT_NEAR(double(samples.size()) / 2, 22050.0, 200); // half a second
  float loudest = 0;
  for (size_t k = 0; k < samples.size(); k += 2) {
    loudest = std::max(loudest, std::abs(samples[k]));
    ASSERT_FLOAT_EQ(samples[k], samples[k + 1]); // the mono track on both sides
  }
  EXPECT_NEAR(loudest, 0.5, 0.05);
  RVideoPicture picture;
  EXPECT_TRUE(video->NextPicture(picture)); // the pictures are where they were
  EXPECT_EQ(picture.vp_pixels[0], Colour(0));
  EXPECT_FALSE(OpenVideo(mute, why)->Sound(samples));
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

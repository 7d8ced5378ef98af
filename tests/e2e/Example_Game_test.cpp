// The bundled example game, Star Catcher, played from its recorded demo: headless, its outcome,
// the play room against a reference picture and the music in the captured sound; and in a real
// window under Xvfb, where a capture of the screen shows the game drawn.
#include "image/BM32_Bitmap.h"
#include "image/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Sounds.h"
#include "tests/support/Test_Support.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace vl::test {
namespace {

namespace fs = std::filesystem;

uint32_t Word(const std::string& bytes, size_t at, bool bigEndian) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (bigEndian ? 8 * (3 - i) : 8 * i);
  return v;
}

class ExampleGame : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(BuiltProgram("examples/arcade.vlg"))) << "the examples target builds it";
    fs::copy_file(BuiltProgram("examples/arcade.vlg"), dir.Path() / "arcade.vlg");
  }
  std::string Replay() const { return Quote(SourceFile("examples/arcade/demo.replay")); }
  TScratchDir dir;
};

// The generated sound effects start and end at silence, so that they do not click.
TEST(ExampleSounds, EffectsStartAndEndWithoutAClick) {
  for (const char* name : {"pickup", "hit", "launch"}) {
    const std::string wav = ReadFile(BuiltProgram(std::string("examples/arcade/sound/") + name + ".wav"));
    ASSERT_GT(wav.size(), 44u + 4) << name;
    const auto sample = [&](size_t at) { return int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8); };
    EXPECT_LE(std::abs(sample(44)), 64) << name;
    EXPECT_LE(std::abs(sample(wav.size() - 2)), 64) << name;
  }
}

TEST_F(ExampleGame, TheDemoPlaysHeadless) {
  const RProcessResult r =
      RunCommand("cd " + Quote(dir.Path().string()) + " && env TMPDIR=" + Quote(dir.Path().string()) +
                 " XDG_CONFIG_HOME=" + Quote(dir.Path().string()) +
                 " LP_NATIVE_VECTOR_WIDTH=128 LIBGL_ALWAYS_SOFTWARE=1 " + Quote(BuiltProgram("vlrun")) +
                 " --headless --seed 1 --steps 600 --replay " + Replay() +
                 " --screenshot 420:play.png --audio-capture audio.wav arcade.vlg");
  ASSERT_EQ(r.status, 0) << r.err;
  // Enter on the title starts the game; the ship catches two stars on the demo's path.
  EXPECT_EQ(r.out, "start\nhalf way through wave 1: score 20, lives 3\nscore 20, lives 3\n");
  EXPECT_NE(ReadFile(dir.Path() / "arcade.ini").find("music=1"), std::string::npos);

  // The play room through its view: within 8 per channel of the reference on all but 1 % of the
  // pixels (text and turned sprites may differ at their edges between renderer versions).
  std::unique_ptr<TBitmap32> shot = LoadImageFile(dir.Path() / "play.png");
  std::unique_ptr<TBitmap32> reference = LoadImageFile(SourceFile("tests/e2e/golden/arcade_play.png"));
  ASSERT_TRUE(shot && reference);
  ASSERT_EQ(shot->s_w, reference->s_w);
  ASSERT_EQ(shot->s_h, reference->s_h);
  int64_t differing = 0;
  for (int32_t y = 0; y < shot->s_h; ++y)
    for (int32_t x = 0; x < shot->s_w; ++x) {
      const uint32_t a = shot->GetPixel(x, y), b = reference->GetPixel(x, y);
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) {
          ++differing;
          break;
        }
    }
  EXPECT_LE(differing, int64_t(shot->s_w) * shot->s_h / 100);

  // Ten seconds of music and effects, well above silence.
  EXPECT_GT(Loudness(ReadFile(dir.Path() / "audio.wav")), 0.001);
}

// Without a sound device ALSA reports every attempt on standard error; a player sees none of it
// unless the run is traced.
TEST_F(ExampleGame, AMissingSoundDeviceLeavesStandardErrorQuiet) {
  const std::string command = "cd " + Quote(dir.Path().string()) +
                              " && env TMPDIR=" + Quote(dir.Path().string()) +
                              " XDG_CONFIG_HOME=" + Quote(dir.Path().string()) +
                              " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 "
                              "ASAN_OPTIONS=detect_leaks=0 " +
                              Quote(BuiltProgram("vlrun")) + " --steps 60 ";
  const RProcessResult quiet = RunCommand(command + "arcade.vlg");
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("ALSA lib"), std::string::npos) << quiet.err;
  const RProcessResult traced = RunCommand(command + "--QXTrace arcade.vlg");
  ASSERT_EQ(traced.status, 0) << traced.err;
  EXPECT_NE(traced.err.find("ALSA lib"), std::string::npos) << traced.err;
}

// The window path: SDL on an X server (Xvfb, llvmpipe), SDL's dummy audio driver. A capture of the
// screen while the demo plays must show the game's starfield and its yellow text.
TEST_F(ExampleGame, ItPlaysInAWindowUnderXvfb) {
  if (RunCommand("command -v xvfb-run && command -v xwd").status != 0) GTEST_SKIP() << "no xvfb-run or xwd";
  std::ofstream(dir.Path() / "capture.sh") << R"(
"$1" --replay "$2" --steps 3000 arcade.vlg 2>vlrun.err &
p=$!
i=0
while [ $i -lt 20 ]; do
  sleep 1
  kill -0 $p 2>/dev/null || break
  xwd -root -silent -out screen.xwd
  i=$((i + 1))
  [ $i -ge 8 ] && break
done
kill $p 2>/dev/null
wait $p
)";
  const RProcessResult r =
      RunCommand("cd " + Quote(dir.Path().string()) + " && env TMPDIR=" + Quote(dir.Path().string()) +
                 " XDG_CONFIG_HOME=" + Quote(dir.Path().string()) +
                 " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 800x600x24' "
                 "sh capture.sh " +
                 Quote(BuiltProgram("vlrun")) + " " + Replay());
  const std::string xwd = ReadFile(dir.Path() / "screen.xwd");
  ASSERT_GE(xwd.size(), 100u) << r.err << ReadFile(dir.Path() / "vlrun.err");
  // The capture's header is big-endian; the pixels follow its colour map, blue first.
  const uint32_t headerSize = Word(xwd, 0, true), width = Word(xwd, 16, true), height = Word(xwd, 20, true);
  const uint32_t bitsPerPixel = Word(xwd, 44, true), bytesPerLine = Word(xwd, 48, true);
  const uint32_t colours = Word(xwd, 76, true);
  ASSERT_TRUE(bitsPerPixel == 24 || bitsPerPixel == 32);
  const size_t start = headerSize + size_t(colours) * 12;
  ASSERT_GE(xwd.size(), start + size_t(bytesPerLine) * height);
  int64_t sky = 0, yellow = 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = start + size_t(y) * bytesPerLine + size_t(x) * (bitsPerPixel / 8);
      const int b = uint8_t(xwd[at]), g = uint8_t(xwd[at + 1]), red = uint8_t(xwd[at + 2]);
      sky += b == 30 && g == 10 && red == 8;
      yellow += red > 200 && g > 200 && b < 100;
    }
  EXPECT_GT(sky, 100000) << "the starfield fills the window";
  EXPECT_GT(yellow, 50) << "the title's best score or the score is drawn";
}

} // namespace
} // namespace vl::test

// Effect chains and 3D placement, heard in the mixed frames: each effect does to the signal what
// its parameters say, the chain keeps its order, and a 3D sound is as loud and as far to the side as
// its place makes it.
#include "sound/Sound_Effect.h"
#include "sound/Sound_Play.h"
#include "tests/support/Test_Sounds.h"
#include "tests/support/Test_Support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace vl::test {
namespace {

class Effects : public ::testing::Test {
protected:
  void SetUp() override {
    SoundLayer().Shutdown();
    SoundLayer().Initialise();
    SoundLayer().SetGlobalVolume(1);
  }
  void TearDown() override { SoundLayer().Shutdown(); }
  int32_t Load(const std::vector<int16_t>& frames, int32_t kind = 0) {
    std::vector<int16_t> stereo;
    for (int16_t f : frames) stereo.insert(stereo.end(), {f, f});
    const int32_t id = SoundLayer().LoadFromMemory(WaveBytes(stereo), kind);
    EXPECT_GE(id, 0);
    return id;
  }
  // One frame at half level, then silence.
  int32_t Impulse(int32_t frames) {
    std::vector<int16_t> samples(size_t(frames), 0);
    samples[0] = 16384;
    return Load(samples);
  }
  int32_t Sine(double hz, int32_t frames, double level) {
    std::vector<int16_t> samples;
    for (int32_t i = 0; i < frames; ++i)
      samples.push_back(
          int16_t(std::lround(level * 32767 * std::sin(2 * std::numbers::pi * hz * i / 44100))));
    return Load(samples);
  }
  int32_t Constant(int32_t frames, int16_t level = 16384, int32_t kind = 0) {
    return Load(std::vector<int16_t>(size_t(frames), level), kind);
  }
  void Set(int32_t id, EEffect type, std::vector<double> values) {
    SoundLayer().SetEffectFields(id, type, values);
  }
  std::vector<float> Pull(int32_t count) {
    std::vector<float> frames(size_t(count) * 2);
    SoundLayer().Mixer().Fill(frames.data(), count);
    return frames;
  }
  static double Peak(const std::vector<float>& out, int32_t from, int32_t to, int channel = 0) {
    double peak = 0;
    for (int32_t i = from; i < to; ++i) peak = std::max(peak, double(std::abs(out[2 * size_t(i) + channel])));
    return peak;
  }
};

TEST(EffectChain, OrderOfTheBitsAndTheDoubledEqualizer) {
  using enum EEffect;
  EXPECT_EQ(EffectOrder(65), (std::vector<EEffect>{Chorus, Equalizer, Equalizer}));
  EXPECT_EQ(EffectOrder(511), (std::vector<EEffect>{Chorus, Echo, Flanger, Gargle, Equalizer, Reverb,
                                                    Compressor, Equalizer, Distortion, EnvironmentReverb}));
  EXPECT_TRUE(EffectOrder(0).empty());
  // Every effect at its defaults makes something of a sine, and nothing that is not a number.
  CEffectChain all(511);
  std::vector<float> frames(2 * 22050);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = 0.5f * float(std::sin(double(i / 2) * 0.0628));
  all.Process(frames.data(), 22050);
  EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](float f) { return std::isfinite(f); }));
  EXPECT_GT(*std::max_element(frames.begin(), frames.end()), 0.001f);
}

// Echoes at each side's delay, each fed back at the feedback; with the pan delay each echo crosses
// to the other side. The echo rings on after the sound has ended.
TEST_F(Effects, EchoDelaysAndFeedsBack) {
  for (const bool cross : {false, true}) {
    SetUp();
    const int32_t id = Impulse(100);
    SoundLayer().SetEffects(id, 2);
    Set(id, EEffect::Echo, {50, 50, 100, 200, cross ? 1.0 : 0.0});
    SoundLayer().Play(id, false);
    const std::vector<float> out = Pull(44100);
    EXPECT_NEAR(out[0], 0.25, 1e-4) << "half dry";
    EXPECT_NEAR(out[2 * 4410], 0.25, 1e-4) << "half wet, on the left after 100 ms";
    EXPECT_NEAR(out[2 * 8820 + 1], 0.25, 1e-4) << "on the right after 200 ms";
    if (!cross) {
      EXPECT_NEAR(out[2 * 8820], 0.125, 1e-4) << "fed back on its own side";
      EXPECT_NEAR(out[2 * 17640 + 1], 0.125, 1e-4);
    } else {
      EXPECT_NEAR(out[2 * 8820], 0.0, 1e-6);
      EXPECT_NEAR(out[2 * (4410 + 8820) + 1], 0.125, 1e-4) << "the left echo crossed to the right";
      EXPECT_NEAR(out[2 * (8820 + 4410)], 0.125, 1e-4) << "the right echo crossed to the left";
    }
    EXPECT_FALSE(SoundLayer().IsPlaying(id));
  }
}

// A square gargle switches the sound fully on and off at its rate; a triangle rises and falls. The
// rate is a whole number (10.5 rounds to 10), and a rate out of range changes nothing.
TEST_F(Effects, GargleModulatesAtItsRate) {
  const int32_t id = Constant(44100);
  SoundLayer().SetEffects(id, 8);
  Set(id, EEffect::Gargle, {10.5, 1});
  Set(id, EEffect::Gargle, {0, 0});
  SoundLayer().Play(id, false);
  std::vector<float> out = Pull(8820);
  EXPECT_NEAR(out[2 * 100], 0.5, 1e-6);
  EXPECT_NEAR(out[2 * 2300], 0.0, 1e-6) << "off for the second half of each 100 ms";
  EXPECT_NEAR(out[2 * 4500], 0.5, 1e-6);
  Set(id, EEffect::Gargle, {10, 0});
  out = Pull(4410);
  EXPECT_NEAR(out[2 * 1102], 0.25, 0.01) << "a quarter period up the triangle";
  EXPECT_NEAR(out[2 * 2205], 0.5, 0.01);
}

// Bits 64 make two equalizer stages; the function sets the first only, so the gain at the centre is
// that one's. The second, at its default 0 dB, leaves the sound as it is.
TEST_F(Effects, EqualizerGainAtItsCentreSetsTheFirstStage) {
  const int32_t id = Sine(1000, 44100, 0.25);
  SoundLayer().SetEffects(id, 64);
  Set(id, EEffect::Equalizer, {1000, 12, 10});
  SoundLayer().Play(id, false);
  const std::vector<float> out = Pull(22050);
  EXPECT_NEAR(Peak(out, 11025, 22050), 0.25 * std::pow(10, 0.5), 0.01); // +10 dB
  SetUp();
  const int32_t away = Sine(1000, 44100, 0.25);
  SoundLayer().SetEffects(away, 64);
  Set(away, EEffect::Equalizer, {8000, 1, 15});
  SoundLayer().Play(away, false);
  EXPECT_NEAR(Peak(Pull(22050), 11025, 22050), 0.25, 0.005) << "far from the centre, nothing changes";
}

// Chorus and flanger swing their delay by depth around the delay: clicks every 10 ms come out late
// by between delay × (1 - depth) and delay × (1 + depth).
TEST_F(Effects, ChorusAndFlangerSwingTheirDelayByTheirDepth) {
  struct RCase {
    EEffect type;
    int32_t bits;
    double delayms, depth;
  };
  for (const RCase& c : {RCase{EEffect::Chorus, 1, 16, 10}, RCase{EEffect::Flanger, 4, 4, 50}}) {
    SetUp();
    std::vector<int16_t> clicks(44100, 0);
    for (size_t i = 0; i < clicks.size(); i += 882) clicks[i] = 16384;
    const int32_t id = Load(clicks);
    SoundLayer().SetEffects(id, c.bits);
    Set(id, c.type, {100, c.depth, 0, 2, 1, c.delayms, 2});
    SoundLayer().Play(id, false);
    const std::vector<float> out = Pull(44100);
    double least = 1e9, most = 0;
    for (int32_t at = 0; at + 882 <= 44100; at += 882) {
      double sum = 0, weighted = 0;
      for (int32_t k = 0; k < 882; ++k)
        sum += out[2 * size_t(at + k)], weighted += k * out[2 * size_t(at + k)];
      least = std::min(least, weighted / sum), most = std::max(most, weighted / sum);
    }
    const double delay = c.delayms * 44.1;
    EXPECT_NEAR(least, delay * (1 - c.depth / 100), 2) << int(c.type);
    EXPECT_NEAR(most, delay * (1 + c.depth / 100), 2) << int(c.type);
  }
}

// The reverb's level falls 60 dB in its reverb time (within a fifth).
TEST_F(Effects, ReverbDecaysInItsTime) {
  for (const double ms : {400.0, 1500.0}) {
    SetUp();
    const int32_t id = Impulse(100);
    SoundLayer().SetEffects(id, 16);
    Set(id, EEffect::Reverb, {0, 0, ms, 0.999});
    SoundLayer().Play(id, false);
    const std::vector<float> out = Pull(44100 * 2);
    const auto level = [&](double from) {
      double energy = 0;
      for (auto i = int32_t(from * 44100); i < int32_t((from + 0.05) * 44100); ++i)
        energy += double(out[2 * size_t(i)]) * out[2 * size_t(i)];
      return 10 * std::log10(energy);
    };
    const double a = ms / 1000 * 0.2, b = ms / 1000 * 0.6;
    const double t60 = 60 / ((level(a) - level(b)) / (b - a));
    EXPECT_NEAR(t60, ms / 1000, ms / 1000 / 5) << ms;
  }
}

// Above the threshold the compressor raises the level by 1/ratio dB for each dB; below it nothing
// changes.
TEST_F(Effects, CompressorReducesTheGainAboveItsThreshold) {
  for (const auto& [level, expected] : {std::pair{16384, -20 + 14.0 / 4}, {1638, -26.0}}) {
    SetUp();
    const int32_t id = Constant(44100, int16_t(level));
    SoundLayer().SetEffects(id, 32);
    Set(id, EEffect::Compressor, {0, 1, 50, -20, 4, 0});
    SoundLayer().Play(id, false);
    const std::vector<float> out = Pull(22050);
    EXPECT_NEAR(20 * std::log10(out[2 * 20000]), expected, 0.5) << level;
  }
}

// Clearing the chain with 0 leaves the sound as it is; a multimedia sound gets no effects at all.
TEST_F(Effects, ZeroClearsAndMultimediaSoundsGetNone) {
  const int32_t id = Impulse(100);
  SoundLayer().SetEffects(id, 2);
  SoundLayer().SetEffects(id, 0);
  SoundLayer().Play(id, false);
  EXPECT_EQ(Peak(Pull(44100), 1, 44100), 0.0);

  TScratchDir dir;
  std::ofstream(dir / "level.wav", std::ios::binary) << ConstantWave(4410, 16384);
  const int32_t media = SoundLayer().LoadFromFile(dir / "level.wav", 3);
  SoundLayer().SetEffects(media, 8);
  SoundLayer().Play(media, false);
  const std::vector<float> out = Pull(4000);
  EXPECT_NEAR(out[2 * 3000], 0.5, 1e-6);
}

TEST_F(Effects, ThreeDLevelsByDistanceSideAndCone) {
  struct RCase {
    const char* what;
    R3DSound sound;
    double left, right;
  };
  const auto at = [](double x, double y, double z) {
    R3DSound s;
    s.s3_position = {x, y, z};
    return s;
  };
  R3DSound far = at(0, 0, 8), facing = at(0, 0, 1), away = at(0, 0, 1);
  far.s3_maxdistance = 4;
  facing.s3_cone = {0, 0, -1}, away.s3_cone = {0, 0, 1};
  for (R3DSound* s : {&facing, &away})
    s->s3_insideangle = 90, s->s3_outsideangle = 180, s->s3_outsidevolume = -5000;
  const RCase cases[] = {
      {"at the minimum distance", at(0, 0, 1), 1, 1},
      {"at twice the minimum distance", at(0, 0, 2), 0.5, 0.5},
      {"past the maximum distance", far, 0.25, 0.25},
      {"on the right", at(1, 0, 0), std::sqrt(0.2), 1},
      {"on the left", at(-2, 0, 0), 0.5, 0.5 * std::sqrt(0.2)},
      {"facing the listener", facing, 1, 1},
      {"facing away", away, 0.003162, 0.003162},
  };
  for (const RCase& c : cases) {
    SetUp();
    const int32_t id = Constant(4410, 16384, 2);
    SoundLayer().Change3D(id, [&](R3DSound& s) { s = c.sound; });
    SoundLayer().Play(id, false);
    const std::vector<float> out = Pull(64);
    EXPECT_NEAR(out[0] / 0.5, c.left, c.left * 1e-3) << c.what;
    EXPECT_NEAR(out[1] / 0.5, c.right, c.right * 1e-3) << c.what;
  }
}

// Moving away at the speed of sound, a sound plays at half speed: it lasts twice as long. Coming
// closer, it plays faster.
TEST_F(Effects, ThreeDDopplerSlowsASoundMovingAway) {
  const int32_t id = Constant(4410, 16384, 2);
  SoundLayer().Change3D(id, [](R3DSound& s) {
    s.s3_position = {0, 0, 1};
    s.s3_velocity = {0, 0, 343.3};
  });
  SoundLayer().Play(id, false);
  const std::vector<float> out = Pull(10000);
  EXPECT_NEAR(out[2 * 8800], 0.5, 1e-6);
  EXPECT_EQ(out[2 * 8830], 0.0f);
  EXPECT_NEAR(Hear3D(R3DSound{{0, 0, 1}, {0, 0, -34.33}}).h3_pitch, 343.3 / (343.3 - 34.33), 1e-9);
}

} // namespace
} // namespace vl::test

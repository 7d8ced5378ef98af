// A game with a sound effect and MIDI music played headless with --audio-capture: the capture is
// read back and the sound's samples and the music's level checked at their places.
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Sounds.h"
#include "tests/support/Test_Support.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace vl::test {
namespace {

// The 16-bit frames of a capture, checked to be 44 100 Hz stereo PCM.
std::vector<int16_t> ReadCapture(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(40), bytes.size() - 44);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// A project in the scratch folder's "game" folder, packed to game.vlg and played headless there
// with its sound captured to out.wav.
class SoundGame : public ::testing::Test {
protected:
  std::filesystem::path Folder() {
    std::filesystem::create_directories(dir.Path() / "game");
    return dir.Path() / "game";
  }
  void Pack(const std::string& project) {
    std::ofstream(Folder() / "game.json") << project;
    const RProcessResult packed = RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(Folder().string()) +
                                             " -o " + Quote(dir / "game.vlg"));
    ASSERT_EQ(packed.status, 0) << packed.err;
  }
  RProcessResult Play(const std::string& options) {
    return RunCommand("cd " + Quote(dir.Path().string()) + " && env XDG_CONFIG_HOME=" +
                      Quote(dir.Path().string()) + " " + Quote(BuiltProgram("vlrun")) + " --headless " +
                      options + " --audio-capture " + Quote(dir / "out.wav") + " " + Quote(dir / "game.vlg"));
  }
  std::vector<int16_t> Capture() { return ReadCapture(dir / "out.wav"); }
  TScratchDir dir;
};

TEST_F(SoundGame, EffectAndMusicInTheCapture) {
  // A quarter second at half level, then the music from the thirtieth step on (0.97 s).
  std::ofstream(Folder() / "tone.wav", std::ios::binary) << ConstantWave(11025, 16384);
  std::ofstream(Folder() / "song.mid", std::ios::binary) << OneNoteMidi();
  Pack(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "sounds": [{"name": "snd_tone", "file": "tone.wav"},
               {"name": "snd_song", "file": "song.mid", "kind": "background"}],
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "sound_play(snd_tone); sound_play(99); t = 0"}]},
      {"type": "step", "actions": [{"code": "t += 1; if (t == 30) sound_loop(snd_song)"}]}]}],
    "rooms": [{"name": "rm", "speed": 30, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j");
  const RProcessResult run = Play("--steps 60");
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream log(dir / "game_errors.log");
  const std::string errors{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_NE(errors.find("Sound does not exist."), std::string::npos) << errors;

  const std::vector<int16_t> s = Capture();
  ASSERT_GE(s.size(), size_t(2 * 88000)) << "about two seconds of sound";
  // The effect from the first frame, at its level, then silence until the music.
  for (size_t f : {size_t(0), size_t(5000), size_t(11024)}) {
    EXPECT_NEAR(s[2 * f], 16384, 1) << f;
    EXPECT_NEAR(s[2 * f + 1], 16384, 1) << f;
  }
  for (size_t f : {size_t(11025), size_t(30000), size_t(40000)}) EXPECT_EQ(s[2 * f], 0) << f;
  double sum = 0;
  const size_t from = 2 * 46000, to = 2 * 88000;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  EXPECT_GT(std::sqrt(sum / double(to - from)) / 32768.0, 0.003);
}

// The effects a sound's record names are chained when it loads, and scripts set them; a 3D sound is
// placed by its script: half as loud at twice the minimum distance, the far ear softer.
TEST_F(SoundGame, EffectsAnd3DSetByTheGame) {
  std::ofstream(Folder() / "tone.wav", std::ios::binary) << ConstantWave(11025, 16384);
  std::ofstream(Folder() / "hum.wav", std::ios::binary) << ConstantWave(44100, 16384);
  Pack(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "sounds": [{"name": "snd_tone", "file": "tone.wav", "effects": 8},
               {"name": "snd_hum", "file": "hum.wav", "kind": "3d"}],
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "sound_effect_gargle(snd_tone, 10, 1); sound_play(snd_tone); t = 0"}]},
      {"type": "step", "actions": [{"code": "t += 1; if (t == 15) { sound_3d_set_sound_position(snd_hum, 2, 0, 0); sound_play(snd_hum) }"}]}]}],
    "rooms": [{"name": "rm", "speed": 30, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j");
  const RProcessResult run = Play("--steps 30");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<int16_t> s = Capture();
  ASSERT_GE(s.size(), size_t(2 * 40000));
  // A square gargle at 10 Hz: on for 50 ms, off for 50 ms.
  EXPECT_NEAR(s[2 * 1000], 16384, 1);
  EXPECT_EQ(s[2 * 3000], 0);
  EXPECT_NEAR(s[2 * 5000], 16384, 1);
  // Two units to the right, the minimum distance 1: half level on the right, the left ear softer.
  EXPECT_NEAR(s[2 * 30000 + 1], 8192, 2);
  EXPECT_NEAR(s[2 * 30000], 8192 * std::sqrt(0.2), 2);
}

// The player's volume, from the config file or --volume (which wins), scales everything heard.
TEST_F(SoundGame, PlayerVolumeFromTheConfigAndTheCommandLine) {
  std::ofstream(Folder() / "tone.wav", std::ios::binary) << ConstantWave(11025, 16384);
  Pack(R"j({
    "sounds": [{"name": "snd_tone", "file": "tone.wav"}],
    "objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code": "sound_play(snd_tone)"}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j");
  std::ofstream(dir / "my.conf") << "volume = 50\n";
  for (const auto& [options, level] : {std::pair{"", 8192}, {"--volume 25", 4096}}) {
    const RProcessResult run = Play(std::string("--steps 5 --config my.conf ") + options);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<int16_t> s = Capture();
    ASSERT_GE(s.size(), size_t(2000));
    EXPECT_NEAR(s[1000], level, 1) << options;
  }
}

// A media file played by alias with `wait`: the step waits, headless on its clock, until the sound
// has played, and the capture holds it from its start.
TEST_F(SoundGame, MediaCommandWaitsForItsSoundToEnd) {
  std::ofstream(dir / "beep.wav", std::ios::binary) << ConstantWave(22050, 16384);
  Pack(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "show_debug_message('open [' + MCI_command('open beep.wav type waveaudio alias b') + ']'); MCI_command('play b wait'); show_debug_message(MCI_command('status b mode') + ' ' + MCI_command('status b position') + ' [' + MCI_command('play nothing') + ']')"}]}]}],
    "rooms": [{"name": "rm", "speed": 30, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j");
  const RProcessResult run = Play("--steps 3");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "open []\nstopped 500 []\n");
  const std::vector<int16_t> s = Capture();
  ASSERT_GE(s.size(), size_t(2 * 22050));
  EXPECT_NEAR(s[0], 16384, 1);
  EXPECT_NEAR(s[2 * 22049], 16384, 1);
}

} // namespace
} // namespace vl::test

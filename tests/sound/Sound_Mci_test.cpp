// The media command interpreter: the cdaudio device on a fake drive, files played by alias and
// heard in the mixed frames, failing commands answering "", and the cd_ functions sending exactly
// their command strings.
#include "platform/Platform.h"
#include "sound/Function_Cd.h"
#include "sound/Sound_Mci.h"
#include "sound/Sound_Play.h"
#include "tests/library/Function_Test_Support.h"
#include "tests/support/Test_Sounds.h"
#include "tests/support/Test_Support.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>
#include <vector>

namespace vl::test {
namespace {

// Five tracks of 100 seconds; each sector plays a constant level of 1000 times its track number.
class TFakeDrive final : public TCdDrive {
public:
  // Track t starts at sector t*7500 and runs 7500 sectors, so the five tracks sit back to back and
  // cover sectors 0 to 37499.
  TFakeDrive() {
    fd_disc.cd_present = true;
    for (int32_t t = 0; t < 5; ++t) fd_disc.cd_tracks.push_back({t * 7500, 7500, true});
  }
  RCdDisc Disc() override { return fd_disc; }
  // Sets the half-open range [from, to) that Take reads and restarts the count within the current
  // sector.
  void Read(int32_t from, int32_t to) override { fd_next = from, fd_to = to, fd_within = 0; }
  // Fills interleaved stereo frames with the same value on both channels. The value is 1000 times
  // the one-based track, taken from fd_next / 7500; for example, sector 7600 gives 7600/7500 = 1
  // and a level of 2000. It moves to the next sector every kCdSectorFrames frames and returns
  // fewer than count once the range runs out.
  int32_t Take(int16_t* frames, int32_t count) override {
    int32_t n = 0;
    for (; n < count && fd_next < fd_to; ++n) {
      frames[2 * n] = frames[2 * n + 1] = int16_t(1000 * (fd_next / 7500 + 1));
      if (++fd_within == kCdSectorFrames) fd_within = 0, ++fd_next;
    }
    return n;
  }
  // Shrinks the range to empty so that the next Take returns 0.
  void StopReading() override { fd_to = fd_next; }
  // Records the last door request so that a test can check what the interpreter asked of the
  // drive.
  void SetDoor(bool open) override { fd_door = open ? "open" : "closed"; }

  RCdDisc fd_disc;
  int32_t fd_next = 0, fd_to = 0, fd_within = 0;
  std::string fd_door;
};

class Mci : public ::testing::Test {
protected:
  void SetUp() override {
    SoundLayer().Shutdown();
    SoundLayer().Initialise();
  }
  void TearDown() override { SoundLayer().Shutdown(); }
  // Names resolve inside the scratch directory, trace lines are kept for checks, and waiting
  // advances the mixer instead of the wall clock.
  RMciHost Host() {
    RMciHost host;
    host.mh_resolve = [this](std::string_view name) { return (dir.Path() / std::string(name)).string(); };
    host.mh_trace = [this](const std::string& line) { traced.push_back(line); };
    // Waiting on a virtual clock: the mixer is pulled for the time waited.
    host.mh_wait = [this](int64_t us) {
      // Microseconds become frames at 44100 Hz; for example, 100000 us pulls 4410 frames.
      Pull(int32_t(us * 44100 / 1000000));
      return true;
    };
    return host;
  }
  // Returns count interleaved stereo frames, which is two floats per frame.
  std::vector<float> Pull(int32_t count) {
    std::vector<float> frames(size_t(count) * 2);
    SoundLayer().Mixer().Fill(frames.data(), count);
    return frames;
  }
  // Takes the RMS over both channels together. An empty vector gives 0/0, which is NaN.
  static double Rms(const std::vector<float>& out) {
    double sum = 0;
    for (float s : out) sum += double(s) * s;
    return std::sqrt(sum / double(out.size()));
  }

  TScratchDir dir;
  std::vector<std::string> traced;
};

TEST_F(Mci, CdAudioPlaysPausesSeeksAndAnswersInItsTimeFormats) {
  TFakeDrive drive;
  CMediaCommands mci(SoundLayer().Mixer(), drive, Host());
  EXPECT_EQ(mci.Send("open cdaudio"), "");
  EXPECT_EQ(mci.Send("open cdaudio"), "") << "opening it again is no error";
  EXPECT_EQ(mci.Send("status cdaudio media present"), "true");
  EXPECT_EQ(mci.Send("status cdaudio number of tracks"), "5");
  EXPECT_EQ(mci.Send("status cdaudio mode"), "stopped");
  EXPECT_EQ(mci.Send("status cdaudio time format"), "msf");
  // Five tracks of 100 s make 500 s, which is 8 minutes 20 seconds in minutes:seconds:frames.
  EXPECT_EQ(mci.Send("status cdaudio length"), "08:20:00");

  EXPECT_EQ(mci.Send("set cdaudio time format tmsf wait"), "");
  // In tmsf, "to 3" ends at the start of track 3, so only track 2 plays.
  EXPECT_EQ(mci.Send("play cdaudio from 2 to 3"), "");
  std::vector<float> out = Pull(44100);
  // The last of one second's frames still carries track 2's level of 2000.
  EXPECT_NEAR(out[2 * 44099], 2000 / 32768.0, 1e-6) << "track 2 is heard";
  // Exactly one second has been pulled, so the position is track 2 at 0 min 1 s 0 frames.
  EXPECT_EQ(mci.Send("status cdaudio position"), "02:00:01:00");
  EXPECT_EQ(mci.Send("status cdaudio mode"), "playing");
  EXPECT_EQ(mci.Send("pause cdaudio"), "");
  EXPECT_EQ(mci.Send("status cdaudio mode"), "paused");
  // While paused the output is silent and the position does not move, as the next check confirms.
  EXPECT_EQ(Rms(Pull(4410)), 0.0);
  EXPECT_EQ(mci.Send("status cdaudio position"), "02:00:01:00");
  EXPECT_EQ(mci.Send("resume cdaudio"), "");
  EXPECT_NEAR(Pull(64)[0], 2000 / 32768.0, 1e-6);
  // Starting at 1:38 into track 2 leaves 2 s before track 3, so pulling 3 s runs past the end and
  // playback stops there.
  EXPECT_EQ(mci.Send("play cdaudio from 2:1:38 to 3"), "");
  Pull(44100 * 3);
  EXPECT_EQ(mci.Send("status cdaudio mode"), "stopped") << "at the start of track 3";
  EXPECT_EQ(mci.Send("status cdaudio position"), "03:00:00:00");
  EXPECT_EQ(mci.Send("play cdaudio"), "") << "plays on from where it is, to the end of the disc";
  EXPECT_NEAR(Pull(64)[0], 3000 / 32768.0, 1e-6);

  // 4:1:15 is 75 s into track 4.
  EXPECT_EQ(mci.Send("seek cdaudio to 4:1:15"), "");
  EXPECT_EQ(mci.Send("status cdaudio position"), "04:01:15:00");
  EXPECT_EQ(mci.Send("set cdaudio time format milliseconds"), "");
  // Track 4 starts at 300 s, so 300 s + 75 s gives 375000 ms.
  EXPECT_EQ(mci.Send("status cdaudio position"), "375000");
  EXPECT_EQ(mci.Send("status cdaudio length track 2"), "100000");
  // The position of a track is where it starts; track 3 starts at 200 s.
  EXPECT_EQ(mci.Send("status cdaudio position track 3"), "200000");
  // 450 s lies in track 5, which starts at 400 s, so the level heard is 5000.
  EXPECT_EQ(mci.Send("play cdaudio from 450000"), "");
  EXPECT_NEAR(Pull(64)[0], 5000 / 32768.0, 1e-6);
  EXPECT_EQ(mci.Send("stop cdaudio"), "");
  EXPECT_EQ(mci.Send("set cdaudio door open"), "");
  EXPECT_EQ(drive.fd_door, "open");

  // Failing commands answer "" and say why in the trace.
  traced.clear();
  // The causes are, in turn: an unknown status item, a time beyond the 500 s disc, an unknown
  // verb, a missing device, a reversed range and an unclosed quote.
  for (const char* bad : {"status cdaudio nonsense", "play cdaudio from 999999", "frobnicate cdaudio",
                          "status", "play cdaudio from 2 to 1", "open \"unclosed"})
    EXPECT_EQ(mci.Send(bad), "") << bad;
  // Each failing command adds exactly one trace line, and the line quotes the command.
  EXPECT_EQ(traced.size(), 6u);
  EXPECT_NE(traced[0].find("status cdaudio nonsense"), std::string::npos) << traced[0];

  // With an empty disc description the drive reports no media, and play has nothing to start.
  drive.fd_disc = RCdDisc();
  EXPECT_EQ(mci.Send("status cdaudio media present"), "false");
  EXPECT_EQ(mci.Send("status cdaudio mode"), "not ready");
  EXPECT_EQ(mci.Send("play cdaudio"), "");
}

// An MP3 file as a test writes it: a second of a 1 kHz sine of the amplitude.
void WriteMp3(const std::filesystem::path& file, int16_t amplitude) {
  // libsndfile is asked for stereo MPEG Layer III at 44100 Hz. The write count is in samples, so
  // 88200 shorts are one second of frames.
  SF_INFO info{};
  info.samplerate = 44100, info.channels = 2, info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  std::vector<short> samples;
  for (int i = 0; i < 44100; ++i) {
    const auto v = short(std::lround(amplitude * std::sin(2 * 3.14159265358979 * 1000 * i / 44100)));
    samples.insert(samples.end(), {v, v});
  }
  sf_write_short(out, samples.data(), sf_count_t(samples.size()));
  sf_close(out);
}

TEST_F(Mci, FilesPlayPauseLoopAndStopByAlias) {
  WriteMp3(dir / "music.mp3", 8000);
  std::ofstream(dir / "song.mid", std::ios::binary) << OneNoteMidi();
  TFakeDrive drive;
  CMediaCommands mci(SoundLayer().Mixer(), drive, Host());
  const auto rms = [&](int32_t frames) {
    std::vector<float> out = Pull(frames);
    return Rms(out);
  };

  EXPECT_EQ(mci.Send("open \"music.mp3\" type mpegvideo alias Music"), "");
  // Lengths are in milliseconds here. The range allows the decoded length to exceed the one second
  // written.
  const int length = std::stoi(mci.Send("status music length"));
  EXPECT_GE(length, 1000);
  EXPECT_LE(length, 1100);
  // The alias matches whatever its case: it was opened as "Music" and is used as "MUSIC" and
  // "music".
  EXPECT_EQ(mci.Send("play MUSIC"), "");
  Pull(4410);
  // The sine's level as the decoder gives it, about its RMS (the encoder shapes it a little).
  const double level = rms(4410);
  // A sine of amplitude A has an RMS of A/√2, here 8000/32768/1.414 ≈ 0.173.
  EXPECT_NEAR(level, 8000 / 32768.0 / std::sqrt(2.0), 0.05);
  EXPECT_EQ(mci.Send("pause music"), "");
  EXPECT_EQ(mci.Send("status music mode"), "paused");
  EXPECT_EQ(Rms(Pull(4410)), 0.0);
  // 4410 + 4410 frames were pulled before the pause, which is 200 ms.
  EXPECT_EQ(mci.Send("status music position"), "200");
  EXPECT_EQ(mci.Send("resume music"), "");
  EXPECT_NEAR(rms(4410), level, level / 20);
  // 500 is half of the full 1000 restored below, and it halves the RMS.
  EXPECT_EQ(mci.Send("setaudio music volume to 500"), "");
  EXPECT_NEAR(rms(4410), level / 2, level / 40);
  EXPECT_EQ(mci.Send("stop music"), "");
  EXPECT_EQ(mci.Send("status music mode"), "stopped");

  // Looping a part: after the part's end it starts again.
  EXPECT_EQ(mci.Send("setaudio music volume to 1000"), "");
  // After one second of a 100 ms part the sound is still playing, and the position stays inside
  // the part.
  EXPECT_EQ(mci.Send("play music from 300 to 400 repeat"), "");
  Pull(44100);
  EXPECT_NEAR(rms(4410), level, level / 20) << "still heard after many times its part";
  EXPECT_EQ(mci.Send("status music mode"), "playing");
  const int position = std::stoi(mci.Send("status music position"));
  EXPECT_GE(position, 300);
  EXPECT_LE(position, 400);
  EXPECT_EQ(mci.Send("close music"), "");
  // After close, "music" is neither an alias nor a file name, so the status fails and answers "".
  EXPECT_EQ(mci.Send("status music mode"), "") << "closed, and no file is called music";

  // MIDI through the synthesizer; `wait` returns when it has played to its end.
  EXPECT_EQ(mci.Send("open song.mid alias song"), "");
  EXPECT_EQ(mci.Send("status song length"), "2000");
  EXPECT_EQ(mci.Send("play song"), "");
  EXPECT_GT(Rms(Pull(22050)), 0.003);
  EXPECT_EQ(mci.Send("pause song"), "");
  EXPECT_EQ(Rms(Pull(4410)), 0.0);
  EXPECT_EQ(mci.Send("stop song"), "");
  // wait returns only after playback ends; the host's mh_wait pulls the mixer meanwhile, so the
  // position ends at the song's full 2000 ms.
  EXPECT_EQ(mci.Send("play song from 0 wait"), "");
  EXPECT_EQ(mci.Send("status song mode"), "stopped");
  EXPECT_EQ(mci.Send("status song position"), "2000");
  EXPECT_EQ(mci.Send("close all"), "");
  // Opening a missing file fails like any other command, and no alias "gone" is left behind.
  EXPECT_EQ(mci.Send("open missing.mp3 alias gone"), "");
  EXPECT_EQ(mci.Send("status gone mode"), "");
}

class CdFunctions : public Mci {
protected:
  void SetUp() override {
    // The static local makes registration happen once per process, however many tests use this
    // fixture.
    static const bool registered = (Register_Function_Cd(), Register_Actions_Cd(), true);
    (void)registered;
    // The fake drive is installed before Mci::SetUp initialises the sound layer, and the real one
    // is put back only after the layer is shut down.
    kept = std::move(Services().sv_cd);
    Services().sv_cd = std::make_unique<TFakeDrive>();
    Mci::SetUp();
  }
  void TearDown() override {
    Mci::TearDown();
    Services().sv_cd = std::move(kept);
  }
  // The commands a call sends, one line each.
  std::string Sent(std::string_view name, std::initializer_list<RValue> args, RValue* result = nullptr) {
    std::string sent;
    SoundLayer().MediaCommands().Watch([&](std::string_view c) { sent += std::string(c) + "\n"; });
    const RValue r = CallFunction(name, args);
    if (result) *result = r;
    SoundLayer().MediaCommands().Watch(nullptr);
    return sent;
  }
  // The cast holds because SetUp installed a TFakeDrive.
  TFakeDrive& Drive() { return static_cast<TFakeDrive&>(*Services().sv_cd); }
  std::unique_ptr<TCdDrive> kept;
};

TEST_F(CdFunctions, WithoutADiscTheTestsAreFalseAndTheQueriesZero) {
  Drive().fd_disc = RCdDisc();
  // The presence check that each call makes before it acts on the disc.
  const std::string present = "open cdaudio\nstatus cdaudio media present\n";
  struct RCase {
    const char* name;
    std::initializer_list<RValue> args;
    std::string sent;
  };
  const RCase cases[] = {
      {"cd_init", {}, "close cdaudio\nopen cdaudio\n"},
      {"cd_present", {}, present},
      {"cd_number", {}, "open cdaudio\n" + present},
      {"cd_playing", {}, "open cdaudio\n" + present},
      {"cd_paused", {}, "open cdaudio\n" + present},
      {"cd_track", {}, "open cdaudio\nset cdaudio time format tmsf wait\n" + present},
      {"cd_length",
       {},
       "open cdaudio\nset cdaudio time format ms wait\n" + present + "set cdaudio time format tmsf wait\n"},
      {"cd_track_length", {RValue(0.0)}, "open cdaudio\n"},
      {"cd_track_length", {RValue(1.0)}, "open cdaudio\nopen cdaudio\n" + present},
      {"cd_position",
       {},
       "open cdaudio\nset cdaudio time format milliseconds wait\n" + present +
           "set cdaudio time format tmsf wait\n"},
      {"cd_track_position", {}, "open cdaudio\nset cdaudio time format tmsf wait\n" + present},
      {"cd_play", {RValue(1.0), RValue(2.0)}, present},
      {"cd_stop", {}, present},
      {"cd_pause", {}, present},
      {"cd_resume", {}, present},
      {"cd_set_position", {RValue(1000.0)}, present},
      {"cd_set_track_position", {RValue(1000.0)}, present},
      {"cd_open_door", {}, "open cdaudio\nset cdaudio door open\n"},
      {"cd_close_door", {}, "open cdaudio\nset cdaudio door closed\n"},
      {"action_cd_present", {}, present},
  };
  for (const RCase& c : cases) {
    RValue result;
    EXPECT_EQ(Sent(c.name, c.args, &result), c.sent) << c.name;
    // With no disc, every function answers 0.
    EXPECT_EQ(result.Real(), 0.0) << c.name;
  }
  EXPECT_EQ(CallFunction("MCI_command", {RValue("status cdaudio number of tracks")}).Str(), "");
}

TEST_F(CdFunctions, PlayingTracksAndPositionsOnADisc) {
  const std::string present = "open cdaudio\nstatus cdaudio media present\n";
  const std::string tmsf = "set cdaudio time format tmsf wait\n";
  EXPECT_EQ(CallFunction("cd_number", {}).Real(), 5);
  // The end track is inclusive and is sent as the track after it; a start of 0 is sent as track 1.
  EXPECT_EQ(Sent("cd_play", {RValue(0.0), RValue(1.0)}),
            present + tmsf + "open cdaudio\n" + present +
                "status cdaudio number of tracks\nplay cdaudio from 1 to 2\n");
  EXPECT_EQ(CallFunction("cd_playing", {}).Real(), 1);
  EXPECT_EQ(CallFunction("cd_track", {}).Real(), 1);
  // An end beyond the 5 tracks sends no "to", so the disc plays to its end.
  EXPECT_EQ(Sent("cd_play", {RValue(2.0), RValue(9.0)}),
            present + tmsf + "open cdaudio\n" + present +
                "status cdaudio number of tracks\nplay cdaudio from 2\n");
  // A reversed range stops after the time format and sends no play.
  EXPECT_EQ(Sent("cd_play", {RValue(3.0), RValue(2.0)}), present + tmsf) << "nothing after the time format";
  // The leading presence check and time format are cut off before comparing.
  EXPECT_EQ(Sent("cd_play", {RValue(4.0), RValue(4.0)}).substr(present.size() + tmsf.size()),
            "open cdaudio\n" + present + "status cdaudio number of tracks\nplay cdaudio from 4 to 5\n");
  // 75500 ms into the current track 4 is sent as 4:1:15; the half second is dropped, so the track
  // position below reads 75000.
  const std::string sent = Sent("cd_set_track_position", {RValue(75500.0)});
  EXPECT_NE(sent.find("play cdaudio from 4:1:15\nset cdaudio time format tmsf\n"), std::string::npos) << sent;
  EXPECT_EQ(CallFunction("cd_track_position", {}).Real(), 75000);
  // 300 s before track 4 plus 75 s gives 375000 ms.
  EXPECT_EQ(CallFunction("cd_position", {}).Real(), 375000);
  EXPECT_EQ(CallFunction("cd_track_length", {RValue(2.0)}).Real(), 100000);
  EXPECT_EQ(CallFunction("cd_length", {}).Real(), 500000);
  EXPECT_EQ(CallFunction("cd_pause", {}).Real(), 0);
  EXPECT_EQ(CallFunction("cd_paused", {}).Real(), 1);
  EXPECT_EQ(CallFunction("action_cd_playing", {}).Real(), 0);
  EXPECT_EQ(CallFunction("cd_resume", {}).Real(), 0);
  EXPECT_EQ(CallFunction("cd_playing", {}).Real(), 1);
  EXPECT_EQ(CallFunction("cd_stop", {}).Real(), 0);
  // After stop, cd_paused reports 1.
  EXPECT_EQ(CallFunction("cd_paused", {}).Real(), 1) << "stopped counts as paused";
  EXPECT_EQ(CallFunction("MCI_command", {RValue("status cdaudio number of tracks")}).Str(), "5");
}

} // namespace
} // namespace vl::test

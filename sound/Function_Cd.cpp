/*
 * CD audio is driven entirely through text commands to the sound layer's media command
 * interpreter. Each answer is cut to a small buffer and then compared or scanned for digits. Most
 * functions first open the device, ask whether a disc is present and set the time format. Those
 * that switch to milliseconds set it back to tmsf afterwards, so that track-based queries such as
 * Track read "tt:mm:ss:ff" positions. The tables map script names to these functions, and the
 * actions reuse the same ones.
 */
#include "sound/Function_Cd.h"

#include "script/Builtin.h"
#include "sound/Sound_Play.h"

#include <cstdint>
#include <string>

namespace vl {

namespace {

// A command to the interpreter and its answer, as much of it as the answer buffer holds.
std::string Send(const std::string& command, size_t buffer = 20) {
  // Answers are cut to 20 bytes by default, while MCI_command allows 255.
  return SoundLayer().MediaCommands().Send(command).substr(0, buffer);
}

// The answer's digits in order, read as a number; 0 when it has none.
int64_t ReadNumber(std::string_view answer) {
  int64_t v = 0;
  for (char c : answer)
    if (c >= '0' && c <= '9' && v < INT64_MAX / 10 - 9) v = v * 10 + (c - '0');
  return v;
}

bool Present() {
  Send("open cdaudio");
  return Send("status cdaudio media present") == "true";
}

int64_t Number() {
  Send("open cdaudio");
  return Present() ? ReadNumber(Send("status cdaudio number of tracks")) : 0;
}

bool Playing() {
  Send("open cdaudio");
  return Present() && Send("status cdaudio mode") == "playing";
}

int64_t Track() {
  Send("open cdaudio");
  Send("set cdaudio time format tmsf wait");
  // Only the first two characters, the track part of a tmsf position, are read, so "03:01:20:00"
  // gives 3.
  return Present() ? ReadNumber(Send("status cdaudio position").substr(0, 2)) : 0;
}

void Play(int64_t first, int64_t last) {
  if (!Present()) return;
  Send("set cdaudio time format tmsf wait");
  // A reversed range plays nothing, even though the time format has already been set.
  if (last < first) return;
  if (first <= 0) first = 1;
  // The end point is the start of the track after last: first 2 and last 3 on a five-track disc
  // sends "play cdaudio from 2 to 4". A last at or beyond the final track plays to the end of the
  // disc.
  if (last < Number())
    Send("play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1));
  else
    Send("play cdaudio from " + std::to_string(first));
}

void cd_init(RCall& c) {
  Send("close cdaudio");
  Send("open cdaudio");
  c.Return(0.0);
}

void cd_present(RCall& c) {
  c.Return(Present() ? 1.0 : 0.0);
}

void cd_number(RCall& c) {
  c.Return(double(Number()));
}

void cd_playing(RCall& c) {
  c.Return(Playing() ? 1.0 : 0.0);
}

void cd_paused(RCall& c) {
  Send("open cdaudio");
  bool paused = false;
  // A stopped disc counts as paused too.
  if (Present()) paused = Send("status cdaudio mode") == "paused" || Send("status cdaudio mode") == "stopped";
  c.Return(paused ? 1.0 : 0.0);
}

void cd_track(RCall& c) {
  c.Return(double(Track()));
}

void cd_length(RCall& c) {
  Send("open cdaudio");
  Send("set cdaudio time format ms wait");
  const int64_t length = Present() ? ReadNumber(Send("status cdaudio length wait")) : 0;
  Send("set cdaudio time format tmsf wait");
  c.Return(double(length));
}

void cd_track_length(RCall& c) {
  const int64_t n = c.Whole64(0);
  Send("open cdaudio");
  // 0 is returned before n is checked, so a track number below 1 or above the disc's track count
  // gives 0.
  c.Return(0.0);
  if (n <= 0 || n > Number()) return;
  Send("set cdaudio time format milliseconds wait");
  const int64_t length = Present() ? ReadNumber(Send("status cdaudio length track " + std::to_string(n))) : 0;
  Send("set cdaudio time format tmsf wait");
  c.Return(double(length));
}

void cd_position(RCall& c) {
  Send("open cdaudio");
  Send("set cdaudio time format milliseconds wait");
  const int64_t position = Present() ? ReadNumber(Send("status cdaudio position")) : 0;
  Send("set cdaudio time format tmsf wait");
  c.Return(double(position));
}

// Minutes from the fourth character of "tt:mm:ss:ff", seconds from the seventh.
void cd_track_position(RCall& c) {
  Send("open cdaudio");
  Send("set cdaudio time format tmsf wait");
  int64_t ms = 0;
  if (Present()) {
    const std::string p = Send("status cdaudio position");
    const auto part = [&](size_t at) { return at < p.size() ? ReadNumber(p.substr(at, 2)) : 0; };
    // For "02:01:20:00" this is 1 * 60000 + 20 * 1000 = 80000. A too short answer contributes 0
    // for its missing parts, and frames are ignored.
    ms = part(3) * 60000 + part(6) * 1000;
  }
  c.Return(double(ms));
}

void cd_play(RCall& c) {
  Play(c.Whole64(0), c.Whole64(1));
  c.Return(0.0);
}

template <const char* Command>
void WhenPresent(RCall& c) {
  if (Present()) Send(Command);
  c.Return(0.0);
}
constexpr char kStop[] = "stop cdaudio", kPause[] = "pause cdaudio", kResume[] = "play cdaudio";

void cd_set_position(RCall& c) {
  const int64_t ms = c.Whole64(0);
  if (Present()) {
    Send("set cdaudio time format milliseconds wait");
    // While the disc is playing, play restarts from the new position; otherwise the head only
    // seeks there.
    Send((Playing() ? "play cdaudio from " : "seek cdaudio to ") + std::to_string(ms));
    Send("set cdaudio time format tmsf");
  }
  c.Return(0.0);
}

void cd_set_track_position(RCall& c) {
  const int64_t ms = c.Whole64(0);
  if (Present()) {
    if (const int64_t track = Track(); track > 0) {
      // For ms = 125000 on track 3 this builds "3:2:5", in whole seconds only.
      const std::string p =
          std::to_string(track) + ":" + std::to_string(ms / 60000) + ":" + std::to_string(ms % 60000 / 1000);
      Send("set cdaudio time format tmsf wait");
      Send((Playing() ? "play cdaudio from " : "seek cdaudio to ") + p);
      Send("set cdaudio time format tmsf");
    }
  }
  c.Return(0.0);
}

template <bool Open>
void Door(RCall& c) {
  Send("open cdaudio");
  Send(Open ? "set cdaudio door open" : "set cdaudio door closed");
  c.Return(0.0);
}

void MCI_command(RCall& c) {
  // The script's text goes to the interpreter unchanged, and its answer, up to 255 bytes, is the
  // result.
  c.Return(Send(std::string(c.Str(0)), 255));
}

// The CD actions ask and command as the functions do.
void action_cd_play(RCall& c) {
  cd_play(c);
}

const RBuiltin kCdFunctions[] = {
    {"cd_init", Builtin<cd_init>, ""},
    {"cd_present", Builtin<cd_present>, ""},
    {"cd_number", Builtin<cd_number>, ""},
    {"cd_playing", Builtin<cd_playing>, ""},
    {"cd_paused", Builtin<cd_paused>, ""},
    {"cd_track", Builtin<cd_track>, ""},
    {"cd_length", Builtin<cd_length>, ""},
    {"cd_track_length", Builtin<cd_track_length>, "n"},
    {"cd_position", Builtin<cd_position>, ""},
    {"cd_track_position", Builtin<cd_track_position>, ""},
    {"cd_play", Builtin<cd_play>, "first, last"},
    {"cd_stop", Builtin<WhenPresent<kStop>>, ""},
    {"cd_pause", Builtin<WhenPresent<kPause>>, ""},
    {"cd_resume", Builtin<WhenPresent<kResume>>, ""},
    {"cd_set_position", Builtin<cd_set_position>, "ms"},
    {"cd_set_track_position", Builtin<cd_set_track_position>, "ms"},
    {"cd_open_door", Builtin<Door<true>>, ""},
    {"cd_close_door", Builtin<Door<false>>, ""},
    {"MCI_command", Builtin<MCI_command>, "str:string"},
};

const RBuiltin kCdActions[] = {
    {"action_cd_play", Builtin<action_cd_play>, "arg0, arg1"},
    {"action_cd_stop", Builtin<WhenPresent<kStop>>, ""},
    {"action_cd_pause", Builtin<WhenPresent<kPause>>, ""},
    {"action_cd_resume", Builtin<WhenPresent<kResume>>, ""},
    {"action_cd_present", Builtin<cd_present>, ""},
    {"action_cd_playing", Builtin<cd_playing>, ""},
};

} // namespace

void Register_Function_Cd() {
  RegisterBuiltins(kCdFunctions);
}

void Register_Actions_Cd() {
  RegisterBuiltins(kCdActions);
}

} // namespace vl

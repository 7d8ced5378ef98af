/*
 * Renders MIDI through FluidSynth and reads a MIDI file's tempo map so that times convert to ticks
 * and back. FluidSynth is loaded from a shared library on first use, through a table of bound
 * function pointers. Create checks the file, the SoundFont and the library, then builds settings,
 * synth and player on the mix rate's sample clock. Seek, SetTempo and Mix then act on that player,
 * and RState frees all three in reverse. ReadMidiTiming walks the track chunks without FluidSynth,
 * collecting tempo changes and the last tick that MicrosecondsAt and TickAt work from.
 */
#include "sound/Sound_Midi.h"

#include "platform/Platform_Library.h"
#include "sound/Sound_Decode.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fluidsynth.h>
#include <utility>
#include <vector>

namespace vl {

namespace fs = std::filesystem;

namespace {

// FluidSynth, opened when a game first plays MIDI: most runs never do, and the library with what it
// needs would otherwise take longer to load at start-up than a small game takes to run.
#define VL_FLUID_FUNCTIONS(X)                                                                                \
  X(new_fluid_settings)                                                                                      \
  X(delete_fluid_settings)                                                                                   \
  X(new_fluid_synth)                                                                                         \
  X(delete_fluid_synth)                                                                                      \
  X(new_fluid_player)                                                                                        \
  X(delete_fluid_player)                                                                                     \
  X(fluid_set_log_function)                                                                                  \
  X(fluid_settings_setnum)                                                                                   \
  X(fluid_settings_setstr)                                                                                   \
  X(fluid_settings_setint)                                                                                   \
  X(fluid_synth_sfload)                                                                                      \
  X(fluid_player_add_mem)                                                                                    \
  X(fluid_player_set_loop)                                                                                   \
  X(fluid_player_set_tempo)                                                                                  \
  X(fluid_player_play)                                                                                       \
  X(fluid_player_get_status)                                                                                 \
  X(fluid_player_seek)                                                                                       \
  X(fluid_synth_write_float)

// One function pointer per name in VL_FLUID_FUNCTIONS, typed by decltype from fluidsynth.h's own
// declaration, so each bound symbol is called with the header's signature.
struct RFluidApi {
#define VL_FLUID_POINTER(f) decltype(&::f) f = nullptr;
  VL_FLUID_FUNCTIONS(VL_FLUID_POINTER)
#undef VL_FLUID_POINTER
};

// The functions, or null when the library cannot be opened: MIDI then stays silent, as without a
// sound font.
const RFluidApi* LoadFluid() {
  // Runs once per process. A failure is kept too, so later calls return null without trying the
  // library again.
  static const RFluidApi* api = []() -> const RFluidApi* {
    static RFluidApi table;
    std::string error;
    void* library = OpenSharedLibrary("fluidsynth", 3, error);
    if (!library) return nullptr;
#define VL_FLUID_BIND(f) &&BindSymbol(library, #f, table.f, error)
    // The && chain stops at the first symbol that cannot be bound, and any missing symbol leaves
    // the whole table unused.
    return true VL_FLUID_FUNCTIONS(VL_FLUID_BIND) ? &table : nullptr;
#undef VL_FLUID_BIND
  }();
  return api;
}

// Only reached after LoadFluid succeeded.
const RFluidApi& Fluid() {
  // RState is only made in Create, after LoadFluid has succeeded, so its methods and destructor
  // reach this with a table present.
  return *LoadFluid();
}

} // namespace

struct CMidiRenderer::RState {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  std::string bytes; // the player reads the file from here
  std::vector<float> left, right;
  int32_t tail = 0; // frames rendered after the player stopped, so that notes can fade out
  // Deletes in the reverse order of creation. The null tests let a Create that failed half-way
  // free just what it made when its renderer is dropped.
  ~RState() {
    if (player) Fluid().delete_fluid_player(player);
    if (synth) Fluid().delete_fluid_synth(synth);
    if (settings) Fluid().delete_fluid_settings(settings);
  }
};

namespace {

// Holds the path given by ChooseSoundFont, empty until then.
std::string& ChosenSoundFont() {
  static std::string chosen;
  return chosen;
}

// Music that cannot play says why, once, rather than being silent without a word.
void SaySilent(const std::string& why) {
  static bool told = false;
  // exchange returns the old flag and sets it, so only the first reason in a run is printed.
  if (!std::exchange(told, true)) std::fprintf(stderr, "vlrun: MIDI music is silent: %s\n", why.c_str());
}

} // namespace

void CMidiRenderer::ChooseSoundFont(std::string path) {
  ChosenSoundFont() = std::move(path);
}

const std::string& CMidiRenderer::SoundFontPath() {
  // A path given by ChooseSoundFont wins on every call. Otherwise the first listed file that
  // exists is found once and kept for the process; the result is empty when none exists.
  if (!ChosenSoundFont().empty()) return ChosenSoundFont();
  static const std::string path = [] {
    for (const char* candidate :
         {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
          "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/default-GM.sf3"}) {
      std::error_code ec;
      if (fs::exists(candidate, ec)) return std::string(candidate);
    }
    return std::string();
  }();
  return path;
}

std::unique_ptr<CMidiRenderer> CMidiRenderer::Create(std::string_view midi, bool loop, float tempo) {
  // The checks run in this order: the bytes must be MIDI, then a SoundFont must exist, then the
  // library must load.
  if (!IsMidi(midi)) return nullptr;
  if (SoundFontPath().empty()) {
    SaySilent("no SoundFont is installed (timgm6mb-soundfont) or given (--soundfont)");
    return nullptr;
  }
  if (!LoadFluid()) {
    SaySilent("the FluidSynth library cannot be opened");
    return nullptr;
  }
  // FluidSynth reports through its own log; a game's bad file is ours to report.
  static const bool quiet = [] {
    // Clears the log function of every level, once per process.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
      Fluid().fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)quiet;
  std::unique_ptr<CMidiRenderer> r(new CMidiRenderer());
  r->m_state = std::make_unique<RState>();
  RState& s = *r->m_state;
  s.bytes = std::string(midi);
  s.settings = Fluid().new_fluid_settings();
  // Returning null drops r, and RState's destructor frees whatever was made so far.
  if (!s.settings) return nullptr;
  // The synth renders at the mixer's rate. The "sample" timing source moves the player forward
  // with the samples Mix renders rather than with the wall clock.
  Fluid().fluid_settings_setnum(s.settings, "synth.sample-rate", kMixRate);
  Fluid().fluid_settings_setstr(s.settings, "player.timing-source", "sample");
  // Turns off the synth's own locking and keeps it to one core.
  Fluid().fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
  Fluid().fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
  s.synth = Fluid().new_fluid_synth(s.settings);
  if (!s.synth) return nullptr;
  if (Fluid().fluid_synth_sfload(s.synth, SoundFontPath().c_str(), 1) == FLUID_FAILED) {
    SaySilent("the SoundFont " + SoundFontPath() + " cannot be read");
    return nullptr;
  }
  s.player = Fluid().new_fluid_player(s.synth);
  if (!s.player || Fluid().fluid_player_add_mem(s.player, s.bytes.data(), s.bytes.size()) != FLUID_OK)
    return nullptr;
  // -1 loops forever, and 1 plays the file once.
  Fluid().fluid_player_set_loop(s.player, loop ? -1 : 1);
  // The factor multiplies the file's own tempo; 1.0 plays it as written.
  Fluid().fluid_player_set_tempo(s.player, FLUID_PLAYER_TEMPO_INTERNAL, double(tempo));
  if (Fluid().fluid_player_play(s.player) != FLUID_OK) return nullptr;
  return r;
}

CMidiRenderer::~CMidiRenderer() = default;

void CMidiRenderer::SetTempo(float factor) {
  Fluid().fluid_player_set_tempo(m_state->player, FLUID_PLAYER_TEMPO_INTERNAL, double(factor));
}

// The tick is in the file's own ticks, as TickAt gives them.
void CMidiRenderer::Seek(int32_t tick) {
  Fluid().fluid_player_seek(m_state->player, tick);
}

namespace {

// Reads with bounds checks. A read past the end gives 0 and moves mr_at beyond the size, so every
// later Has fails.
struct RMidiReader {
  std::string_view mr_bytes;
  size_t mr_at = 0;
  // Compares the bytes left instead of adding to mr_at, so a large n cannot wrap around.
  bool Has(size_t n) const { return mr_at <= mr_bytes.size() && mr_bytes.size() - mr_at >= n; }
  uint32_t Byte() { return Has(1) ? uint8_t(mr_bytes[mr_at++]) : (mr_at = mr_bytes.size() + 1, 0u); }
  // Reads n bytes big-endian.
  uint32_t Big(int n) {
    uint32_t v = 0;
    for (int k = 0; k < n; ++k) v = v << 8 | Byte();
    return v;
  }
  // A variable-length quantity: at most four bytes.
  uint32_t Vlq() {
    // Seven bits per byte, with the high bit set while more bytes follow. No fifth byte is read,
    // so a longer quantity ends after four.
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const uint32_t b = Byte();
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    return v;
  }
};

} // namespace

std::optional<RMidiTiming> ReadMidiTiming(std::string_view bytes) {
  RMidiReader r{bytes};
  if (!IsMidi(bytes) || r.Big(4) != 0x4D546864) return std::nullopt; // "MThd"
  const uint32_t header = r.Big(4);
  r.Big(2);
  const uint32_t tracks = r.Big(2), division = r.Big(2);
  // The header must be at least 6 bytes. A zero division, or one with the top bit set (SMPTE
  // time), is refused.
  if (header < 6 || division == 0 || (division & 0x8000)) return std::nullopt;
  // Jumps past the header chunk whatever its length.
  r.mr_at = 8 + size_t(header);
  RMidiTiming timing;
  timing.mt_division = int32_t(division);
  // The loop stops when fewer than 8 bytes are left for a chunk head.
  for (uint32_t t = 0; t < tracks && r.Has(8); ++t) {
    const uint32_t mark = r.Big(4), length = r.Big(4);
    // The chunk's stated length is clamped to the bytes left in the file.
    const size_t end = r.mr_at + std::min<size_t>(length, bytes.size() - r.mr_at);
    if (mark != 0x4D54726B) { // "MTrk"; other chunks are skipped
      r.mr_at = end;
      continue;
    }
    int64_t tick = 0;
    uint32_t status = 0;
    while (r.mr_at < end) {
      // Ticks add up from the delta times and are capped at INT32_MAX.
      tick = std::min<int64_t>(tick + r.Vlq(), INT32_MAX);
      uint32_t b = r.Byte();
      if (b < 0x80) { // running status: the byte is the first data byte
        // Before any status byte, status is 0, which lands in the break below and ends the track.
        b = status, --r.mr_at;
      }
      if (b == 0xFF) {
        const uint32_t type = r.Byte(), n = r.Vlq();
        // A tempo event carries three bytes of microseconds per quarter note. Other meta events
        // are skipped by their length.
        if (type == 0x51 && n == 3 && r.Has(3))
          timing.mt_tempos.emplace_back(int32_t(tick), int32_t(r.Big(3)));
        else
          r.mr_at += n;
      } else if (b == 0xF0 || b == 0xF7) {
        // System exclusive data is skipped by its length.
        r.mr_at += r.Vlq();
      } else if (b >= 0x80) {
        status = b;
        // Program change and channel pressure carry one data byte; the other channel messages
        // carry two.
        r.mr_at += (b & 0xF0) == 0xC0 || (b & 0xF0) == 0xD0 ? 1 : 2;
      } else {
        break; // data with no status before it
      }
      // An event counts toward the length only when its bytes fit in the chunk.
      if (r.mr_at <= end) timing.mt_ticks = std::max(timing.mt_ticks, int32_t(tick));
    }
    r.mr_at = end;
  }
  // Tempo changes from every track merge into one list ordered by tick. Sorting is stable, so
  // changes at the same tick keep file order and the later one rules.
  std::stable_sort(timing.mt_tempos.begin(), timing.mt_tempos.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return timing;
}

// 120 beats a minute until the first tempo change.
int64_t RMidiTiming::MicrosecondsAt(int32_t tick) const {
  // Adds up each span at its tempo. Example: division 480 with a change to 250000 at tick 480
  // gives tick 960 as 480×500000/480 + 480×250000/480 = 750000 µs.
  int64_t us = 0;
  int32_t at = 0, tempo = 500000;
  for (const auto& [when, next] : mt_tempos) {
    // Changes at or after the tick do not affect it.
    if (when >= tick) break;
    us += int64_t(when - at) * tempo / mt_division;
    at = when, tempo = next;
  }
  return us + int64_t(tick - at) * tempo / mt_division;
}

// The inverse walk. Example, with the same map: 750000 µs passes the first span of 500000 µs, then
// gives 480 + 250000×480/250000 = tick 960.
int32_t RMidiTiming::TickAt(int64_t microseconds) const {
  int64_t us = 0;
  int32_t at = 0, tempo = 500000;
  for (const auto& [when, next] : mt_tempos) {
    const int64_t span = int64_t(when - at) * tempo / mt_division;
    // A time exactly on a tempo change falls under the new tempo.
    if (us + span > microseconds) break;
    us += span;
    at = when, tempo = next;
  }
  // max(tempo, 1) keeps a zero tempo from a file from dividing by zero; the tick is capped at
  // INT32_MAX.
  return int32_t(std::min<int64_t>(at + (microseconds - us) * mt_division / std::max(tempo, 1), INT32_MAX));
}

bool CMidiRenderer::Mix(float* out, int32_t count, float left, float right) {
  RState& s = *m_state;
  // A second after the file ends its notes have died away.
  constexpr int32_t kTail = kMixRate;
  // Once the player has stopped, each call counts its frames toward the tail and still renders
  // them, so notes fade rather than cut.
  if (Fluid().fluid_player_get_status(s.player) != FLUID_PLAYER_PLAYING) {
    // After a second of tail, Mix writes nothing and returns false.
    if (s.tail >= kTail) return false;
    s.tail += count;
  }
  // Both buffers are zeroed to count frames on each call and reused.
  s.left.assign(size_t(count), 0.0f);
  s.right.assign(size_t(count), 0.0f);
  // Left and right go to separate buffers with a step of 1. They are then interleaved into out and
  // scaled by their own gains.
  Fluid().fluid_synth_write_float(s.synth, count, s.left.data(), 0, 1, s.right.data(), 0, 1);
  for (int32_t i = 0; i < count; ++i) {
    out[2 * i] += s.left[size_t(i)] * left;
    out[2 * i + 1] += s.right[size_t(i)] * right;
  }
  return true;
}

} // namespace vl

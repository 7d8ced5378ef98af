#include "sound/Sound_Midi.h"

#include "platform/Platform_Library.h"
#include "sound/Sound_Decode.h"

#include <filesystem>
#include <fluidsynth.h>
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
  X(fluid_synth_write_float)

struct RFluidApi {
#define VL_FLUID_POINTER(f) decltype(&::f) f = nullptr;
  VL_FLUID_FUNCTIONS(VL_FLUID_POINTER)
#undef VL_FLUID_POINTER
};

// The functions, or null when the library cannot be opened: MIDI then stays silent, as without a
// sound font.
const RFluidApi* LoadFluid() {
  static const RFluidApi* api = []() -> const RFluidApi* {
    static RFluidApi table;
    std::string error;
    void* library = OpenSharedLibrary("fluidsynth", 3, error);
    if (!library) return nullptr;
#define VL_FLUID_BIND(f) &&BindSymbol(library, #f, table.f, error)
    return true VL_FLUID_FUNCTIONS(VL_FLUID_BIND) ? &table : nullptr;
#undef VL_FLUID_BIND
  }();
  return api;
}

// Only reached after LoadFluid succeeded.
const RFluidApi& Fluid() {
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
  ~RState() {
    if (player) Fluid().delete_fluid_player(player);
    if (synth) Fluid().delete_fluid_synth(synth);
    if (settings) Fluid().delete_fluid_settings(settings);
  }
};

const std::string& CMidiRenderer::SoundFontPath() {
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
  if (SoundFontPath().empty() || !IsMidi(midi) || !LoadFluid()) return nullptr;
  // FluidSynth reports through its own log; a game's bad file is ours to report.
  static const bool quiet = [] {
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
  if (!s.settings) return nullptr;
  Fluid().fluid_settings_setnum(s.settings, "synth.sample-rate", kMixRate);
  Fluid().fluid_settings_setstr(s.settings, "player.timing-source", "sample");
  Fluid().fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
  Fluid().fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
  s.synth = Fluid().new_fluid_synth(s.settings);
  if (!s.synth || Fluid().fluid_synth_sfload(s.synth, SoundFontPath().c_str(), 1) == FLUID_FAILED)
    return nullptr;
  s.player = Fluid().new_fluid_player(s.synth);
  if (!s.player || Fluid().fluid_player_add_mem(s.player, s.bytes.data(), s.bytes.size()) != FLUID_OK)
    return nullptr;
  Fluid().fluid_player_set_loop(s.player, loop ? -1 : 1);
  Fluid().fluid_player_set_tempo(s.player, FLUID_PLAYER_TEMPO_INTERNAL, double(tempo));
  if (Fluid().fluid_player_play(s.player) != FLUID_OK) return nullptr;
  return r;
}

CMidiRenderer::~CMidiRenderer() = default;

void CMidiRenderer::SetTempo(float factor) {
  Fluid().fluid_player_set_tempo(m_state->player, FLUID_PLAYER_TEMPO_INTERNAL, double(factor));
}

bool CMidiRenderer::Mix(float* out, int32_t count, float left, float right) {
  RState& s = *m_state;
  // A second after the file ends its notes have died away.
  constexpr int32_t kTail = kMixRate;
  if (Fluid().fluid_player_get_status(s.player) != FLUID_PLAYER_PLAYING) {
    if (s.tail >= kTail) return false;
    s.tail += count;
  }
  s.left.assign(size_t(count), 0.0f);
  s.right.assign(size_t(count), 0.0f);
  Fluid().fluid_synth_write_float(s.synth, count, s.left.data(), 0, 1, s.right.data(), 0, 1);
  for (int32_t i = 0; i < count; ++i) {
    out[2 * i] += s.left[size_t(i)] * left;
    out[2 * i + 1] += s.right[size_t(i)] * right;
  }
  return true;
}

} // namespace vl

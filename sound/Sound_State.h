#pragma once
// The sound floor's state of one game: its sound table and the playback layer with the mixer. A
// game owns one; the accessors reach the one installed.

#include "data/Unit_State.h"
#include "platform/Platform_Installed.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vl {

class CSoundTable;
class CSoundLayer;

// What the floors above lend to sound for one game. Null: no trace of the output's steps.
struct RSoundHost {
  void (*sdh_trace)(const std::string& line) = nullptr;
  // Waits about that long while input is taken and the mixer follows the clock; false when the
  // game is closing. Null: media commands do not wait.
  bool (*sdh_wait)(int64_t microseconds) = nullptr;
  // The sound track of a video file as stereo floats at the mix rate; null: videos have none.
  bool (*sdh_videosound)(const std::string& file, std::vector<float>& samples) = nullptr;
};

struct RSoundState {
  RSoundHost so_host;
  CUnitState<CSoundTable> so_sounds;
  CUnitState<CSoundLayer> so_layer;
};

namespace detail {
extern CInstalledState<RSoundState> SoundStates;
} // namespace detail

// The installed game's sound state, or the one used outside any game (tests, tools).
inline RSoundState& SoundState() {
  return detail::SoundStates.Get();
}
// Makes state the current game's; null goes back to the state outside any game.
void InstallSoundState(RSoundState* state);

// Stops every sound, closes the output and empties the sound table.
void ResetSoundState();

} // namespace vl

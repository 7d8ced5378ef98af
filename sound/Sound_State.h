#pragma once
// The sound floor's state of one game: its sound table and the playback layer with the mixer. A
// game owns one; the accessors reach the one installed.

#include "data/Unit_State.h"
#include "platform/Platform_Installed.h"

#include <string>

namespace vl {

class CSoundTable;
class CSoundLayer;

// What the floors above lend to sound for one game. Null: no trace of the output's steps.
struct RSoundHost {
  void (*sdh_trace)(const std::string& line) = nullptr;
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

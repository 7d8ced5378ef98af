/*
 * Holds the slot for the installed sound state; a reset finishes sounds, then empties the sound
 * table, then detaches any mix capture from the layer.
 */
#include "sound/Sound_State.h"

#include "sound/Sound_Class.h"
#include "sound/Sound_Play.h"

namespace vl {

namespace detail {

CInstalledState<RSoundState> SoundStates;

} // namespace detail

void InstallSoundState(RSoundState* state) {
  detail::SoundStates.Install(state);
}

void ResetSoundState() {
  FinishSounds();
  Sounds().ClearAll();
  SoundLayer().SetCapture(nullptr);
}

} // namespace vl

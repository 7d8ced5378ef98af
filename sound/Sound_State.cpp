#include "sound/Sound_State.h"

#include "sound/Sound_Class.h"
#include "sound/Sound_Play.h"

namespace vl {

namespace {

// Made before any code runs: nothing reaches the sound state while statics are made.
RSoundState Outside;

} // namespace

namespace detail {

RSoundState* InstalledSoundState = &Outside;

} // namespace detail

void InstallSoundState(RSoundState* state) {
  detail::InstalledSoundState = state ? state : &Outside;
}

void ResetSoundState() {
  FinishSounds();
  Sounds().ClearAll();
  SoundLayer().SetCapture(nullptr);
}

} // namespace vl

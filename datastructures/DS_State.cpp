/*
 * Keeps the current game's data-structure state in an installed-state holder, and resets it by
 * assigning a fresh default.
 */
#include "datastructures/DS_State.h"

#include "platform/Platform_Installed.h"

namespace vl {

namespace {

CInstalledState<RDataStructureState> DataStructureStates;

} // namespace

RDataStructureState& DataStructureState() {
  return DataStructureStates.Get();
}

void InstallDataStructureState(RDataStructureState* state) {
  DataStructureStates.Install(state);
}

void ResetDataStructureState() {
  // Writes defaults over whichever state is installed, rather than installing another object.
  DataStructureState() = RDataStructureState();
}

} // namespace vl

#pragma once
// The runner's state of one game: the input of the step with what was injected and recorded, the
// replay and the recording, the frame clock's base, the error state, the run state with its event
// lists, and the game information. The game (CGame) owns one; the accessors reach the one
// installed.

#include "data/Unit_State.h"
#include "platform/Platform_Events.h"
#include "platform/Platform_Installed.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace vl {

class CInstance;
class CReplay;
class CRecorder;
struct RStepInput;
struct RErrorState;
struct RRunState;
struct REventLists;
struct RGameInfo;
class CRunnerHost;
class CImageShapes;
struct RDialogState;
class CDebugWindow;
struct ROverlays;

struct RRunnerState {
  CUnitState<RStepInput> ru_input;
  std::deque<REvent> ru_injected;   // keys the game sent itself, delivered at the next pump
  std::array<bool, 256> ru_taken{}; // keys whose press the runner took: their release is its too
  bool ru_shotfolder = false;       // the player's screenshot folder has been named
  bool ru_recording = false;        // events reaching the game are written to the recording
  CUnitState<CReplay> ru_replay;
  CUnitState<CRecorder> ru_recorder;
  int64_t ru_timerbase = 0; // the frame clock's zero
  CUnitState<RErrorState> ru_errors;
  CUnitState<RRunState> ru_run;
  bool ru_sleepredrawing = false; // a sleep that redraws is under way
  CUnitState<REventLists> ru_eventlists;
  std::vector<std::vector<CInstance*>> ru_sparebuffers; // instance snapshots' buffers to reuse
  CUnitState<RGameInfo> ru_info;
  // What the lower floors are lent: made for this game, so that it reaches this game's tables.
  CUnitState<CRunnerHost> ru_host;
  CUnitState<CImageShapes> ru_shapes;
  CUnitState<RDialogState> ru_dialogs; // the dialogs' settings and the high-score table
  TEventSink* ru_modal = nullptr;      // the runner's modal dialog shown, which takes the events
  // Sees each event before the game does and may keep it (the debug window).
  bool (*ru_filter)(const REvent& event) = nullptr;
  CUnitState<CDebugWindow> ru_debug; // the debug window, in debug mode
  CUnitState<ROverlays> ru_overlays; // windows shown over the game while it goes on
  bool ru_debugging = false;
};

namespace detail {
extern CInstalledState<RRunnerState> RunnerStates;
} // namespace detail

// The installed game's runner state, or the one used outside any game (tests).
inline RRunnerState& RunnerState() {
  return detail::RunnerStates.Get();
}
// Makes state the current game's; null goes back to the state outside any game.
void InstallRunnerState(RRunnerState* state);

} // namespace vl

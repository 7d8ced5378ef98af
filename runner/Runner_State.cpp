/*
 * Defines the slot that records which game's runner state is current.
 */
#include "runner/Runner_State.h"

namespace vl {

namespace detail {

CInstalledState<RRunnerState> RunnerStates;

} // namespace detail

void InstallRunnerState(RRunnerState* state) {
  detail::RunnerStates.Install(state);
}

} // namespace vl

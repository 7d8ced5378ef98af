#include "runner/Runner_State.h"

namespace vl {

namespace {

// Made before any code runs: nothing reaches the runner's state while statics are made.
RRunnerState Outside;

} // namespace

namespace detail {

RRunnerState* InstalledRunnerState = &Outside;

} // namespace detail

void InstallRunnerState(RRunnerState* state) {
  detail::InstalledRunnerState = state ? state : &Outside;
}

} // namespace vl

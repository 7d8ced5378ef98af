/*
 * Keeps the installed game's drawing state, which every accessor reads through GraphicsState.
 */
#include "graphics/Graphics_State.h"

namespace vl {

namespace detail {

CInstalledState<RGraphicsState> GraphicsStates;

} // namespace detail

void InstallGraphicsState(RGraphicsState* state) {
  detail::GraphicsStates.Install(state);
}

} // namespace vl

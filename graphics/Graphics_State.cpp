#include "graphics/Graphics_State.h"

namespace vl {

namespace {

// Made before any code runs: nothing reaches the drawing state while statics are made.
RGraphicsState Outside;

} // namespace

namespace detail {

RGraphicsState* InstalledGraphicsState = &Outside;

} // namespace detail

void InstallGraphicsState(RGraphicsState* state) {
  detail::InstalledGraphicsState = state ? state : &Outside;
}

} // namespace vl

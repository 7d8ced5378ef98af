#pragma once
// Where a splash screen's image or video goes: its size and place in the panel, and the splash
// window's own place and size.

#include "runner/Dialog_State.h"

#include <cstdint>

namespace vl {

struct RSplashArea {
  int32_t sa_x = 0, sa_y = 0, sa_w = 0, sa_h = 0;
  bool operator==(const RSplashArea&) const = default;
};

// A w x h picture in a panel: scaled by scale when it is above 0, else fitted into the panel, and
// centred (the margins truncated toward zero).
RSplashArea SplashFit(double scale, int32_t panelw, int32_t panelh, int32_t w, int32_t h);

// The splash window's outer rectangle on a screen of screenw x screenh: the whole screen when full
// screen, else the size setting at the remembered place, a setting of 0 or more moving that edge.
// The place is remembered for the next splash.
RSplashArea SplashWindow(RSplashSettings& settings, int32_t screenw, int32_t screenh);

} // namespace vl

/*
 * Computes where a splash picture sits in its panel and where the splash window goes. SplashWindow
 * also writes explicit coordinates back into the settings it is given.
 */
#include "runner/Dialog_Splash.h"

#include <algorithm>
#include <cmath>

namespace vl {

RSplashArea SplashFit(double scale, int32_t panelw, int32_t panelh, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return {};
  // With no scale, a 320 × 240 picture in a 640 × 400 panel gets s = min(2, 1.667), making it 533
  // × 400 at (53, 0).
  const double s = scale > 0 ? scale : std::min(double(panelw) / w, double(panelh) / h);
  const auto sw = int32_t(std::nearbyint(w * s)), sh = int32_t(std::nearbyint(h * s));
  return {(panelw - sw) / 2, (panelh - sh) / 2, sw, sh};
}

RSplashArea SplashWindow(RSplashSettings& settings, int32_t screenw, int32_t screenh) {
  if (settings.sp_fullscreen) return {0, 0, screenw, screenh};
  if (settings.sp_x >= 0) settings.sp_left = settings.sp_x;
  if (settings.sp_y >= 0) settings.sp_windowtop = settings.sp_y;
  return {settings.sp_left, settings.sp_windowtop, settings.sp_width, settings.sp_height};
}

} // namespace vl

/*
 * Colour helpers for game colours held as reals, with red in the low byte, green next and blue
 * above. Each conversion rounds the real first, then takes bytes by masks or division. The HSV
 * maker and the merge keep every channel within 0..255.
 */
#include "graphics/Graphics_Color.h"

#include "script/Code_Operator.h"

#include <algorithm>
#include <cmath>

namespace vl {
namespace {

// The low 24 bits of the rounded colour; a colour beyond 64 bits counts as black.
uint32_t Low24(double c) {
  return uint32_t(uint64_t(RoundToInt64(c)) & 0xFFFFFF);
}

// A channel from a fraction of 255: truncated, and within 0..255 whatever the arguments were.
int32_t Truncated(double fraction) {
  const double c = std::trunc(fraction * 255.0);
  // For example, 0.5 gives 127 after truncating 127.5, and 1.2 gives 255.
  if (!(c > 0)) return 0; // also NaN
  return int32_t(std::min(c, 255.0));
}

} // namespace

int32_t ColorFromReal(double c) {
  // Wraps to 32 bits: 2^32 + 5 gives 5.
  return int32_t(uint32_t(uint64_t(RoundToInt64(c))));
}

double MakeColorRGB(double r, double g, double b) {
  return std::nearbyint(r) + std::nearbyint(g) * 256.0 + std::nearbyint(b) * 65536.0;
}

int32_t MakeColorHSV(double h, double s, double v) {
  double hue = h * 360.0 / 255.0;
  // A 0..255 hue becomes degrees, and 255 gives exactly 360, taken as 0.
  if (hue == 360.0) hue = 0;
  const double sat = s / 255.0, val = v / 255.0;
  double r = val, g = val, b = val;
  if (sat != 0) {
    // The 60-degree sector picks the channel order. For h 0, s 255 and v 255, the sector is 0 with
    // t and p both 0, giving pure red 255.
    const double sector = std::trunc(hue / 60.0);
    const double f = hue / 60.0 - sector;
    const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    if (sector == 0)
      r = val, g = t, b = p;
    else if (sector == 1)
      r = q, g = val, b = p;
    else if (sector == 2)
      r = p, g = val, b = t;
    else if (sector == 3)
      r = p, g = q, b = val;
    else if (sector == 4)
      r = t, g = p, b = val;
    else
      r = val, g = p, b = q;
  }
  return Truncated(r) | Truncated(g) << 8 | Truncated(b) << 16;
}

int64_t ColorRed(double c) {
  // For example, 0x123456 gives red 0x56, green 0x34 and blue 0x12 through these divisions.
  return RoundToInt64(c) % 256;
}

int64_t ColorGreen(double c) {
  return RoundToInt64(c) / 256 % 256;
}

int64_t ColorBlue(double c) {
  return RoundToInt64(c) / 65536 % 256;
}

RHsv ColorToHSV(double c) {
  const uint32_t rgb = Low24(c);
  const double r = double(rgb & 0xFF) / 255.0, g = double(rgb >> 8 & 0xFF) / 255.0,
               b = double(rgb >> 16) / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  RHsv hsv;
  hsv.v = int32_t(max * 255.0);
  const double saturation = max == 0 ? 0 : (max - min) / max;
  hsv.s = int32_t(saturation * 255.0);
  if (saturation == 0) return hsv;
  double hue;
  if (r == max)
    hue = (g - b) * 60.0 / (max - min);
  else if (g == max)
    hue = (b - r) * 60.0 / (max - min) + 120.0;
  else
    hue = (r - g) * 60.0 / (max - min) + 240.0;
  // Magenta (r and b full) gives -60, which becomes 300 and is stored as 212 after truncating
  // 212.5.
  if (hue < 0) hue += 360.0;
  hsv.h = int32_t(hue * 255.0 / 360.0);
  return hsv;
}

int32_t MergeColor(double c1, double c2, double amount) {
  const uint32_t a = Low24(c1), b = Low24(c2);
  int32_t merged = 0;
  for (int32_t shift = 0; shift < 24; shift += 8) {
    const double mix = (1 - amount) * double(a >> shift & 0xFF) + amount * double(b >> shift & 0xFF);
    // With amount 0.5 between channels 0 and 255, the mix is 127.5, which rounds to even, giving
    // 128.
    const double channel = std::nearbyint(mix);
    merged |= (channel > 0 ? int32_t(std::min(channel, 255.0)) : 0) << shift;
  }
  return merged;
}

} // namespace vl

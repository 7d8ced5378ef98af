#pragma once
// Colour arithmetic on game colours 0x00BBGGRR: building them from channels or from hue,
// saturation and value, taking them apart, and mixing two. Hue, saturation and value run 0..255
// and are truncated at each step, as games have always seen them.

#include <cstdint>

namespace vl {

// The game colour of a pixel 0xAARRGGBB read back or loaded.
inline int32_t PixelColor(uint32_t pixel) {
  return int32_t((pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16);
}

// A real as the 32-bit colour a colour argument holds: rounded, its low 32 bits.
int32_t ColorFromReal(double c);

// round(r) + round(g) × 256 + round(b) × 65536, channels not cut: a red of 300 spills into green.
double MakeColorRGB(double r, double g, double b);
// Channels are truncated and kept within 0..255.
int32_t MakeColorHSV(double h, double s, double v);

// The channels of round(c): remainders keep the sign of the colour, so a negative colour gives
// negative or zero channels.
int64_t ColorRed(double c);
int64_t ColorGreen(double c);
int64_t ColorBlue(double c);

// Hue, saturation and value (0..255) of the colour's low 24 bits.
struct RHsv {
  int32_t h = 0, s = 0, v = 0;
};
RHsv ColorToHSV(double c);

// Each channel of the low 24 bits mixed as round((1 − amount) × a + amount × b), kept within 0..255.
int32_t MergeColor(double c1, double c2, double amount);

} // namespace vl

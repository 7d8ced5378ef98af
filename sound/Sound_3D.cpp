#include "sound/Sound_3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl {

namespace {
constexpr double kSpeedOfSound = 343.3;

double Length(const std::array<double, 3>& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
} // namespace

R3DHeard Hear3D(const R3DSound& s) {
  R3DHeard heard;
  const double distance = Length(s.s3_position);
  // Inverse distance, clamped: full up to the minimum distance, min/d beyond it, and no quieter past
  // the maximum distance.
  double gain = 1;
  if (distance > s.s3_mindistance)
    gain = s.s3_mindistance / std::min(distance, std::max(s.s3_maxdistance, s.s3_mindistance));
  if (distance <= 0) return {gain, gain, 1};

  // The cone: full inside half the inside angle of the way the sound faces, the outside volume beyond
  // half the outside angle, the level in decibels going from one to the other between them.
  const double facing = Length(s.s3_cone);
  if (facing > 0 && s.s3_outsidevolume != 0) {
    const double toward = -Dot(s.s3_cone, s.s3_position) / (facing * distance);
    const double angle = std::acos(std::clamp(toward, -1.0, 1.0)) * 360 / std::numbers::pi; // the full angle
    const double in = std::clamp(s.s3_insideangle, 0, 360), out = std::clamp(s.s3_outsideangle, 0, 360);
    double mB = 0;
    if (angle >= out)
      mB = s.s3_outsidevolume;
    else if (angle > in)
      mB = s.s3_outsidevolume * (angle - in) / (out - in);
    gain *= std::pow(10.0, mB / 2000);
  }

  // Panned by how far to the side the sound is: the far ear is softened, down to -7 dB for a sound
  // straight beside the listener; the near ear keeps the full level.
  const double side = s.s3_position[0] / distance;
  heard.h3_left = gain * std::sqrt(1 - 0.8 * std::max(side, 0.0));
  heard.h3_right = gain * std::sqrt(1 - 0.8 * std::max(-side, 0.0));

  // Doppler: a sound moving away at speed v along the line to the listener sounds c / (c + v) as
  // high.
  const double away = Dot(s.s3_velocity, s.s3_position) / distance;
  heard.h3_pitch = std::clamp(kSpeedOfSound / std::max(kSpeedOfSound + away, 1e-6), 0.25, 4.0);
  return heard;
}

} // namespace vl

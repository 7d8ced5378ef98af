#pragma once
// A 3D sound's settings and what they make of it for a listener fixed at the origin, facing +z
// with +y up and +x to the right, not moving: a gain for each ear and a pitch factor.

#include <array>

namespace vl {

struct R3DSound {
  std::array<double, 3> s3_position{0, 0, 0};
  std::array<double, 3> s3_velocity{0, 0, 0};
  double s3_mindistance = 1, s3_maxdistance = 1e9;
  std::array<double, 3> s3_cone{0, 0, 1}; // the way the sound faces
  int s3_insideangle = 360, s3_outsideangle = 360;
  int s3_outsidevolume = 0; // hundredths of a decibel
};

struct R3DHeard {
  double h3_left = 1, h3_right = 1;
  double h3_pitch = 1; // playback speed from the Doppler shift
};

// Units are metres and seconds: sound travels 343.3 units a second.
R3DHeard Hear3D(const R3DSound& sound);

} // namespace vl

/*
 * Builds the 14 built-in particle shapes, each a 64 × 64 image in which white is covered by an
 * alpha that a per-shape brightness function gives. Brightness picks the shape by its index and
 * samples the function at pixel centres measured from the image's centre. Inside turns a signed
 * distance into a soft one-pixel edge. Noise gives smooth hashed value noise for the cloud, smoke
 * and mottled shapes. Make_ParticleShapes puts each image into a sprite whose origin is the
 * centre.
 */
#include "particles/Particle_Shapes.h"

#include "data/Sprite_Class.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vl {

namespace {

constexpr int32_t kSize = 64, kShapes = 14;
constexpr double kPi = std::numbers::pi;

// A pixel's place from the image's centre, with its distance and angle.
struct RPoint {
  double x, y, r, a;
};

// 0 outside, 1 inside, with a one-pixel soft edge.
double Inside(double distance) {
  // A distance of -0.5 or less gives 1, +0.5 or more gives 0, and the exact edge gives 0.5.
  return std::clamp(0.5 - distance, 0.0, 1.0);
}

// A fixed pseudo-random value 0..1 of a lattice point.
double Hash(int32_t x, int32_t y) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Dividing by 2^32 − 1 maps the whole uint32 range onto 0..1, both ends included.
  return double(h ^ (h >> 16)) / 4294967295.0;
}

// Smooth noise over cells of the given size.
double Noise(double x, double y, double cell) {
  const double gx = x / cell, gy = y / cell;
  const int32_t ix = int32_t(std::floor(gx)), iy = int32_t(std::floor(gy));
  // The smoothstep weights 3f² − 2f³ blend the corners with zero slope at cell edges. For example,
  // fx = 0.5 gives sx = 0.5.
  const double fx = gx - ix, fy = gy - iy, sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = Hash(ix, iy) + (Hash(ix + 1, iy) - Hash(ix, iy)) * sx;
  const double bottom = Hash(ix, iy + 1) + (Hash(ix + 1, iy + 1) - Hash(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

double Glow(const RPoint& p) {
  const double g = std::max(0.0, 1 - p.r / 31);
  return g * g;
}

// Soft puffs around the centre.
double Cloud(const RPoint& p) {
  static constexpr std::array<std::array<double, 3>, 6> kPuffs{
      {{0, 4, 16}, {-13, 6, 11}, {13, 7, 11}, {-6, -7, 12}, {8, -6, 11}, {0, 14, 10}}};
  double b = 0;
  for (const auto& puff : kPuffs) {
    // d is the distance in units of the puff's radius: d ≤ 0.2 is fully bright and d ≥ 1.2 is
    // dark.
    const double d = std::hypot(p.x - puff[0], p.y - puff[1]) / puff[2];
    b = std::max(b, std::clamp(1.2 - d, 0.0, 1.0));
  }
  // The noise scales the brightness between 0.75 and 1.
  return std::min(1.0, b * (0.75 + 0.25 * Noise(p.x + 32, p.y + 32, 6)));
}

// Distance from p to the segment from the centre to (x, y).
double ToArm(const RPoint& p, double x, double y) {
  // t projects p onto the segment and is clamped to its ends, so beyond the tip the distance is to
  // the endpoint.
  const double t = std::clamp((p.x * x + p.y * y) / (x * x + y * y), 0.0, 1.0);
  return std::hypot(p.x - t * x, p.y - t * y);
}

// A five-pointed star, points 30 from the centre and notches 12, the first point up; each pixel
// covered by 4 × 4 samples.
double Star(const RPoint& p) {
  std::array<std::array<double, 2>, 10> corners{};
  for (size_t k = 0; k < corners.size(); ++k) {
    // The corners step 36° apart, with even k a point at radius 30 and odd k a notch at 12. The
    // angle -π/2 is up because image y grows downward.
    const double a = -kPi / 2 + double(k) * kPi / 5, r = k % 2 ? 12 : 30;
    corners[k] = {r * std::cos(a), r * std::sin(a)};
  }
  int32_t inside = 0;
  for (int32_t sy = 0; sy < 4; ++sy)
    for (int32_t sx = 0; sx < 4; ++sx) {
      // The sample offsets are -0.375, -0.125, 0.125 and 0.375, spread evenly across the pixel.
      const double x = p.x + (sx - 1.5) / 4, y = p.y + (sy - 1.5) / 4;
      bool in = false;
      for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const auto& a = corners[i];
        const auto& b = corners[j];
        // This is an even-odd test: each polygon edge that the sample's horizontal line crosses to
        // the right of x flips in.
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
      }
      inside += in;
    }
  return inside / 16.0;
}

double Brightness(int32_t shape, const RPoint& p) {
  switch (shape) {
  case 0: return Inside(p.r - 3);
  case 1: return Inside(p.r - 30);
  case 2: return std::min(Inside(std::abs(p.x) - 24), Inside(std::abs(p.y) - 24));
  case 3: return std::min(Inside(std::abs(p.x) - 28), Inside(std::abs(p.y) - 5));
  case 4: return Star(p);
  case 5: return Inside(std::abs(p.r - 27) - 2);
  // The sphere is dim in the middle and bright at the rim. For example, r = 15 gives 0.15 + 0.85 ·
  // 0.25 ≈ 0.36.
  case 6: return p.r < 30 ? std::min(1.0, 0.15 + 0.85 * (p.r / 30) * (p.r / 30)) * Inside(p.r - 30) : 0;
  case 7: return Glow(p);
  case 8: return std::max(0.6 * Glow(p), Inside(p.r - 5));
  case 9: {
    const double sector = 2 * kPi / 12;
    // remainder gives the angle to the nearest of 12 rays, 30° apart, within ±15°. Multiplied by r
    // it approximates the pixel distance across that ray.
    const double off = std::abs(std::remainder(p.a, sector)) * p.r; // across the nearest ray
    return std::max(0.0, 1 - p.r / 31) * std::clamp(1.5 - off, 0.0, 1.0);
  }
  case 10: return Cloud(p);
  case 11: return 0.45 * Cloud(p) * (0.5 + 0.5 * Noise(p.x + 40, p.y + 40, 4));
  case 12: return Inside(p.r - 28) * (0.55 + 0.45 * Noise(p.x + 32, p.y + 32, 5)) * (1 - 0.3 * p.r / 28);
  default: {
    // Six arms with a pair of branches each.
    double b = 0;
    for (int32_t k = 0; k < 6; ++k) {
      const double a = k * kPi / 3, cx = std::cos(a), cy = std::sin(a);
      b = std::max(b, Inside(ToArm(p, 28 * cx, 28 * cy) - 1.2));
      for (const double side : {-1.0, 1.0}) {
        const double ba = a + side * kPi / 4;
        // The branches start 16 px along each arm, leave it at ±45° and are 9 px long.
        const RPoint from{p.x - 16 * cx, p.y - 16 * cy, 0, 0};
        b = std::max(b, Inside(ToArm(from, 9 * std::cos(ba), 9 * std::sin(ba)) - 1));
      }
    }
    return b;
  }
  }
}

} // namespace

std::vector<std::unique_ptr<CSprite>> Make_ParticleShapes() {
  std::vector<std::unique_ptr<CSprite>> shapes;
  for (int32_t shape = 0; shape < kShapes; ++shape) {
    TBitmap32 image(kSize, kSize);
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x) {
        // Pixel centres, so each coordinate runs -31.5..31.5.
        const double px = x + 0.5 - kSize / 2, py = y + 0.5 - kSize / 2;
        const RPoint p{px, py, std::hypot(px, py), std::atan2(py, px)};
        // Clamping before scaling keeps alpha within 0..255.
        const auto alpha = uint32_t(std::lround(255 * std::clamp(Brightness(shape, p), 0.0, 1.0)));
        image.SetPixel(x, y, alpha << 24 | 0xFFFFFFu);
      }
    auto sprite = std::make_unique<CSprite>();
    sprite->CreateFromBitmap(image, 2, false, kSize / 2, kSize / 2);
    shapes.push_back(std::move(sprite));
  }
  return shapes;
}

} // namespace vl

/*
 * Builds 4 × 4 float matrices for row vectors (p·M) with left-handed conventions, stored row by
 * row. Translation sits in the last row, elements 12 to 14. The small Normalize, Cross and Dot
 * helpers serve only the axis rotation and the look-at view.
 */
#include "graphics/Graphics_Matrix.h"

#include <cmath>

namespace vl {

namespace {

using RVector = std::array<float, 3>;

RVector Normalize(const RVector& v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector comes back unchanged rather than being divided by zero.
  if (length == 0.0f) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

RVector Cross(const RVector& a, const RVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const RVector& a, const RVector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

RMatrix MatrixIdentity() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

RMatrix MatrixMultiply(const RMatrix& a, const RMatrix& b) {
  RMatrix m{};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      // m[row][col] is the sum over k of a[row][k]·b[k][col]. For example, translation (1, 0, 0)
      // times scaling by 2 gives last row (2, 0, 0, 1): the point is moved, then scaled.
      for (int k = 0; k < 4; ++k) sum += a[size_t(row * 4 + k)] * b[size_t(k * 4 + col)];
      m[size_t(row * 4 + col)] = sum;
    }
  return m;
}

RMatrix MatrixTranslation(float x, float y, float z) {
  // The row vector (px, py, pz, 1) meets the last row, which adds x, y, z.
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

RMatrix MatrixScaling(float x, float y, float z) {
  return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
}

RMatrix MatrixRotationX(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

RMatrix MatrixRotationY(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

RMatrix MatrixRotationAxis(const RVector& axis, float radians) {
  const RVector v = Normalize(axis);
  const float c = std::cos(radians), s = std::sin(radians), t = 1 - c;
  const float x = v[0], y = v[1], z = v[2];
  return {t * x * x + c,
          t * x * y + s * z,
          t * x * z - s * y,
          0,
          t * x * y - s * z,
          t * y * y + c,
          t * y * z + s * x,
          0,
          t * x * z + s * y,
          t * y * z - s * x,
          t * z * z + c,
          0,
          0,
          0,
          0,
          1};
}

RMatrix MatrixRotationZ(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  // At π/2, c = 0 and s = 1, so (1, 0, 0) maps to (0, 1, 0).
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

RMatrix MatrixLookAtLH(const RVector& eye, const RVector& at, const RVector& up) {
  // z points from eye to at, x = up × z, y = z × x, and the last row moves the eye to the origin.
  // For example, with eye (0, 0, −5), at the origin and up (0, 1, 0), x = (1, 0, 0), y = (0, 1,
  // 0), and the origin maps to (0, 0, 5).
  const RVector z = Normalize({at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]});
  const RVector x = Normalize(Cross(up, z));
  const RVector y = Cross(z, x);
  return {x[0], y[0], z[0], 0, x[1],         y[1],         z[1],         0,
          x[2], y[2], z[2], 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
}

RMatrix MatrixOrthoLH(float w, float h, float zn, float zf) {
  // x in −w/2..w/2 maps to −1..1, and z from zn to zf maps to 0..1. At z = zn the depth is
  // zn/(zf−zn) + zn/(zn−zf) = 0.
  return {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1};
}

RMatrix MatrixPerspectiveLH(float w, float h, float zn, float zf) {
  // Element 11 copies z into w for the divide. Depth is 0 at zn and zf²/(zf−zn) − zn·zf/(zf−zn) =
  // zf at zf, which is 1 after dividing by zf.
  return {2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0};
}

RMatrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
  // ys is the cotangent of half the field. For example, fovy π/2 gives ys 1, and aspect 2 gives xs
  // 0.5.
  const float ys = 1 / std::tan(fovy / 2), xs = ys / aspect;
  return {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0};
}

} // namespace vl

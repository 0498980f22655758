/*
 * Computes the camera's column-major matrices on the CPU. Translate, Rotate and Scale each
 * right-multiply a matrix in place, as the GL calls do. CameraModelview chains them from the
 * identity, the projections build a double perspective and round it to float where asked, and
 * TransformPoint applies a matrix to one point.
 */
#include "scene/ViewMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Pi.h"

namespace viewmath {

void Identity(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Entry (row r, column c) is row r of a dotted with column c of b; out is written while a and b
// are still read, hence no aliasing.
void Multiply(const float a[16], const float b[16], float out[16]) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
}

namespace {
// Goes through a temporary so m can be both an input and the result.
void MultiplyInPlace(float m[16], const float b[16]) {
  float out[16];
  Multiply(m, b, out);
  std::memcpy(m, out, sizeof out);
}
}  // namespace

void Translate(float m[16], float x, float y, float z) {
  float t[16];
  Identity(t);
  t[12] = x;
  t[13] = y;
  t[14] = z;
  MultiplyInPlace(m, t);
}

void Rotate(float m[16], float degrees, float x, float y, float z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  // A zero axis cannot be normalised, so the matrix is left unchanged.
  if (length == 0.0f) return;
  x /= length;
  y /= length;
  z /= length;
  const float a = degrees * kestrin::kPiF / 180.0f;
  const float c = std::cos(a), s = std::sin(a), one = 1.0f - c;
  float r[16];
  Identity(r);
  r[0] = x * x * one + c;
  r[1] = y * x * one + z * s;
  r[2] = x * z * one - y * s;
  r[4] = x * y * one - z * s;
  r[5] = y * y * one + c;
  r[6] = y * z * one + x * s;
  r[8] = x * z * one + y * s;
  r[9] = y * z * one - x * s;
  r[10] = z * z * one + c;
  MultiplyInPlace(m, r);
}

void Scale(float m[16], float x, float y, float z) {
  // Scaling the first three columns equals m * S without a full product; the translation column
  // stays as it was.
  for (int r = 0; r < 4; ++r) {
    m[r] *= x;
    m[4 + r] *= y;
    m[8 + r] *= z;
  }
}

void CameraModelview(const CAnimation& camera, float zoom, float out[16]) {
  Identity(out);
  Translate(out, camera.m_translate.m_x, camera.m_translate.m_y, camera.m_translate.m_z);
  Rotate(out, camera.m_rotate.m_x, 1, 0, 0);
  Rotate(out, camera.m_rotate.m_y, 0, 1, 0);
  Rotate(out, camera.m_rotate.m_z, 0, 0, 1);
  // Zoom is a percentage: 100 keeps the size, 200 doubles it.
  const float s = zoom / 100.0f;
  Scale(out, s, s, s);
}

void Perspective(double m[16], double fovyDegrees, double aspect, double zNear, double zFar) {
  // fovy * pi / 360 is half the angle in radians, so f is its cotangent; 90 degrees gives f = 1.
  const double f = 1.0 / std::tan(fovyDegrees * kestrin::kPi / 360.0);
  std::fill(m, m + 16, 0.0);
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (zFar + zNear) / (zNear - zFar);
  // Moves -z into w for the perspective divide.
  m[11] = -1;
  m[14] = 2 * zFar * zNear / (zNear - zFar);
}

void Perspective(float m[16], double fovyDegrees, double aspect, double zNear, double zFar) {
  double exact[16];
  Perspective(exact, fovyDegrees, aspect, zNear, zFar);
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(exact[i]);
}

namespace {
float ViewAspect(float width, float height) {
  // 800 by 600 gives 1.333; zero height, zero width or a non-finite ratio falls back to 1.
  const float aspect = height > 0 ? width / height : 1.0f;
  return aspect > 0 && std::isfinite(aspect) ? aspect : 1.0f;
}
}  // namespace

void ViewProjection(double m[16], float viewAngle, float width, float height) {
  Perspective(m, viewAngle, ViewAspect(width, height), kNearPlane, kFarPlane);
}

void ViewProjection(float m[16], float viewAngle, float width, float height) {
  Perspective(m, viewAngle, ViewAspect(width, height), kNearPlane, kFarPlane);
}

int ViewportPixels(float size) {
  // Far past any screen, but within int: a float that large is cut rather than converted.
  constexpr float kLargest = 1e9f;
  // A NaN fails size >= 1 and gives 0; 2.7 truncates to 2.
  return size >= 1 ? static_cast<int>(std::min(size, kLargest)) : 0;
}

CVector TransformPoint(const float m[16], const CVector& p, float* w) {
  const float x = m[0] * p.m_x + m[4] * p.m_y + m[8] * p.m_z + m[12];
  const float y = m[1] * p.m_x + m[5] * p.m_y + m[9] * p.m_z + m[13];
  const float z = m[2] * p.m_x + m[6] * p.m_y + m[10] * p.m_z + m[14];
  if (w) *w = m[3] * p.m_x + m[7] * p.m_y + m[11] * p.m_z + m[15];
  // x, y and z come back undivided by w.
  return CVector(x, y, z);
}

}  // namespace viewmath

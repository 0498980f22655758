#pragma once
// The camera's matrices computed on the CPU, column-major like OpenGL's, in the order the
// view applies them, so the scene knows its modelview before (or without) any GL context.
#include "scene/Records.h"

namespace viewmath {

void Identity(float m[16]);
// out = a * b (column-major); out may alias neither input.
void Multiply(const float a[16], const float b[16], float out[16]);
// m := m * T, m * R, m * S, as glTranslatef, glRotatef and glScalef do to the current matrix.
void Translate(float m[16], float x, float y, float z);
void Rotate(float m[16], float degrees, float x, float y, float z);
void Scale(float m[16], float x, float y, float z);
// The camera: translation, rotation about X then Y then Z, then the zoom in percent.
void CameraModelview(const CAnimation& camera, float zoom, float out[16]);
// The view's near and far clipping planes.
constexpr double kNearPlane = 100, kFarPlane = 10000;
// gluPerspective, in double precision.
void Perspective(double m[16], double fovyDegrees, double aspect, double zNear, double zFar);
// The same numbers rounded to float.
void Perspective(float m[16], double fovyDegrees, double aspect, double zNear, double zFar);
// The view's projection for its angle and size, the one drawing, picking and the pointer plane
// all use, so that what is drawn is what a click hits and where a free corner lands: the
// perspective of the view's width over its height between the near and far planes. A view
// without a finite, positive aspect (no height, no width) counts as square. The pointer plane
// unprojects with the double numbers; the view draws and picks with them rounded to float.
void ViewProjection(double m[16], float viewAngle, float width, float height);
void ViewProjection(float m[16], float viewAngle, float width, float height);
// The whole pixels a side of the view spans in its viewport (0 for none, or for no number).
int ViewportPixels(float size);
// Transforms a point (w = 1) by a column-major matrix; returns w in `w` when asked.
CVector TransformPoint(const float m[16], const CVector& p, float* w = nullptr);

}  // namespace viewmath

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
// The view's near and far clipping planes: drawing, picking and the pointer plane share them.
constexpr double kNearPlane = 100, kFarPlane = 10000;
// The view's width over its height; a collapsed view (no height) counts as square.
float ViewAspect(float width, float height);
// gluPerspective, in double precision: the pointer plane unprojects with these numbers.
void Perspective(double m[16], double fovyDegrees, double aspect, double zNear, double zFar);
// The same numbers rounded to float, as the view draws and picks with them.
void Perspective(float m[16], double fovyDegrees, double aspect, double zNear, double zFar);
// Transforms a point (w = 1) by a column-major matrix; returns w in `w` when asked.
CVector TransformPoint(const float m[16], const CVector& p, float* w = nullptr);

}  // namespace viewmath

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
// gluPerspective.
void Perspective(float m[16], double fovyDegrees, double aspect, double zNear, double zFar);
// Transforms a point (w = 1) by a column-major matrix; returns w in `w` when asked.
CVector TransformPoint(const float m[16], const CVector& p, float* w = nullptr);

}  // namespace viewmath

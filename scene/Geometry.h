#pragma once
// Geometry helpers shared by the whole program: matrix inversion, ray/triangle tests,
// splitting step texts. Normals and default UVs are CModel members (Records.h).
#include <string>
#include <vector>

#include "scene/Records.h"

// Inverse of a 4x4 matrix, element order kept, computed in double with partial pivoting.
// Returns false for a singular matrix and leaves `out` unchanged.
bool InvertMatrix4x4(const float in[16], float out[16]);
// The transpose of the inverse (the inverse of the transpose).
bool InvertMatrix4x4Transposed(const float in[16], float out[16]);

// True when the ray's line meets the triangle's plane at a usable angle (no bounds test).
bool IntersectRayTriangleUnbounded(const CVector& origin, const CVector& direction, const CVector& p0,
                                   const CVector& p1, const CVector& p2, float* t = nullptr, float* u = nullptr,
                                   float* v = nullptr);
// True only when the ray's line passes through the triangle (edges and corners included).
bool IntersectRayTriangle(const CVector& origin, const CVector& direction, const CVector& p0, const CVector& p1,
                          const CVector& p2, float* t = nullptr, float* u = nullptr, float* v = nullptr);

// Splits at every occurrence of the separator's first byte; a trailing empty field is dropped.
void SplitString(const CString& text, const CString& separator, std::vector<CString>& fields);

CVector Cross(const CVector& a, const CVector& b);
float Dot(const CVector& a, const CVector& b);

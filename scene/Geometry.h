#pragma once
// Geometry helpers shared by the whole program: vector products, the smoothing test, matrix
// inversion, ray/triangle tests. Face normals, the vertex face table and default UVs (CModel
// and VertexFaceTable members, Records.h) are made in Geometry.cpp; the normal pass that sums
// corner normals is in NormalPass.cpp, and NormalPass.h tells its tiers.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene/Records.h"

// Inverse of a 4x4 matrix, element order kept, computed in double with partial pivoting.
// Returns false for a singular matrix and leaves `out` unchanged.
bool InvertMatrix4x4(const float in[16], float out[16]);

// True when the ray's line meets the triangle's plane at a usable angle (no bounds test).
bool IntersectRayTriangleUnbounded(const CVector& origin, const CVector& direction, const CVector& p0,
                                   const CVector& p1, const CVector& p2, float* t = nullptr, float* u = nullptr,
                                   float* v = nullptr);
// True only when the ray's line passes through the triangle (edges and corners included).
bool IntersectRayTriangle(const CVector& origin, const CVector& direction, const CVector& p0, const CVector& p1,
                          const CVector& p2, float* t = nullptr, float* u = nullptr, float* v = nullptr);

// The normal pass's test of a neighbouring face at a corner: the two face normals are
// averaged when the arc cosine of their dot product (clamped to [-1, 1]) is below the limit in
// radians. The arc cosine never rises as the dot product rises (true of the library's single-
// precision arc cosine at every float of [-1, 1]), so the test is the dot product reaching one
// threshold, found once among those floats with the arc cosine itself: the comparison keeps
// exactly the neighbours the arc cosine per pair would, boundaries included.
class SmoothingTest {
 public:
  explicit SmoothingTest(float limit);
  // Whether a neighbour whose normal gives the dot product `d` is averaged. A dot product
  // past 1 counts as 1 and one below -1 as -1; NaN never passes.
  bool operator()(float d) const { return d >= m_threshold; }
  bool NothingPasses() const { return std::isnan(m_threshold); }
  bool EverythingPasses() const { return m_threshold == -std::numeric_limits<float>::infinity(); }
  // The lowest dot product that passes (NaN when none does).
  float Threshold() const { return m_threshold; }

 private:
  float m_threshold;
};

CVector Cross(const CVector& a, const CVector& b);
float Dot(const CVector& a, const CVector& b);

/*
 * Builds the constant meshes for the gizmo's three kinds of axis handle: arrow tips, small boxes
 * and balls. Each is laid out as one block of vertices per axis, in X, Y, Z order. Every table is
 * a function-local static, built on the first call and returned by reference. Each triangle list
 * indexes a single block, from zero, so it describes one handle's shape whichever axis block it is
 * applied to.
 */
#include "viewport/GizmoTables.h"

#include <cmath>

#include "platform/Pi.h"

namespace gizmo {

// Five vertices per axis: the tip at 100, three base points at 80 around the axis, and the base
// centre.
const std::array<CVector, 15>& ArrowVertices() {
  static const std::array<CVector, 15> v = {
      CVector(100, 0, 0), CVector(80, 0, 10), CVector(80, -8, -5), CVector(80, 8, -5), CVector(80, 0, 0),
      CVector(0, 100, 0), CVector(0, 80, 10), CVector(-8, 80, -5), CVector(8, 80, -5), CVector(0, 80, 0),
      CVector(0, 0, 100), CVector(0, 10, 80), CVector(-8, -5, 80), CVector(8, -5, 80), CVector(0, 0, 80),
  };
  return v;
}

// Four triangles enclose the tip and the three base points; their indices lie in 0..3 of one
// five-vertex block.
const std::array<Triangle, 4>& ArrowTriangles() {
  static const std::array<Triangle, 4> t = {{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
  return t;
}

// Four blocks of eight: cubes spanning 80..90 along X, Y and Z, then a 10-unit cube centred at the
// origin.
const std::array<CVector, 32>& BoxVertices() {
  static const std::array<CVector, 32> v = {
      CVector(80, -5, 5),  CVector(80, 5, 5),  CVector(90, -5, 5),  CVector(90, 5, 5),
      CVector(90, -5, -5), CVector(90, 5, -5), CVector(80, -5, -5), CVector(80, 5, -5),
      CVector(-5, 80, 5),  CVector(5, 80, 5),  CVector(-5, 90, 5),  CVector(5, 90, 5),
      CVector(-5, 90, -5), CVector(5, 90, -5), CVector(-5, 80, -5), CVector(5, 80, -5),
      CVector(-5, 5, 80),  CVector(5, 5, 80),  CVector(-5, 5, 90),  CVector(5, 5, 90),
      CVector(-5, -5, 90), CVector(5, -5, 90), CVector(-5, -5, 80), CVector(5, -5, 80),
      CVector(-5, 5, -5),  CVector(5, 5, -5),  CVector(-5, 5, 5),   CVector(5, 5, 5),
      CVector(-5, -5, 5),  CVector(5, -5, 5),  CVector(-5, -5, -5), CVector(5, -5, -5),
  };
  return v;
}

// Twelve triangles, two per cube face, indexing 0..7 of one eight-vertex block.
const std::array<Triangle, 12>& BoxTriangles() {
  static const std::array<Triangle, 12> t = {{{1, 3, 2}, {1, 2, 0}, {3, 5, 4}, {3, 4, 2}, {5, 7, 6}, {5, 6, 4},
                                              {7, 1, 0}, {7, 0, 6}, {7, 5, 3}, {7, 3, 1}, {0, 2, 4}, {0, 4, 6}}};
  return t;
}

// 26 vertices per axis for a ball of radius 9 centred at 85 on that axis: the top pole, a ring at
// +45°, the equator, a ring at -45°, and the bottom pole, with eight points per ring. s is 9·sin
// 45° ≈ 9 × 0.70711 ≈ 6.364, so the tilted rings stay on the sphere.
const std::array<CVector, 78>& BallVertices() {
  static const std::array<CVector, 78> v = [] {
    std::array<CVector, 78> out;
    const float s = 6.36396f;
    for (int a = 0; a < 3; ++a) {
      const CVector c(a == 0 ? 85.0f : 0.0f, a == 1 ? 85.0f : 0.0f, a == 2 ? 85.0f : 0.0f);
      CVector* ball = &out[26 * a];
      ball[0] = c + CVector(0, 9, 0);
      for (int j = 0; j < 8; ++j) {
        // Steps of 45° converted to radians; j = 0 gives t = 0, putting each ring's first point on
        // the +z side.
        const float t = 45.0f * j * kestrin::kPiF / 180.0f;
        const float sn = std::sin(t), cs = std::cos(t);
        ball[1 + j] = c + CVector(s * sn, s, s * cs);
        ball[9 + j] = c + CVector(9 * sn, 0, 9 * cs);
        ball[17 + j] = c + CVector(s * sn, -s, s * cs);
      }
      ball[25] = c + CVector(0, -9, 0);
    }
    return out;
  }();
  return v;
}

// 48 triangles make up the ball: 8 fan around the top pole (0), 8 around the bottom pole (25), and
// 16 for each of the two bands between rings. All indices are in 0..25 of one ball block.
const std::array<Triangle, 48>& BallTriangles() {
  static const std::array<Triangle, 48> t = {{
      {0, 2, 1},    {0, 3, 2},    {0, 4, 3},    {0, 5, 4},    {0, 6, 5},    {0, 7, 6},    {0, 8, 7},    {0, 1, 8},
      {17, 18, 25}, {18, 19, 25}, {19, 20, 25}, {20, 21, 25}, {21, 22, 25}, {22, 23, 25}, {23, 24, 25}, {24, 17, 25},
      {1, 2, 10},   {1, 10, 9},   {2, 3, 11},   {2, 11, 10},  {4, 12, 11},  {4, 11, 3},   {5, 13, 12},  {5, 12, 4},
      {5, 6, 14},   {5, 14, 13},  {6, 7, 15},   {6, 15, 14},  {8, 16, 15},  {8, 15, 7},   {1, 9, 16},   {1, 16, 8},
      {10, 18, 17}, {10, 17, 9},  {11, 19, 18}, {11, 18, 10}, {11, 12, 20}, {11, 20, 19}, {12, 13, 21}, {12, 21, 20},
      {14, 22, 21}, {14, 21, 13}, {15, 23, 22}, {15, 22, 14}, {15, 16, 24}, {15, 24, 23}, {16, 9, 17},  {16, 17, 24},
  }};
  return t;
}

}  // namespace gizmo

#pragma once
// Small models the tests build again and again.
#include <gtest/gtest.h>

#include <vector>

#include "scene/Records.h"

namespace fixtures {

inline CFace Face(std::vector<int> corners, int material = 0) {
  CFace face(material);
  face.SetVertices(corners);
  return face;
}

// A model of the given vertices and faces (corner lists).
inline CModel Make(std::vector<CVector> vertices, std::vector<std::vector<int>> faces) {
  CModel m;
  m.m_vertices = std::move(vertices);
  for (auto& f : faces) m.m_faces.push_back(Face(f));
  return m;
}

// Two unit quads side by side sharing the edge (1, 4):  0-1-2 on top of 3-4-5.
//   quad 0: 0 1 4 3, quad 1: 1 2 5 4
inline CModel TwoQuads() {
  return Make({CVector(0, 1, 0), CVector(1, 1, 0), CVector(2, 1, 0), CVector(0, 0, 0), CVector(1, 0, 0),
               CVector(2, 0, 0)},
              {{0, 1, 4, 3}, {1, 2, 5, 4}});
}

// An axis-aligned cube of side 2 around the origin: 8 vertices, 6 quads wound clockwise
// from outside (the system's visible side), so face normals point inward.
inline CModel Cube() {
  CModel m;
  const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  for (auto& p : c) m.m_vertices.emplace_back(p[0], p[1], p[2]);
  const std::vector<std::vector<int>> quads = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                                               {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
  for (const auto& q : quads) m.m_faces.push_back(Face(q));
  return m;
}

// One unit quad in the XY plane.
inline CModel Quad() {
  CModel m;
  m.m_vertices = {CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0)};
  m.m_faces.push_back(Face({0, 1, 2, 3}));
  return m;
}

// A flat grid of columns x rows quads in the XY plane, each `side` wide, centred on the origin
// and wound like Quad(). Large ones stand for models whose subdivided surfaces are too big.
inline CModel Grid(int columns, int rows, float side = 1) {
  CModel m;
  m.m_vertices.reserve(static_cast<size_t>(columns + 1) * (rows + 1));
  for (int y = 0; y <= rows; ++y)
    for (int x = 0; x <= columns; ++x)
      m.m_vertices.emplace_back((x - columns / 2.0f) * side, (y - rows / 2.0f) * side, 0.0f);
  m.m_faces.reserve(static_cast<size_t>(columns) * rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const int a = y * (columns + 1) + x;
      m.m_faces.push_back(Face({a, a + columns + 1, a + columns + 2, a + 1}));
    }
  return m;
}

// A recorded step's type, numbers and texts.
inline void ExpectStep(const COperation& s, StepType type, float p1, float p2, float p3, const CString& text,
                       const CString& text2) {
  EXPECT_EQ(s.m_type, type);
  EXPECT_FLOAT_EQ(s.m_param1, p1);
  EXPECT_FLOAT_EQ(s.m_param2, p2);
  EXPECT_FLOAT_EQ(s.m_param3, p3);
  EXPECT_EQ(s.m_text, text);
  EXPECT_EQ(s.m_text2, text2);
}

// Component-wise comparison of a vector with (x, y, z).
inline void ExpectVector(const CVector& v, float x, float y, float z, const char* what, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.m_x, x, tolerance) << what;
  EXPECT_NEAR(v.m_y, y, tolerance) << what;
  EXPECT_NEAR(v.m_z, z, tolerance) << what;
}

}  // namespace fixtures

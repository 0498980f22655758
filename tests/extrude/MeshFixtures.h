#pragma once
// Small quad meshes for the extrude, belt-cut and boundary-delete tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/Records.h"
#include "support/Fixtures.h"

namespace loops {

using fixtures::Face;

inline int GridVertex(int w, int i, int j) { return j * (w + 1) + i; }

// A flat grid of w × h unit quads in the plane z = 0; vertex (i, j) at (i, j, 0) has index
// j * (w + 1) + i. Quad (i, j) is face j * w + i with corners (i, j), (i, j+1), (i+1, j+1),
// (i+1, j): every shared edge is held in opposite directions by its two quads. Each corner's
// UV is its position / 10, so merged quads can be checked for the UVs they take over.
// `normals`: with face normals (the back-twin test needs them); big meshes go without.
inline CModel Grid(int w, int h, bool normals = true) {
  CModel m;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) m.m_vertices.emplace_back(static_cast<float>(i), static_cast<float>(j), 0.0f);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      CFace f = Face({GridVertex(w, i, j), GridVertex(w, i, j + 1), GridVertex(w, i + 1, j + 1),
                      GridVertex(w, i + 1, j)});
      for (int v : f.m_vertices) f.m_uvs.push_back(CUV(m.m_vertices[v].m_x / 10, m.m_vertices[v].m_y / 10));
      m.m_faces.push_back(f);
    }
  if (normals) m.UpdateNormals();
  return m;
}

// A closed ring of n quads one quad high (a tube without caps) on a circle of radius 100:
// bottom vertices 0..n-1, top n..2n-1; quad i joins the bottom and top vertices i and i+1 mod n.
inline CModel Ring(int n, bool normals = true) {
  CModel m;
  for (int level = 0; level < 2; ++level)
    for (int i = 0; i < n; ++i) {
      const double a = 6.283185307179586 * i / n;
      m.m_vertices.emplace_back(static_cast<float>(100 * std::cos(a)), static_cast<float>(10 * level),
                                static_cast<float>(100 * std::sin(a)));
    }
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    m.m_faces.push_back(Face({i, n + i, n + j, j}));
  }
  if (normals) m.UpdateNormals();
  return m;
}

// Live faces of the model.
inline int LiveFaces(const CModel& m) {
  int n = 0;
  for (const CFace& f : m.m_faces) n += f.m_isRemoved ? 0 : 1;
  return n;
}

inline std::vector<int> Corners(const CFace& f) { return std::vector<int>(f.m_vertices.begin(), f.m_vertices.end()); }

inline void ExpectVectorsEqual(const CVector& a, const CVector& b) {
  EXPECT_EQ(a.m_x, b.m_x);
  EXPECT_EQ(a.m_y, b.m_y);
  EXPECT_EQ(a.m_z, b.m_z);
}

// Faces of one cyclic corner order are the same face.
inline bool SameCycle(std::vector<int> a, const std::vector<int>& b) {
  if (a.size() != b.size()) return false;
  for (size_t r = 0; r < a.size(); ++r) {
    if (a == b) return true;
    std::rotate(a.begin(), a.begin() + 1, a.end());
  }
  return false;
}

}  // namespace loops

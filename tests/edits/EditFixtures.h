#pragma once
// Small models for the selection, transform and mesh-edit tests.
#include <vector>

#include "scene/Records.h"
#include "scene/Scene.h"
#include "support/Fixtures.h"

namespace edits {

using fixtures::Face;
using fixtures::Make;
using fixtures::TwoQuads;

inline CModel Triangle() { return Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 0, 0)}, {{0, 1, 2}}); }

// Four quads around the centre vertex 0 in the XY plane.
inline CModel FourQuadFan() {
  return Make({CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0), CVector(0, 1, 0), CVector(-1, 1, 0),
               CVector(-1, 0, 0), CVector(-1, -1, 0), CVector(0, -1, 0), CVector(1, -1, 0)},
              {{0, 1, 2, 3}, {0, 3, 4, 5}, {0, 5, 6, 7}, {0, 7, 8, 1}});
}

// A quad and its reversed twin on the same four vertices.
inline CModel DoubleSidedPair() {
  return Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0)}, {{0, 1, 2, 3}, {3, 2, 1, 0}});
}

// A closed ring of n quads around the Y axis (a tube without caps): quad i joins the
// bottom and top vertices i and i+1 (mod n). Bottom vertices 0..n-1, top n..2n-1.
inline CModel Ring(int n) {
  CModel m;
  for (int level = 0; level < 2; ++level)
    for (int i = 0; i < n; ++i)
      m.m_vertices.emplace_back(static_cast<float>(i), static_cast<float>(level), 0.0f);
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    m.m_faces.push_back(Face({i, n + i, n + j, j}));
  }
  return m;
}

// An open strip of n quads along X: quad i uses bottom i, i+1 and top i, i+1.
inline CModel Strip(int n) {
  CModel m;
  m.m_vertices.reserve(2 * (n + 1));
  for (int i = 0; i <= n; ++i) m.m_vertices.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
  for (int i = 0; i <= n; ++i) m.m_vertices.emplace_back(static_cast<float>(i), 1.0f, 0.0f);
  m.m_faces.reserve(n);
  const int top = n + 1;
  for (int i = 0; i < n; ++i) m.m_faces.push_back(Face({i, top + i, top + i + 1, i + 1}));
  return m;
}

// A scene holding exactly the given models, current model 0, no steps.
inline void SetModels(CCentigrade& scene, std::vector<CModel> models) {
  scene.Reset();
  scene.m_models = std::move(models);
}

inline std::vector<int> SelectedFaces(const CModel& m) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(m.m_faces.size()); ++i)
    if (m.m_faces[i].m_isSelected) out.push_back(i);
  return out;
}

}  // namespace edits

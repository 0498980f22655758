#pragma once
// A scene of its own with a recording step log and host, as the edit commands, the panels
// and the view see them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Host.h"
#include "scene/StepLog.h"
#include "tests/support/FakeStepList.h"
#include "tests/support/Fixtures.h"

namespace facetools {

using fixtures::Face;
using fixtures::Make;
using fixtures::TwoQuads;

// Two triangles (0, 1, 2) and (2, 1, 3) sharing the edge 1-2.
inline CModel TwoTriangles() {
  return Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 0, 0), CVector(1, 1, 0)}, {{0, 1, 2}, {2, 1, 3}});
}

inline std::vector<int> Corners(const CFace& face) { return {face.m_vertices.begin(), face.m_vertices.end()}; }

inline std::vector<std::vector<int>> LiveFaces(const CModel& m) {
  std::vector<std::vector<int>> out;
  for (const CFace& f : m.m_faces)
    if (!f.m_isRemoved) out.push_back(Corners(f));
  return out;
}

class SceneTest : public ::testing::Test, protected fixtures::LoggedScene {
 protected:
  void SetModels(std::vector<CModel> models) { scene.m_models = std::move(models); }
  const COperation& Last() const { return scene.m_steps.back(); }
  int StepCount() const { return static_cast<int>(scene.m_steps.size()); }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
};

}  // namespace facetools

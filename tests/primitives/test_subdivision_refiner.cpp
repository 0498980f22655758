// Topology the subdivision refiner refuses to build: nothing is drawn and nothing frozen.
#include <gtest/gtest.h>

#include <cmath>

#include "operations/Subdivision.h"
#include "support/Fixtures.h"

namespace {

// A closed fan of triangles around one centre vertex with more edges than the refiner allows a
// vertex (65535).
CModel CrowdedFan() {
  constexpr int kTriangles = 1 << 16;
  CModel fan;
  fan.m_vertices.reserve(kTriangles + 1);
  fan.m_vertices.emplace_back(0, 0, 0);
  for (int i = 0; i < kTriangles; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kTriangles;
    fan.m_vertices.emplace_back(1000 * std::cos(a), 1000 * std::sin(a), 0);
  }
  fan.m_faces.reserve(kTriangles);
  for (int i = 0; i < kTriangles; ++i) fan.m_faces.push_back(fixtures::Face({0, 1 + i, 1 + (i + 1) % kTriangles}));
  return fan;
}

}  // namespace

TEST(SubdivisionRefiner, TopologyItCannotBuildDrawsAndFreezesNothing) {
  const CModel fan = CrowdedFan();
  SubdivisionSurface surface;
  EXPECT_FALSE(BuildSubdivisionSurface(1, fan, surface));
  EXPECT_EQ(surface.FaceCount(), 0);
  EXPECT_TRUE(surface.m_positions.empty());

  // The freeze keeps the model as it is, and its undo data still describe it whole.
  CModel frozen = fan;
  frozen.m_subdivisionLevel = 2;
  std::vector<std::vector<int>> faceUndo;
  std::vector<int> vertexUndo;
  FreezeSubdivisionSurface(1, frozen, &faceUndo, &vertexUndo);
  EXPECT_EQ(frozen.m_vertices.size(), fan.m_vertices.size());
  ASSERT_EQ(frozen.m_faces.size(), fan.m_faces.size());
  EXPECT_EQ(frozen.m_subdivisionLevel, 2);
  for (const CFace& f : frozen.m_faces) ASSERT_FALSE(f.m_isRemoved);
  for (const CVector& v : frozen.m_vertices) ASSERT_FALSE(v.m_isRemoved);
  EXPECT_EQ(faceUndo.size(), fan.m_faces.size());
  EXPECT_EQ(vertexUndo.size(), fan.m_vertices.size());
}

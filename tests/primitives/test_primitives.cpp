#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "operations/Primitives.h"
#include "scene/Geometry.h"
#include "scene/Scene.h"

namespace {

struct FaceCounts {
  int triangles = 0, quads = 0, other = 0;
};

FaceCounts CountFaces(const CModel& m) {
  FaceCounts c;
  for (const CFace& f : m.m_faces) {
    if (f.CornerCount() == 3)
      ++c.triangles;
    else if (f.CornerCount() == 4)
      ++c.quads;
    else
      ++c.other;
  }
  return c;
}

CModel Make(PrimitiveKind kind, CVector divisions, CVector size = CVector(200, 200, 200),
            CVector position = CVector(0, 0, 0), int orientation = 0, int material = 0) {
  CModel m;
  GeneratePrimitive(m, kind, position, size, divisions, orientation, material);
  return m;
}

void ExpectIndicesInRange(const CModel& m) {
  const int n = static_cast<int>(m.m_vertices.size());
  for (const CFace& f : m.m_faces)
    for (int v : f.m_vertices) ASSERT_TRUE(v >= 0 && v < n) << v << " of " << n;
}

// A closed surface wound one way: every directed edge occurs once and its reverse once.
void ExpectClosedAndConsistent(const CModel& m) {
  std::map<std::pair<int, int>, int> directed;
  for (const CFace& f : m.m_faces) {
    const int n = f.CornerCount();
    for (int i = 0; i < n; ++i) ++directed[{f.m_vertices[i], f.m_vertices[(i + 1) % n]}];
  }
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second << " repeated";
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u)
        << "edge " << edge.first << "-" << edge.second << " has no opposite";
  }
}

CVector Centroid(const CModel& m, const CFace& f) {
  CVector c;
  for (int v : f.m_vertices) c = c + m.m_vertices[v];
  return c / static_cast<float>(f.CornerCount());
}

// The stored normal points away from the visible side (corners clockwise seen from there).
// For a solid seen from outside it therefore points towards the inside point that `inside`
// gives for the face's centroid.
template <typename InsidePoint>
void ExpectNormalsInward(CModel m, InsidePoint inside) {
  m.ComputeFaceNormals();
  for (size_t i = 0; i < m.m_faces.size(); ++i) {
    const CFace& f = m.m_faces[i];
    const CVector c = Centroid(m, f);
    EXPECT_GT(Dot(f.m_normal, inside(c) - c), 0.0f) << "face " << i;
  }
}

}  // namespace

TEST(Primitives, CountsTable) {
  struct Case {
    PrimitiveKind kind;
    CVector divisions;
    size_t vertices;
    int triangles, quads;
  };
  const Case cases[] = {
      {PrimitiveKind::Plane, {2.9f, 3.5f, 1}, 12, 0, 6},  // fractions truncated: 2 x 3
      {PrimitiveKind::Plane, {1, 1, 1}, 4, 0, 1},
      {PrimitiveKind::Box, {1, 1, 1}, 8, 0, 6},
      {PrimitiveKind::Box, {2, 2, 2}, 26, 0, 24},
      {PrimitiveKind::Box, {3, 2, 1}, 24, 0, 22},
      {PrimitiveKind::Box, {1, 4, 3}, 40, 0, 38},
      {PrimitiveKind::Sphere, {8, 6, 1}, 56, 16, 32},
      {PrimitiveKind::Sphere, {5, 2, 1}, 15, 10, 0},  // two bands: triangles only
      {PrimitiveKind::Cylinder, {8, 3, 1}, 34, 16, 24},
      {PrimitiveKind::Cylinder, {3, 1, 1}, 8, 6, 3},
      {PrimitiveKind::Cone, {8, 3, 1}, 26, 16, 16},
      {PrimitiveKind::Cone, {3, 1, 1}, 5, 6, 0},
      {PrimitiveKind::Ring, {8, 6, 1}, 48, 0, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    SCOPED_TRACE(c.divisions.m_x);
    const CModel m = Make(c.kind, c.divisions);
    EXPECT_EQ(m.m_vertices.size(), c.vertices);
    const FaceCounts fc = CountFaces(m);
    EXPECT_EQ(fc.triangles, c.triangles);
    EXPECT_EQ(fc.quads, c.quads);
    EXPECT_EQ(fc.other, 0);
    ExpectIndicesInRange(m);
  }
}

TEST(Primitives, GeneratedModelIsPlainGeometry) {
  CModel m;
  m.m_name = "Old";
  m.m_subdivisionLevel = 4;
  m.m_state = kModelHiddenLocked;
  m.m_vertices.assign(500, CVector(1, 2, 3));
  CVector position(1, 2, 3);
  position.m_isSelected = position.m_isRemoved = true;  // flags of the argument never reach a vertex
  m.GenerateCone(position, CVector(100, 50, 0), CVector(6, 2, 0), 3);
  EXPECT_EQ(m.m_name, "Model1");
  EXPECT_EQ(m.m_subdivisionLevel, 0);
  EXPECT_EQ(m.m_state, kModelEditable);
  EXPECT_EQ(m.m_vertices.size(), 14u);
  for (const CVector& v : m.m_vertices) EXPECT_FALSE(v.m_isSelected || v.m_isRemoved || v.m_isHidden || v.m_isMarked);
  for (const CFace& f : m.m_faces) {
    EXPECT_EQ(f.m_material, 3);
    EXPECT_TRUE(f.m_uvs.empty());
    EXPECT_EQ(f.m_edgeSelected.size(), f.m_vertices.size());
    EXPECT_EQ(f.m_edgeMarked.size(), f.m_vertices.size());
    EXPECT_FALSE(f.m_isSelected || f.m_isRemoved || f.m_isHidden || f.m_isMarked);
  }
}

TEST(Primitives, ClosedSolidsAreWoundConsistentlyWithNormalsInward) {
  const CVector p(10, -20, 30);
  const CVector size(200, 120, 80);
  const CVector centre = p;
  ExpectClosedAndConsistent(Make(PrimitiveKind::Box, {3, 2, 4}, size, p));
  ExpectNormalsInward(Make(PrimitiveKind::Box, {3, 2, 4}, size, p), [&](CVector) { return centre; });
  ExpectNormalsInward(Make(PrimitiveKind::Box, {1, 1, 1}, size, p), [&](CVector) { return centre; });

  // The sphere's faces only use the first vertex of each pole ring, so it closes.
  ExpectClosedAndConsistent(Make(PrimitiveKind::Sphere, {7, 5, 1}, size, p));
  ExpectNormalsInward(Make(PrimitiveKind::Sphere, {7, 5, 1}, size, p), [&](CVector) { return centre; });

  ExpectClosedAndConsistent(Make(PrimitiveKind::Cylinder, {6, 3, 1}, size, p));
  ExpectNormalsInward(Make(PrimitiveKind::Cylinder, {6, 3, 1}, size, p), [&](CVector) { return centre; });

  const CVector coneInside = p + CVector(0, size.m_y * 0.25f, 0);
  ExpectClosedAndConsistent(Make(PrimitiveKind::Cone, {6, 3, 1}, size, p));
  ExpectNormalsInward(Make(PrimitiveKind::Cone, {6, 3, 1}, size, p), [&](CVector) { return coneInside; });
}

TEST(Primitives, RingClosesAroundBothCircles) {
  const CVector p(5, 6, 7);
  const CVector size(200, 40, 0);  // major radius 100, tube radius 20
  const CModel m = Make(PrimitiveKind::Ring, {9, 5, 1}, size, p);
  ExpectClosedAndConsistent(m);
  // The last cross-section's quads close onto cross-section 0.
  const CFace& last = m.m_faces[8 * 5 + 4];
  EXPECT_EQ(last.m_vertices, (std::vector<int>{44, 40, 0, 4}));
  // Vertex 0 lies on the inner side, every vertex on the tube.
  EXPECT_NEAR(m.m_vertices[0].m_x - p.m_x, 80.0f, 1e-3f);
  for (const CVector& v : m.m_vertices) {
    const float dx = v.m_x - p.m_x, dz = v.m_z - p.m_z;
    const float axis = std::sqrt(dx * dx + dz * dz);
    EXPECT_NEAR(std::hypot(axis - 100.0f, v.m_y - p.m_y), 20.0f, 1e-3f);
  }
  // Normals point into the tube: towards the nearest point of the major circle.
  ExpectNormalsInward(m, [&](CVector c) {
    const float dx = c.m_x - p.m_x, dz = c.m_z - p.m_z;
    const float s = 100.0f / std::sqrt(dx * dx + dz * dz);
    return CVector(p.m_x + dx * s, p.m_y, p.m_z + dz * s);
  });
}

TEST(Primitives, SpherePoleCopiesStayUnused) {
  const int m = 6, n = 4;
  const CVector p(1, 2, 3);
  const CModel s = Make(PrimitiveKind::Sphere, {float(m), float(n), 1}, CVector(50, 0, 0), p);
  ASSERT_EQ(s.m_vertices.size(), size_t((n + 1) * m));
  std::set<int> used;
  for (const CFace& f : s.m_faces) used.insert(f.m_vertices.begin(), f.m_vertices.end());
  EXPECT_EQ(used.size(), size_t((n + 1) * m - 2 * (m - 1)));
  for (int j = 1; j < m; ++j) {
    EXPECT_EQ(used.count(j), 0u);
    EXPECT_EQ(used.count(n * m + j), 0u);
    // Copies coincide with the ring's first vertex.
    EXPECT_NEAR(s.m_vertices[j].m_x, s.m_vertices[0].m_x, 1e-4f);
    EXPECT_NEAR(s.m_vertices[n * m + j].m_y, s.m_vertices[n * m].m_y, 1e-4f);
  }
  EXPECT_NEAR(s.m_vertices[0].m_y, p.m_y - 25.0f, 1e-4f);  // south pole first
  EXPECT_NEAR(s.m_vertices[n * m].m_y, p.m_y + 25.0f, 1e-4f);
  for (const CVector& v : s.m_vertices)
    EXPECT_NEAR(std::sqrt(Dot(v - p, v - p)), 25.0f, 1e-3f);
}

TEST(Primitives, PlaneOrientations) {
  // Size x 60 along the first side (5 steps), size y 20 along the second (2 steps).
  struct Case {
    int orientation;
    int firstAxis, secondAxis, normalAxis;  // 0 x, 1 y, 2 z
  };
  const Case cases[] = {{0, 0, 2, 1}, {1, 1, 0, 2}, {2, 2, 1, 0}, {7, 2, 1, 0}};
  const CVector p(100, 200, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    CModel m;
    m.GeneratePlane(p, CVector(60, 20, 999), CVector(5, 2, 0), c.orientation, 0);
    ASSERT_EQ(m.m_vertices.size(), 18u);
    auto axis = [](const CVector& v, int a) { return a == 0 ? v.m_x : a == 1 ? v.m_y : v.m_z; };
    // Vertex j*(ny+1)+k: j along the first side from -30, k along the second from -10.
    for (int j = 0; j <= 5; ++j)
      for (int k = 0; k <= 2; ++k) {
        const CVector& v = m.m_vertices[j * 3 + k];
        EXPECT_FLOAT_EQ(axis(v, c.firstAxis) - axis(p, c.firstAxis), -30.0f + 12.0f * j);
        EXPECT_FLOAT_EQ(axis(v, c.secondAxis) - axis(p, c.secondAxis), -10.0f + 10.0f * k);
        EXPECT_EQ(axis(v, c.normalAxis), axis(p, c.normalAxis));
      }
    // Stored normals point down the negative normal axis: the visible side faces +axis.
    m.ComputeFaceNormals();
    for (const CFace& f : m.m_faces) EXPECT_FLOAT_EQ(axis(f.m_normal, c.normalAxis), -1.0f);
  }
}

TEST(Primitives, VerticesFollowTheSinglePrecisionFormulas) {
  // A few vertices recomputed in the documented evaluation order must match bit for bit.
  const CVector p(0.3f, -7.1f, 12.9f);
  const CVector size(173.7f, 91.3f, 55.1f);
  auto sinf1 = [](float a) { return static_cast<float>(std::sin(static_cast<double>(a))); };
  auto cosf1 = [](float a) { return static_cast<float>(std::cos(static_cast<double>(a))); };

  CModel s = Make(PrimitiveKind::Sphere, {7, 5, 1}, size, p);
  {
    const int i = 2, j = 3;
    const float phi = float(i) * 3.1415927f / 5.0f - 1.5707964f;
    const float theta = float(j) * 6.2831855f / 7.0f;
    const float r = size.m_x * 0.5f;
    const CVector& v = s.m_vertices[i * 7 + j];
    EXPECT_EQ(v.m_x, p.m_x + sinf1(theta) * cosf1(phi) * r);
    EXPECT_EQ(v.m_y, p.m_y + sinf1(phi) * r);
    EXPECT_EQ(v.m_z, p.m_z + cosf1(theta) * cosf1(phi) * r);
  }
  CModel b = Make(PrimitiveKind::Box, {3, 3, 3}, size, p);
  {
    // G[0][3][1]: x is the side's min, y the lattice value ymin + 3 dy (not ymax).
    const CVector& v = b.m_vertices[3 * 4 + 1];
    EXPECT_EQ(v.m_x, p.m_x - size.m_x * 0.5f);
    EXPECT_EQ(v.m_y, (p.m_y - size.m_y * 0.5f) + 3.0f * (size.m_y / 3.0f));
    EXPECT_EQ(v.m_z, (p.m_z - size.m_z * 0.5f) + 1.0f * (size.m_z / 3.0f));
    // G[3][0][0] (second pass, first vertex): x is the side's max, sx / 2 + px.
    EXPECT_EQ(b.m_vertices[16].m_x, size.m_x * 0.5f + p.m_x);
  }
  CModel cone = Make(PrimitiveKind::Cone, {5, 3, 1}, size, p);
  {
    // Ring n-1 has radius sx/2/n at height (n-1) sy / n; the base ring radius sx/2.
    const float top = size.m_x * 0.5f * 1.0f / 3.0f;
    EXPECT_EQ(cone.m_vertices[10].m_z, p.m_z + top * cosf1(0.0f));
    EXPECT_EQ(cone.m_vertices[10].m_y, p.m_y + 2.0f * size.m_y / 3.0f);
    EXPECT_EQ(cone.m_vertices[0].m_z, p.m_z + size.m_x * 0.5f * 3.0f / 3.0f);
    EXPECT_EQ(cone.m_vertices[15].m_y, p.m_y);               // base centre
    EXPECT_EQ(cone.m_vertices[16].m_y, p.m_y + size.m_y);    // apex
  }
  CModel cyl = Make(PrimitiveKind::Cylinder, {4, 3, 1}, size, p);
  {
    const float y = 2.0f * size.m_y / 3.0f - size.m_y * 0.5f;
    EXPECT_EQ(cyl.m_vertices[2 * 4 + 1].m_y, p.m_y + y);
    EXPECT_EQ(cyl.m_vertices[16].m_y, p.m_y + -0.5f * size.m_y);
    EXPECT_EQ(cyl.m_vertices[17].m_y, p.m_y + 0.5f * size.m_y);
  }
}

TEST(Primitives, DivisionCountsAreClampedToPanelBoundsAndAMillionVertices) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Vertex counts by the division counts actually used (a around or along x, b, c).
  using Count = size_t (*)(size_t, size_t, size_t);
  struct Case {
    PrimitiveKind kind;
    Count vertices;
    size_t a, b;  // the panel minimums of the first two counts
  };
  const Case cases[] = {
      {PrimitiveKind::Plane, [](size_t a, size_t b, size_t) { return (a + 1) * (b + 1); }, 1, 1},
      {PrimitiveKind::Box,
       [](size_t a, size_t b, size_t c) { return 2 * (b + 1) * (c + 1) + 2 * (a - 1) * (c + 1) + 2 * (a - 1) * (b - 1); },
       1, 1},
      {PrimitiveKind::Sphere, [](size_t a, size_t b, size_t) { return (b + 1) * a; }, 3, 2},
      {PrimitiveKind::Cylinder, [](size_t a, size_t b, size_t) { return (b + 1) * a + 2; }, 3, 1},
      {PrimitiveKind::Cone, [](size_t a, size_t b, size_t) { return b * a + 2; }, 3, 1},
      {PrimitiveKind::Ring, [](size_t a, size_t b, size_t) { return a * b; }, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const size_t max = static_cast<size_t>(DivisionBoundsOf(c.kind).m_maximum);
    for (const CVector& low : {CVector(0, 0, 0), CVector(-5, 0.5f, -1e30f), CVector(nan, nan, nan),
                               CVector(-inf, -inf, -inf)}) {
      const CModel m = Make(c.kind, low);
      EXPECT_EQ(m.m_vertices.size(), c.vertices(c.a, c.b, 1));
      ExpectIndicesInRange(m);
    }
    // One count huge at a time (cheap to build), then the bound itself.
    EXPECT_EQ(Make(c.kind, CVector(1e30f, 0, 0)).m_vertices.size(), c.vertices(max, c.b, 1));
    EXPECT_EQ(Make(c.kind, CVector(0, inf, 0)).m_vertices.size(), c.vertices(c.a, max, 1));
    EXPECT_LT(c.vertices(max, max, max), 1000000u);
    EXPECT_GT(c.vertices(max, max, max), 900000u);  // a cap, not a cut far below it
  }
  // The box's third count, and one primitive built at the full bound.
  EXPECT_EQ(Make(PrimitiveKind::Box, CVector(0, 0, 5000)).m_vertices.size(), 2u * 2 * 409);
  const CModel full = Make(PrimitiveKind::Box, CVector(inf, 1e30f, 5000));
  EXPECT_EQ(full.m_vertices.size(), 998786u);
  EXPECT_EQ(full.m_faces.size(), 6u * 408 * 408);
  EXPECT_EQ(ClampDivision(2.9f, 1, 10), 2);
  EXPECT_EQ(ClampDivision(10.5f, 1, 10), 10);
  EXPECT_EQ(ClampDivision(0.99f, 1, 10), 1);
}

TEST(Primitives, PreviewFollowsTheToolMode) {
  const std::pair<int, PrimitiveKind> table[] = {
      {198, PrimitiveKind::Plane},    {207, PrimitiveKind::Plane}, {231, PrimitiveKind::Box},
      {260, PrimitiveKind::Sphere},   {290, PrimitiveKind::Cylinder}, {307, PrimitiveKind::Cone},
      {344, PrimitiveKind::Ring},     {0, PrimitiveKind::None},     {199, PrimitiveKind::None},
  };
  for (const auto& [tool, kind] : table) EXPECT_EQ(PrimitiveKindForTool(StepFromNumber(tool)), kind) << tool;

  CCentigrade scene;
  scene.m_toolMode = kStepBoxSize;
  scene.m_divisions = CVector(2, 2, 2);
  scene.m_scale = CVector(10, 10, 10);
  scene.m_position = CVector(1, 1, 1);
  scene.m_currentMaterial = 2;
  ASSERT_TRUE(scene.UpdatePrimitivePreview());
  EXPECT_EQ(scene.m_preview.m_vertices.size(), 26u);
  EXPECT_EQ(scene.m_preview.m_faces[0].m_material, 2);
  EXPECT_FLOAT_EQ(scene.m_preview.m_vertices[0].m_x, -4.0f);

  scene.m_toolMode = StepFromNumber(5);
  EXPECT_FALSE(scene.UpdatePrimitivePreview());
  EXPECT_EQ(scene.m_preview.m_vertices.size(), 26u);  // left as it was
}

TEST(Primitives, WireframeHasEveryEdgeOfEveryFace) {
  CModel m = Make(PrimitiveKind::Cylinder, {5, 2, 1});
  std::vector<CVector> lines;
  PrimitiveWireframe(m, lines);
  EXPECT_EQ(lines.size(), size_t(2 * (10 * 4 + 10 * 3)));
  // First face (0, 5, 6, 1): its first edge runs 0 -> 5, its last 1 -> 0.
  EXPECT_EQ(lines[0].m_y, m.m_vertices[0].m_y);
  EXPECT_EQ(lines[1].m_y, m.m_vertices[5].m_y);
  EXPECT_EQ(lines[7].m_x, m.m_vertices[0].m_x);

  m.m_faces[0].m_vertices[2] = 9999;  // a broken face is skipped, not read
  m.m_faces[1].m_isRemoved = true;
  PrimitiveWireframe(m, lines);
  EXPECT_EQ(lines.size(), size_t(2 * (8 * 4 + 10 * 3)));
}

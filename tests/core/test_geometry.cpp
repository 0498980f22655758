/*
 * Tests for the geometry pass: UpdateNormals on small hand-built and fixture models,
 * VertexFaceTable listings, AssignDefaultUVs, InvertMatrix4x4 and the two ray–triangle tests. Each
 * normals test sets vertices, faces and m_smoothingAngle, runs UpdateNormals, then checks face
 * normals, per-corner normals and the face index lists kept per corner and per vertex. A corner's
 * face list holds its own face plus every neighbour at that vertex whose normal passed the
 * smoothing test, so its size shows which faces were averaged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Geometry.h"
#include "support/Fixtures.h"

using fixtures::Face;

using fixtures::ExpectVector;

TEST(Normals, CubeKeepsSharpCornersAt59_5AndSmoothsAt91) {
  CModel cube = fixtures::Cube();
  // Cube faces meet at 90 degrees, so under a 59.5 degree limit no neighbour is averaged and each
  // corner keeps its face normal with one listed face.
  cube.UpdateNormals();
  // Face 0 (z = -1) is wound clockwise seen from outside: its stored normal points inward.
  ExpectVector(cube.m_faces[0].m_normal, 0, 0, 1, "face 0");
  for (const CFace& face : cube.m_faces) {
    ASSERT_EQ(face.m_cornerNormals.size(), 4u);
    for (const CVertex& corner : face.m_cornerNormals) {
      ExpectVector(corner.m_normal, face.m_normal.m_x, face.m_normal.m_y, face.m_normal.m_z, "sharp");
      EXPECT_EQ(corner.m_faceIndices.size(), 1u);
    }
  }
  // Every vertex is used by three faces.
  for (const CVertex& info : cube.m_vertexInfo) EXPECT_EQ(info.m_faceIndices.size(), 3u);

  // At 91 degrees all three faces at a cube vertex pass, and averaging three unit axis normals
  // gives a diagonal of length one after scaling.
  cube.m_smoothingAngle = 91;
  cube.UpdateNormals();
  // 1/sqrt(3) ≈ 0.577, each component of the unit diagonal.
  const float d = 1.0f / std::sqrt(3.0f);
  for (const CFace& face : cube.m_faces) {
    for (int k = 0; k < 4; ++k) {
      const CVector& p = cube.m_vertices[face.m_vertices[k]];
      // Inward normals: opposite to the corner's position.
      ExpectVector(face.m_cornerNormals[k].m_normal, -p.m_x * d, -p.m_y * d, -p.m_z * d, "diagonal");
      EXPECT_EQ(face.m_cornerNormals[k].m_faceIndices.size(), 3u);
    }
  }
}

TEST(Normals, TheSmoothingLimitIsStrict) {
  // Two triangles sharing edge 0-1, folded by exactly 60 degrees, one by 59.
  auto hinge = [](float degrees) {
    CModel m;
    // Degrees to radians: 60 degrees gives about 1.047.
    const float a = degrees * 3.14159265358979f / 180.0f;
    m.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(0.5f, 1, 0),
                    CVector(0.5f, -std::cos(a), -std::sin(a))};
    m.m_faces = {Face({0, 1, 2}), Face({1, 0, 3})};
    return m;
  };
  // Coplanar neighbours meet at exactly 0 degrees: with a smoothing angle of 0 they are not averaged.
  CModel flat = hinge(0);
  // The test is strict: an angle of 0 between normals does not pass a limit of 0, but passes 0.01.
  flat.m_smoothingAngle = 0;
  flat.UpdateNormals();
  EXPECT_EQ(flat.m_faces[0].m_cornerNormals[0].m_faceIndices.size(), 1u);
  flat.m_smoothingAngle = 0.01f;
  flat.UpdateNormals();
  EXPECT_EQ(flat.m_faces[0].m_cornerNormals[0].m_faceIndices.size(), 2u);

  // 59 is below the 60 degree limit, so both faces are counted at corner 0; 61 is above, so only
  // the own face is.
  CModel below = hinge(59);
  below.m_smoothingAngle = 60;
  below.UpdateNormals();
  EXPECT_EQ(below.m_faces[0].m_cornerNormals[0].m_faceIndices.size(), 2u);
  CModel above = hinge(61);
  above.m_smoothingAngle = 60;
  above.UpdateNormals();
  EXPECT_EQ(above.m_faces[0].m_cornerNormals[0].m_faceIndices.size(), 1u);
}

TEST(Normals, DegenerateRemovedAndLineFaces) {
  CModel m;
  m.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 0, 0), CVector(0, 1, 0), CVector(5, 5, 5)};
  // Face 0 is collinear, face 2 has only two vertices.
  m.m_faces = {Face({0, 1, 2}), Face({0, 1, 3}), Face({3, 4})};
  m.m_faces[2].m_normal = CVector(9, 9, 9);
  m.UpdateNormals();
  ExpectVector(m.m_faces[0].m_normal, 0, 0, 1, "collinear");
  ExpectVector(m.m_faces[2].m_normal, 9, 9, 9, "line keeps its normal");

  // Two coplanar faces sharing vertices are averaged into the same normal (no acos of 1+eps loss).
  CModel strip;
  strip.m_vertices = {CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0), CVector(2, 1, 0),
                      CVector(2, 0, 0)};
  strip.m_faces = {Face({0, 1, 2, 3}), Face({3, 2, 4, 5})};
  strip.UpdateNormals();
  // Corner 2 of face 0 is vertex 2, also named by face 1, and the flat faces average to two listed
  // faces.
  EXPECT_EQ(strip.m_faces[0].m_cornerNormals[2].m_faceIndices.size(), 2u);

  // A removed vertex gives its corners (0, 0, 1); a removed face keeps stale data and is not listed.
  CModel cube = fixtures::Cube();
  cube.m_faces[5].m_isRemoved = true;
  cube.m_vertices[6].m_isRemoved = true;
  cube.m_smoothingAngle = 91;
  cube.UpdateNormals();
  // Vertex 0 loses the removed face 5 from its list, leaving two of its three cube faces.
  EXPECT_EQ(cube.m_vertexInfo[0].m_faceIndices.size(), 2u);
  ExpectVector(cube.m_faces[1].m_cornerNormals[3].m_normal, 0, 0, 1, "removed vertex");
  EXPECT_TRUE(cube.m_faces[1].m_cornerNormals[3].m_faceIndices.empty());
  EXPECT_TRUE(cube.m_faces[5].m_cornerNormals.empty());
}

TEST(Normals, AFaceNamingAVertexTwiceIsListedTwice) {
  CModel m;
  m.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, 1, 0)};
  // The face names vertex 0 twice, so that vertex's list holds face 0 once per corner.
  m.m_faces = {Face({0, 1, 2, 0})};
  m.UpdateNormals();
  EXPECT_EQ(m.m_vertexInfo[0].m_faceIndices, (std::vector<int>{0, 0}));
}

TEST(VertexFaceTable, EachListingKeepsItsOwnFacesAndCounts) {
  // Face 0 names vertex 0 twice, face 1 is hidden, face 2 removed, face 3 names a vertex that
  // does not exist.
  std::vector<CFace> faces = {Face({0, 1, 2, 0}), Face({0, 2, 3}), Face({0, 1, 3}), Face({3, 9, 0})};
  faces[1].m_isHidden = true;
  faces[2].m_isRemoved = true;
  struct Case {
    VertexFaceTable::Listing listing;
    std::vector<std::vector<int>> expected;  // by vertex
  };
  const Case cases[] = {
      {VertexFaceTable::Listing::kNotRemovedPerCorner, {{0, 0, 1, 3}, {0}, {0, 1}, {1, 3}}},
      {VertexFaceTable::Listing::kLiveAndVisibleOnce, {{0, 3}, {0}, {0}, {3}}},
  };
  for (const Case& c : cases) {
    VertexFaceTable table;
    table.Build(faces, 4, c.listing);
    ASSERT_EQ(table.size(), 4u);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(table.FacesOf(v), c.expected[static_cast<size_t>(v)]) << v;
    // Indices outside 0..3 give an empty list.
    EXPECT_TRUE(table.FacesOf(-1).empty());
    EXPECT_TRUE(table.FacesOf(4).empty());
  }
}

TEST(DefaultUVs, TablesByCorner) {
  CModel m;
  m.m_vertices.resize(4);
  // A quad, a triangle, a line, and a removed triangle whose old UVs are overwritten.
  m.m_faces = {Face({0, 1, 2, 3}), Face({0, 1, 2}), Face({0, 1}), Face({1, 2, 3})};
  m.m_faces[3].m_isRemoved = true;
  m.m_faces[3].m_uvs = {CUV(5, 5), CUV(5, 5), CUV(5, 5)};
  m.AssignDefaultUVs();
  const float quad[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  ASSERT_EQ(m.m_faces[0].m_uvs.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(m.m_faces[0].m_uvs[k].m_u, quad[k][0]);
    EXPECT_EQ(m.m_faces[0].m_uvs[k].m_v, quad[k][1]);
  }
  ASSERT_EQ(m.m_faces[1].m_uvs.size(), 3u);
  // The triangle's third corner takes the quad's third UV, (1, 1).
  EXPECT_EQ(m.m_faces[1].m_uvs[2].m_u, 1);
  EXPECT_TRUE(m.m_faces[2].m_uvs.empty());
  EXPECT_EQ(m.m_faces[3].m_uvs[0].m_u, 0);  // removed faces too
}

TEST(Matrix, InversionPivotsAndRefusesSingular) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float out[16];
  ASSERT_TRUE(InvertMatrix4x4(identity, out));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], identity[i]);

  // First diagonal element zero, yet invertible: a permutation plus translation.
  const float m[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1};
  ASSERT_TRUE(InvertMatrix4x4(m, out));
  // m * out == identity (row-major product over the stored order).
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[4 * r + k] * out[4 * k + c];
      EXPECT_NEAR(s, r == c ? 1 : 0, 1e-6) << r << "," << c;
    }

  // Row 1 is twice row 0, so the matrix is singular.
  const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
  // Only element 0 is set to 7; the check shows a failed inversion leaves the output alone.
  float untouched[16] = {7};
  EXPECT_FALSE(InvertMatrix4x4(singular, untouched));
  EXPECT_EQ(untouched[0], 7);
}

TEST(Rays, BoundedAndUnboundedTriangleTests) {
  const CVector p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
  const CVector down(0, 0, -1);
  struct Case {
    const char* name;
    CVector origin, direction;
    bool bounded, unbounded;
  } cases[] = {
      {"through the middle", CVector(0.25f, 0.25f, 5), down, true, true},
      {"outside the triangle", CVector(2, 2, 5), down, false, true},
      {"on an edge", CVector(0.5f, 0, 5), down, true, true},
      {"on a corner", CVector(1, 0, 5), down, true, true},
      {"from below, pointing up", CVector(0.25f, 0.25f, -5), CVector(0, 0, 1), true, true},
      {"behind the origin still hits", CVector(0.25f, 0.25f, -5), down, true, true},
      {"parallel", CVector(0, 0, 1), CVector(1, 0, 0), false, false},
      {"determinant inside 0.001", CVector(0.25f, 0.25f, 1), CVector(1, 0, -0.0009f), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntersectRayTriangle(c.origin, c.direction, p0, p1, p2), c.bounded) << c.name;
    EXPECT_EQ(IntersectRayTriangleUnbounded(c.origin, c.direction, p0, p1, p2), c.unbounded) << c.name;
  }
  float t = 0, u = 0, v = 0;
  // u and v weight p1 and p2: p0 + 0.25·(p1 − p0) + 0.5·(p2 − p0) gives the hit point (0.25, 0.5,
  // 0), 5 units down.
  ASSERT_TRUE(IntersectRayTriangle(CVector(0.25f, 0.5f, 5), down, p0, p1, p2, &t, &u, &v));
  EXPECT_FLOAT_EQ(t, 5);
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  // Direction of length 2 covers the 5 units in t = 2.5.
  ASSERT_TRUE(IntersectRayTriangle(CVector(0.25f, 0.5f, 5), CVector(0, 0, -2), p0, p1, p2, &t));
  EXPECT_FLOAT_EQ(t, 2.5f);  // in units of the direction's length
}

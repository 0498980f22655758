// The normal pass on faces that no file can bring but an edit in progress might leave.
#include <gtest/gtest.h>

#include "support/Fixtures.h"

using fixtures::ExpectVector;
using fixtures::Face;

TEST(NormalPass, CornersNamingNoVertexGetTheDefaultNormalAndNoListEntry) {
  CModel m = fixtures::TwoQuads();
  // The face normal comes from the first three corners, all in the list; the fourth is not.
  m.m_faces.push_back(Face({1, 4, 3, 6}));   // 6: past the vertex list
  m.m_faces.push_back(Face({1, 4, 3, -1}));  // before it
  m.UpdateNormals();
  ASSERT_EQ(m.m_vertexInfo.size(), 6u);
  EXPECT_EQ(m.m_vertexInfo[1].m_faceIndices, (std::vector<int>{0, 1, 2, 3}));
  for (int f : {2, 3}) {
    const CFace& face = m.m_faces[f];
    ASSERT_EQ(face.m_cornerNormals.size(), 4u);
    ExpectVector(face.GetCornerNormal(3), 0, 0, 1, "outside");
    EXPECT_TRUE(face.m_cornerNormals[3].m_faceIndices.empty());
    EXPECT_EQ(face.m_cornerNormals[0].m_faceIndices.size(), 4u);  // coplanar with both quads
  }
  ExpectVector(m.m_faces[0].GetCornerNormal(1), m.m_faces[0].m_normal.m_x, m.m_faces[0].m_normal.m_y,
               m.m_faces[0].m_normal.m_z, "flat");
}

TEST(NormalPass, AFaceOfMoreThanFourCornersKeepsNoCornerNormals) {
  CModel m;
  m.m_vertices = {CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(2, 0.5f, 0), CVector(1, 0, 0)};
  m.m_faces = {Face({0, 1, 2, 3, 4}), Face({0, 1, 2})};
  m.UpdateNormals();
  // Drawing and export fall back to the face normal for it.
  EXPECT_TRUE(m.m_faces[0].m_cornerNormals.empty());
  EXPECT_EQ(m.m_faces[1].m_cornerNormals.size(), 3u);
  EXPECT_EQ(m.m_vertexInfo[0].m_faceIndices, (std::vector<int>{0, 1}));
}

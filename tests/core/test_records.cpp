/*
 * Tests the scene record types on their own, with no model pass involved. CVector arithmetic gives
 * a result without flags, while a copy keeps them. CFace keeps its per-edge selected and marked
 * bits the same length as its corners, and moves them along when its corners are reversed. CModel,
 * CMaterial and CAnimation are checked for how they append, reset, copy and accumulate.
 */
#include <gtest/gtest.h>

#include "scene/Records.h"
#include "support/Fixtures.h"
#include "image/DibStream.h"

using fixtures::Face;

TEST(CVector, ArithmeticDropsTheFlagsOfBothOperands) {
  CVector a(1, 2, 3), b(4, 5, 6);
  // Every flag is set on both operands, so a flag carried by any of the four operators would show
  // in the check below.
  for (CVector* v : {&a, &b}) v->m_isSelected = v->m_isMarked = v->m_isRemoved = v->m_isHidden = true;
  for (const CVector& r : {a + b, a - b, a * 2.0f, a / 2.0f}) {
    EXPECT_FALSE(r.m_isSelected || r.m_isMarked || r.m_isRemoved || r.m_isHidden);
  }
  // Worked values: sum z is 3 + 6 = 9, diff x is 1 - 4 = -3, scaled y is 2 * 2 = 4, half x is 4 /
  // 2 = 2.
  CVector sum = a + b, diff = a - b, scaled = a * 2.0f, half = b / 2.0f;
  EXPECT_EQ(sum.m_z, 9);
  EXPECT_EQ(diff.m_x, -3);
  EXPECT_EQ(scaled.m_y, 4);
  EXPECT_EQ(half.m_x, 2);
  // A copy keeps the flags.
  CVector copy = a;
  EXPECT_TRUE(copy.m_isSelected && copy.m_isHidden);
}

TEST(CFace, CornersAndEdgeBitsStayInStepButUVsAreTheCallers) {
  CFace face = Face({0, 1, 2, 3});
  face.m_uvs = {CUV(0, 0), CUV(0, 1), CUV(1, 1), CUV(1, 0)};
  face.SetEdgeSelected(2, true);
  // Replacing four corners with three resizes both edge bit vectors to three and clears them, so
  // the edge selected just above does not survive.
  face.SetVertices({5, 6, 7});
  EXPECT_EQ(face.m_vertices, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(face.m_edgeSelected, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(face.m_edgeMarked.size(), 3u);
  EXPECT_EQ(face.m_uvs.size(), 4u);  // untouched until the caller rebuilds it

  face.SetAllEdgesSelected(true);
  EXPECT_EQ(face.m_edgeSelected, (std::vector<bool>{true, true, true}));
}

TEST(CFace, SelectIfEdgeSelected) {
  CFace face = Face({0, 1, 2});
  // With no selected edge the face stays unselected; once an edge is selected, the face is
  // selected and every edge bit is set.
  face.SelectIfEdgeSelected();
  EXPECT_FALSE(face.m_isSelected);
  face.SetEdgeSelected(1, true);
  face.SelectIfEdgeSelected();
  EXPECT_TRUE(face.m_isSelected);
  EXPECT_EQ(face.m_edgeSelected, (std::vector<bool>{true, true, true}));

  CFace removed = Face({0, 1, 2});
  removed.m_isRemoved = true;
  removed.SetEdgeSelected(0, true);
  // A removed face ignores its selected edge.
  removed.SelectIfEdgeSelected();
  EXPECT_FALSE(removed.m_isSelected);
}

TEST(CFace, MarkVertices) {
  struct Case {
    const char* name;
    std::vector<int> corners;
    bool selected;
    int selectedEdge, markedEdge;
    std::vector<bool> expected;  // marked flag per vertex 0..4
    bool removed = false;
  } cases[] = {
      {"line, edge 0 selected", {0, 1}, false, 0, -1, {true, true, false, false, false}},
      {"line looks at edge 0 only", {0, 1}, false, 1, -1, {false, false, false, false, false}},
      {"marked bit alone counts", {0, 1, 2}, false, -1, 2, {true, false, true, false, false}},
      {"quad edge 3 wraps", {1, 2, 3, 4}, false, 3, -1, {false, true, false, false, true}},
      {"selected face marks all", {0, 2, 4}, true, -1, -1, {true, false, true, false, true}},
      {"removed face marks nothing", {0, 1, 2}, true, 0, -1, {false, false, false, false, false}, true},
  };
  // Vertex 3 is marked beforehand and never named by a selected edge in these cases, so its
  // expected value is overridden to true: marking only adds flags.
  for (const Case& c : cases) {
    CFace face = Face(c.corners);
    face.m_isSelected = c.selected;
    face.m_isRemoved = c.removed;
    if (c.selectedEdge >= 0) face.SetEdgeSelected(c.selectedEdge, true);
    // This writes straight into m_edgeMarked, which relies on Face() sizing it to the corner
    // count.
    if (c.markedEdge >= 0) face.m_edgeMarked[c.markedEdge] = true;
    std::vector<CVector> vertices(5);
    vertices[3].m_isMarked = true;  // never cleared by marking
    face.MarkVertices(vertices);
    for (int v = 0; v < 5; ++v) {
      const bool expected = v == 3 ? true : c.expected[v];
      EXPECT_EQ(vertices[v].m_isMarked, expected) << c.name << " vertex " << v;
    }
  }
}

TEST(CFace, FlipKeepsUVsAndEdgeBitsWithTheirCorners) {
  // Corners a b c d with UVs and edge a-b selected, edge c-d marked.
  CFace face = Face({10, 11, 12, 13});
  face.m_uvs = {CUV(0, 0), CUV(0, 1), CUV(1, 1), CUV(1, 0)};
  face.SetEdgeSelected(0, true);   // 10-11
  face.m_edgeMarked[2] = true;     // 12-13
  // Reversing n corners sends edge k to edge (n - 2 - k) mod n. For the quad, edge 0 (10-11)
  // becomes edge 2 and edge 2 (12-13) becomes edge 0. For the triangle, edge 2 maps to (3 - 2 - 2)
  // mod 3 = 2.
  face.Flip();
  ASSERT_EQ(face.m_vertices, (std::vector<int>{13, 12, 11, 10}));
  // Each vertex keeps its UV.
  EXPECT_EQ(face.m_uvs[0].m_v, 0);  // vertex 13 had (1, 0)
  EXPECT_EQ(face.m_uvs[0].m_u, 1);
  EXPECT_EQ(face.m_uvs[3].m_u, 0);  // vertex 10 had (0, 0)
  EXPECT_EQ(face.m_uvs[3].m_v, 0);
  // Edge 11-10 is now edge 2; edge 13-12 is edge 0.
  EXPECT_EQ(face.m_edgeSelected, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(face.m_edgeMarked, (std::vector<bool>{true, false, false, false}));

  CFace triangle = Face({0, 1, 2});
  triangle.SetEdgeSelected(2, true);  // 2-0
  triangle.Flip();                    // 2 1 0: its edge 2 joins 0 and 2
  EXPECT_EQ(triangle.m_edgeSelected, (std::vector<bool>{false, false, true}));
  triangle.SetAllEdgesSelected(false);
  triangle.SetEdgeSelected(0, true);  // 2-1
  triangle.Flip();                    // back to 0 1 2: 1-2 is edge 1
  EXPECT_EQ(triangle.m_edgeSelected, (std::vector<bool>{false, true, false}));

  // A face that is either hidden or removed keeps its corner order.
  for (bool hidden : {true, false}) {
    CFace skipped = Face({0, 1, 2});
    skipped.m_isHidden = hidden;
    skipped.m_isRemoved = !hidden;
    skipped.Flip();
    EXPECT_EQ(skipped.m_vertices, (std::vector<int>{0, 1, 2}));
  }
}

TEST(CModel, ResetAndAppend) {
  CModel target;
  EXPECT_EQ(target.m_name, "Model1");
  EXPECT_FLOAT_EQ(target.m_smoothingAngle, 59.5f);
  target.m_vertices.resize(10);
  CModel other = fixtures::Quad();
  other.m_faces[0].m_material = 3;
  other.m_faces[0].m_isSelected = true;
  other.m_faces.push_back(Face({0, 1}));
  other.m_faces.back().m_isRemoved = true;
  other.m_vertices[2].m_isRemoved = true;
  // Appended faces have their indices shifted by the target's 10 vertices, so corners 0..3 become
  // 10..13. Removed faces and vertices, material and selection come across as they were.
  target.Append(other);
  ASSERT_EQ(target.m_faces.size(), 2u);
  EXPECT_EQ(target.m_faces[0].m_vertices, (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(target.m_faces[0].m_material, 3);
  EXPECT_TRUE(target.m_faces[0].m_isSelected);
  EXPECT_TRUE(target.m_faces[1].m_isRemoved);
  ASSERT_EQ(target.m_vertices.size(), 14u);
  EXPECT_TRUE(target.m_vertices[12].m_isRemoved);

  target.m_state = kModelHiddenLocked;
  target.m_subdivisionLevel = 4;
  // Reset empties the geometry and also returns the state and subdivision level to their defaults.
  target.Reset();
  EXPECT_TRUE(target.m_faces.empty() && target.m_vertices.empty());
  EXPECT_EQ(target.m_state, kModelEditable);
  EXPECT_EQ(target.m_subdivisionLevel, 0);
}

TEST(CMaterial, CopiesShareThePictureAndSelfAssignmentKeepsTheImage) {
  CMaterial a;
  a.m_name = "Skin";
  a.m_power = 40;
  a.m_shader = 3;
  a.m_textureId = 7;
  auto picture = std::make_shared<DibStream>();
  picture->m_bits = {1, 2, 3};
  a.m_image = picture;
  // The copy takes the name and power, but the shader and texture id start again at 0.
  CMaterial b(a);
  EXPECT_EQ(b.m_name, "Skin");
  EXPECT_EQ(b.m_power, 40);
  EXPECT_EQ(b.m_shader, 0);     // not copied
  EXPECT_EQ(b.m_textureId, 0u); // each material uploads and owns its own texture name
  // A decoded picture never changes once made: the copy shares it rather than holding another.
  EXPECT_EQ(b.m_image.get(), a.m_image.get());

  const DibStream* before = a.m_image.get();
  CMaterial& self = a;
  // Assigning a material to itself keeps both the shared picture and the texture id.
  a = self;
  EXPECT_EQ(a.m_image.get(), before);
  EXPECT_EQ(a.m_textureId, 7u);

  CMaterial plain;
  // Assigning a default material drops the picture and restores the default name.
  b = plain;
  EXPECT_FALSE(b.m_image);
  EXPECT_EQ(b.m_name, "Material1");
}

TEST(CAnimation, TranslateAndRotateAccumulate) {
  CAnimation camera;
  EXPECT_EQ(camera.m_scale.m_x, 1);
  camera.Translate(1, 2, 3);
  // Translate adds to the running translation and returns the total: (1, 2, 3) + (1, 1, 1) = (2,
  // 3, 4).
  CVector t = camera.Translate(1, 1, 1);
  EXPECT_EQ(t.m_x, 2);
  EXPECT_EQ(t.m_z, 4);
  // Starting from no rotation, Rotate returns exactly the amounts given, and it leaves the
  // translation alone.
  CVector r = camera.Rotate(10, 0, -5);
  EXPECT_EQ(r.m_x, 10);
  EXPECT_EQ(r.m_z, -5);
  EXPECT_EQ(camera.m_translate.m_y, 3);
}

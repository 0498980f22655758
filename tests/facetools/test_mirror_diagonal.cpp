// Mirror copy, triangulation and the diagonal edits on small hand-built meshes.
#include <gtest/gtest.h>

#include <algorithm>

#include "operations/MirrorDiagonal.h"
#include "tests/facetools/FaceToolFixture.h"

using namespace facetools;
using fixtures::ExpectVector;

namespace {

class MirrorTest : public SceneTest {};

// A triangle (0, 1, 2) at z = 5 with distinct UVs and its first edge selected.
CModel SelectedTriangle() {
  CModel m = Make({CVector(1, 2, 5), CVector(3, 4, 5), CVector(5, 6, 5)}, {{0, 1, 2}});
  CFace& f = m.m_faces[0];
  f.m_uvs = {CUV(0.1f, 0.2f), CUV(0.3f, 0.4f), CUV(0.5f, 0.6f)};
  f.m_isSelected = true;
  f.SetEdgeSelected(0, true);  // joins vertices 0 and 1
  return m;
}

}  // namespace

// Each case names a CCentigrade member through a pointer, so one loop body runs all three mirror
// commands. The expected coordinates are vertex 0 (1, 2, 5) with one coordinate negated.
TEST_F(MirrorTest, EachAxisNegatesItsCoordinateAndReversesCornersWithUVsAndEdgeBits) {
  struct Case {
    void (CCentigrade::*command)(COperation*);
    float x, y, z;  // the mirrored copy of vertex 0 (1, 2, 5)
  };
  const Case cases[] = {
      {&CCentigrade::MirrorCopyXY, 1, 2, -5},
      {&CCentigrade::MirrorCopyYZ, -1, 2, 5},
      {&CCentigrade::MirrorCopyZX, 1, -2, 5},
  };
  for (const Case& c : cases) {
    // A fresh model each pass, so copies made in earlier passes do not pile up.
    SetModels({SelectedTriangle()});
    COperation step;
    (scene.*c.command)(&step);
    const CModel& m = scene.m_models[0];
    // The 3 original vertices plus 3 copies at indices 3 to 5, and the copied face appended as
    // face 1.
    ASSERT_EQ(m.m_vertices.size(), 6u);
    ASSERT_EQ(m.m_faces.size(), 2u);
    ExpectVector(m.m_vertices[3], c.x, c.y, c.z, "mirrored vertex 0");
    const CFace& copy = m.m_faces[1];
    // The original corners (0, 1, 2), moved up by 3, are (3, 4, 5); they come back reversed as (5,
    // 4, 3).
    EXPECT_EQ(Corners(copy), (std::vector<int>{5, 4, 3}));
    // UVs travel with their corners: corner 0 (vertex 5) has the UV of old corner 2.
    ASSERT_EQ(copy.m_uvs.size(), 3u);
    EXPECT_FLOAT_EQ(copy.m_uvs[0].m_u, 0.5f);
    // Corner 2 is vertex 3, the copy of old corner 0, so it carries that corner's u of 0.1.
    EXPECT_FLOAT_EQ(copy.m_uvs[2].m_u, 0.1f);
    // The selected edge 3-4 is edge 1 of the reversed face.
    EXPECT_EQ(std::vector<bool>(copy.m_edgeSelected.begin(), copy.m_edgeSelected.end()),
              (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(copy.m_isSelected);
    // One entry for the single model. The face count 1 and the vertex count 3 recorded are the
    // counts before the copy.
    EXPECT_EQ(step.m_undoIndexLists, (std::vector<std::vector<std::vector<int>>>{{{1}}}));
    EXPECT_EQ(step.m_undoIndices, (std::vector<std::vector<int>>{{3}}));
  }
}

// Four copies of the triangle with m_state 0 to 3. Only states 0 and 1 expect a copied face;
// states 2 and 3 keep their single face.
TEST_F(MirrorTest, OnlyVisibleModelsWithSelectableFacesGetACopy) {
  std::vector<CModel> models;
  for (int state = 0; state < 4; ++state) {
    models.push_back(SelectedTriangle());
    models.back().m_state = state;
  }
  SetModels(models);
  COperation step;
  scene.MirrorCopyXY(&step);
  const size_t faces[4] = {2, 2, 1, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.m_models[i].m_faces.size(), faces[i]) << "state " << i;
  // Every model keeps its counts from before, so undo can cut each back.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(step.m_undoIndices[i], std::vector<int>{3});

  // With m_facesSelectable off, nothing is copied and nothing reaches the clipboard. A null step
  // is accepted.
  SetModels({SelectedTriangle()});
  scene.m_facesSelectable = false;
  scene.MirrorCopyXY(nullptr);
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 1u);
  EXPECT_TRUE(scene.m_clipboard.m_faces.empty());
}

TEST(Triangulate, SelectedQuadSplitsIntoTwoTrianglesKeepingUVsAndStaysRemovedAndSelected) {
  CModel m = fixtures::Quad();
  m.m_faces[0].m_uvs = {CUV(0, 0), CUV(0, 1), CUV(1, 1), CUV(1, 0)};
  m.m_faces[0].m_material = 3;
  // TriangulateFace returns how many faces it appended, so 0 means nothing changed.
  EXPECT_EQ(m.TriangulateFace(0), 0) << "an unselected quad stays";
  m.m_faces[0].m_isSelected = true;
  // The quad is split along its 0-2 diagonal into (0, 1, 2) and (2, 3, 0), both appended. The quad
  // itself is only flagged removed.
  ASSERT_EQ(m.TriangulateFace(0), 2);
  ASSERT_EQ(m.m_faces.size(), 3u);
  EXPECT_TRUE(m.m_faces[0].m_isRemoved && m.m_faces[0].m_isSelected);
  EXPECT_EQ(Corners(m.m_faces[1]), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Corners(m.m_faces[2]), (std::vector<int>{2, 3, 0}));
  // Corner 1 of (2, 3, 0) is vertex 3, whose UV was (1, 0).
  EXPECT_FLOAT_EQ(m.m_faces[2].m_uvs[1].m_u, 1);  // corner 3's UV (1, 0)
  EXPECT_FLOAT_EQ(m.m_faces[2].m_uvs[1].m_v, 0);
  for (int f = 1; f < 3; ++f) {
    EXPECT_EQ(m.m_faces[f].m_material, 3);
    EXPECT_FALSE(m.m_faces[f].m_isSelected);
  }
  // A selected triangle has nothing to split, and an index past the face list returns 0 instead of
  // failing.
  CModel t = Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 0, 0)}, {{0, 1, 2}});
  t.m_faces[0].m_isSelected = true;
  EXPECT_EQ(t.TriangulateFace(0), 0);
  EXPECT_EQ(t.m_faces.size(), 1u);
  EXPECT_EQ(t.TriangulateFace(7), 0) << "an index outside the list";
}

TEST_F(MirrorTest, TriangulateSelectedKeepsOldCornerListsOfEditableModelsAndClearsTheSelection) {
  CModel locked = TwoQuads();
  locked.m_state = kModelLocked;
  SetModels({TwoQuads(), locked});
  for (CModel& m : scene.m_models) m.m_faces[1].m_isSelected = true;
  COperation step;
  scene.TriangulateSelected(&step);
  // In the editable model, quad (1, 2, 5, 4) follows the same (c0, c1, c2), (c2, c3, c0) split,
  // giving (1, 2, 5) and (5, 4, 1).
  EXPECT_EQ(LiveFaces(scene.m_models[0]), (std::vector<std::vector<int>>{{0, 1, 4, 3}, {1, 2, 5}, {5, 4, 1}}));
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 2u);
  ASSERT_EQ(step.m_undoIndexLists.size(), 2u);
  // The editable model's corner lists are recorded from before the split. The locked model gets an
  // empty entry, which keeps the outer list indexed by model.
  EXPECT_EQ(step.m_undoIndexLists[0], (std::vector<std::vector<int>>{{0, 1, 4, 3}, {1, 2, 5, 4}}));
  EXPECT_TRUE(step.m_undoIndexLists[1].empty());
  for (const CModel& m : scene.m_models)
    for (const CFace& f : m.m_faces) EXPECT_FALSE(f.m_isSelected);
}

TEST(Diagonals, SwapAndDeleteOnTwoTriangles) {
  CModel swapped = TwoTriangles();
  ASSERT_TRUE(swapped.SwapDiagonal(0, 1));
  // Each edit appends new faces and flags both original triangles removed and selected, not
  // erased.
  EXPECT_EQ(LiveFaces(swapped), (std::vector<std::vector<int>>{{2, 0, 3}, {1, 3, 0}}));
  for (int f = 0; f < 2; ++f) EXPECT_TRUE(swapped.m_faces[f].m_isRemoved && swapped.m_faces[f].m_isSelected);

  CModel merged = TwoTriangles();
  ASSERT_TRUE(merged.DeleteDiagonal(0, 1));
  // The merged quad is appended as a third face, so the face count is 3 although only one face is
  // live.
  EXPECT_EQ(LiveFaces(merged), (std::vector<std::vector<int>>{{2, 0, 1, 3}}));
  EXPECT_EQ(merged.m_faces.size(), 3u);
}

TEST(Diagonals, ABorderEdgeChangesNothing) {
  for (int tool = 0; tool < 3; ++tool) {
    CModel m = TwoTriangles();
    // Edge 0 of face 0 is not shared with face 1 (see the EdgesMatch test), so all three tools
    // refuse it. AddVertexOnDiagonal returns how many faces it appended, so more than 0 counts as
    // done.
    const bool done = tool == 0 ? m.SwapDiagonal(0, 0) : tool == 1 ? m.DeleteDiagonal(0, 0) : m.AddVertexOnDiagonal(0, 0) > 0;
    EXPECT_FALSE(done) << tool;
    EXPECT_EQ(m.m_faces.size(), 2u);
    EXPECT_EQ(m.m_vertices.size(), 4u);
    for (const CFace& f : m.m_faces) EXPECT_FALSE(f.m_isRemoved || f.m_isSelected);
  }
}

TEST(Diagonals, VertexOnASharedEdgeSplitsBothFaces) {
  struct Case {
    const char* what;
    CModel model;
    int face, edge;
    // Faces appended. For the triangle and quad, the triangle gains a corner and splits into 2
    // triangles and the quad into 3, giving 5. For two quads it is 3 + 3 = 6.
    int appended;
  };
  // A triangle (0, 1, 4) beside the quad (1, 2, 5, 4): they share edge 1-4.
  CModel triangleAndQuad =
      Make({CVector(0, 1, 0), CVector(1, 1, 0), CVector(2, 1, 0), CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 0, 0)},
           {{0, 1, 4}, {1, 2, 5, 4}});
  const Case cases[] = {
      {"triangle and quad", triangleAndQuad, 0, 1, 5},
      {"two quads", TwoQuads(), 0, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModel m = c.model;
    const size_t vertices = m.m_vertices.size();
    ASSERT_EQ(m.AddVertexOnDiagonal(c.face, c.edge), c.appended);
    ASSERT_EQ(m.m_vertices.size(), vertices + 1);
    // The midpoint of (1, 1, 0) and (1, 0, 0), the shared edge's ends in both cases, is (1, 0.5,
    // 0).
    ExpectVector(m.m_vertices.back(), 1, 0.5f, 0, "midpoint");
    EXPECT_EQ(m.m_faces.size(), 2u + c.appended);
    EXPECT_TRUE(m.m_faces[0].m_isRemoved && m.m_faces[1].m_isRemoved);
    // The new vertex is appended, so its index is the old vertex count.
    const int mid = static_cast<int>(vertices);
    for (size_t f = 2; f < m.m_faces.size(); ++f) {
      EXPECT_EQ(m.m_faces[f].CornerCount(), 3);
      const std::vector<int> corners = Corners(m.m_faces[f]);
      EXPECT_NE(std::find(corners.begin(), corners.end(), mid), corners.end()) << "face " << f;
    }
  }
}

TEST(Diagonals, EdgesMatchInEitherDirectionAndRefusesEdgesOutsideTheFace) {
  const CModel m = TwoTriangles();
  EXPECT_TRUE(EdgesMatch(m.m_faces[0], 1, m.m_faces[1], 0));
  EXPECT_FALSE(EdgesMatch(m.m_faces[0], 0, m.m_faces[1], 0));
  // Edge 3 does not exist on a triangle, so it matches nothing.
  EXPECT_FALSE(EdgesMatch(m.m_faces[0], 3, m.m_faces[1], 0));
  CFace flipped = m.m_faces[1];
  flipped.SetVertices({1, 2, 3});
  // After reordering face 1's corners, the shared edge still matches, whichever way it runs.
  EXPECT_TRUE(EdgesMatch(m.m_faces[0], 1, flipped, 0));
}

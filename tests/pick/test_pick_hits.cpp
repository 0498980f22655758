// Applying selection-buffer hits, on buffers written by hand in GL's record layout.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "operations/PickHits.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/Scene.h"
#include "tests/support/Fixtures.h"

namespace {

// Hit records as glRenderMode leaves them: name count, min depth, max depth, three names.
struct HitBuffer {
  // Flat record words in buffer order; every Add appends exactly six, so a buffer holds six words
  // per record until a test edits one by hand.
  std::vector<unsigned int> words;
  // Records appended so far; the one-argument Apply hands it to ProcessHits as the hit count.
  int count = 0;
  // Appends one record with name count 3, equal min and max depth, then the names block, model,
  // element, and returns itself so records chain in the order ProcessHits meets them.
  HitBuffer& Add(unsigned int block, unsigned int model, unsigned int element, double depth) {
    // Depth in [0, 1) is scaled by 2^31, so 0.5 gives 1073741824 and 0.2 gives 429496729 after
    // truncation; a nearer depth always gives a smaller word, which the nearest-hit tests rely on.
    const unsigned int z = static_cast<unsigned int>(depth * 2147483648.0);
    words.insert(words.end(), {3u, z, z, block, model, element});
    ++count;
    return *this;
  }
};

// Each test starts with two copies of the fixture cube and the step-select tool, and the recording
// host collects any message ProcessHits shows.
class ProcessHitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two models let records naming model 0 and model 1 compete; a model index of 2 or more lies
    // outside the scene.
    scene.m_models = {fixtures::Cube(), fixtures::Cube()};
    scene.m_toolMode = kStepSelectTool;
  }
  // Passes the count, the word pointer and the total word count, so ProcessHits can check each
  // record against the end of the buffer.
  bool Apply(const HitBuffer& b) { return scene.ProcessHits(b.count, b.words.data(), b.words.size()); }
  // Lets a test pass a count that disagrees with the buffer, such as the -1 of the overflow case.
  bool Apply(const HitBuffer& b, int count) { return scene.ProcessHits(count, b.words.data(), b.words.size()); }

  // Declared before hostScope, which takes its address: members are built in declaration order and
  // destroyed in reverse, so the host outlives both the scope and the scene.
  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  CCentigrade scene;
};

// A vertex at depth 0.6 wins over a face at 0.2 in another model, so the kind of element outranks
// depth; the winning vertex is both selected and marked.
TEST_F(ProcessHitsTest, VertexBeatsANearerFace) {
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_VERTEX, 0, 1, 0.6).Add(PICK_FACE, 1, 0, 0.2)));
  EXPECT_TRUE(scene.m_models[0].m_vertices[1].m_isSelected);
  EXPECT_TRUE(scene.m_models[0].m_vertices[1].m_isMarked);
  EXPECT_FALSE(scene.m_models[1].m_faces[0].m_isSelected);
}

TEST_F(ProcessHitsTest, EdgeBeatsAFaceInFrontOfIt) {
  // Edge number 5 of the cube: face 1 (numbers 4..7), edge 1.
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_EDGE, 0, 5, 0.7).Add(PICK_FACE, 1, 2, 0.1)));
  // Choosing an edge sets only that edge's flag; its face stays unselected, and so does the nearer
  // face of model 1.
  EXPECT_TRUE(scene.m_models[0].m_faces[1].IsEdgeSelected(1));
  EXPECT_FALSE(scene.m_models[0].m_faces[1].m_isSelected);
  EXPECT_FALSE(scene.m_models[1].m_faces[2].m_isSelected);
}

// Within one block the smallest depth wins: face 3 at 0.4 beats face 0 at 0.5, and face 4, also at
// 0.4 but later in the buffer, loses the tie.
TEST_F(ProcessHitsTest, NearestOfTheBlockWinsAndEqualDepthsKeepTheFirst) {
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 0, 0, 0.5).Add(PICK_FACE, 0, 3, 0.4).Add(PICK_FACE, 0, 4, 0.4)));
  EXPECT_FALSE(scene.m_models[0].m_faces[0].m_isSelected);
  EXPECT_TRUE(scene.m_models[0].m_faces[3].m_isSelected);
  EXPECT_FALSE(scene.m_models[0].m_faces[4].m_isSelected);
}

TEST_F(ProcessHitsTest, GizmoBeatsEverythingAndTouchesNothingElse) {
  // Marked before the click, to show the gizmo path leaves marks alone.
  scene.m_models[0].m_vertices[2].m_isMarked = true;
  // Gizmo records use PICK_GIZMO as both block and model; element 2 at depth 0.9 comes before
  // element 0 at 0.05, and both lose nothing to the vertex at 0.1.
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_VERTEX, 0, 1, 0.1).Add(PICK_GIZMO, PICK_GIZMO, 2, 0.9).Add(PICK_GIZMO,
                                                                                                 PICK_GIZMO, 0, 0.05)));
  EXPECT_EQ(scene.m_gizmoAxis, kGizmoZ);  // the first gizmo record, not the nearest
  EXPECT_FALSE(scene.m_models[0].m_vertices[1].m_isSelected);
  EXPECT_TRUE(scene.m_models[0].m_vertices[2].m_isMarked);  // marks are not cleared either
}

TEST_F(ProcessHitsTest, OverflowCountAndDamagedRecordsMeanNoHit) {
  HitBuffer b;
  b.Add(PICK_FACE, 0, 0, 0.5);
  // glRenderMode returns -1 when the selection buffer overflowed; that count gives false and
  // selects nothing even though the buffer holds a valid record.
  EXPECT_FALSE(Apply(b, -1));
  EXPECT_FALSE(scene.m_models[0].m_faces[0].m_isSelected);
  // A record whose names run past the buffer is not read.
  b.words[0] = 4;
  EXPECT_FALSE(Apply(b));
  // Indices outside the scene do nothing.
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_FACE, 7, 0, 0.5)));
  // Face 99 lies past the cube's six faces.
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_FACE, 0, 99, 0.5)));
  // Converted to a signed int this element would be -1; it is refused rather than used as an
  // index.
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_VERTEX, 0, 0xFFFFFFFFu, 0.5)));
  // Converted to a signed int this element is the most negative value; refused like any other
  // out-of-range index.
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_EDGE, 0, 0x80000000u, 0.5)));
}

TEST_F(ProcessHitsTest, ShiftDeselectsAFaceAndItsEdges) {
  CFace& face = scene.m_models[0].m_faces[2];
  face.m_isSelected = true;
  // All edges start selected so the test sees that deselecting the face clears every edge flag
  // too.
  face.SetAllEdgesSelected(true);
  scene.m_shiftDown = true;
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 0, 2, 0.5)));
  EXPECT_FALSE(face.m_isSelected);
  EXPECT_EQ(face.m_edgeSelected, std::vector<bool>(4, false));
}

TEST_F(ProcessHitsTest, FixedSelectionIgnoresNormalClicksButNotObjectMode) {
  scene.m_selectionFixed = true;
  // True although nothing changes: under a fixed selection a normal click is accepted but the face
  // stays unselected.
  EXPECT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 1, 2, 0.5)));
  EXPECT_FALSE(scene.m_models[1].m_faces[2].m_isSelected);
  scene.m_selectMode = kSelectObject;
  // Object mode still acts under a fixed selection and makes the hit model current.
  EXPECT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 1, 2, 0.5)));
  EXPECT_EQ(scene.m_currentModel, 1);
}

TEST_F(ProcessHitsTest, LockedModelRefusesTheClick) {
  scene.m_models[1].m_state = kModelLocked;
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_FACE, 1, 2, 0.5)));
  EXPECT_FALSE(scene.m_models[1].m_faces[2].m_isSelected);
}

TEST_F(ProcessHitsTest, ConnectedAndBeltModes) {
  scene.m_selectMode = kSelectConnected;
  // The cube's faces are all connected, so one face hit selects every face of model 0 and none of
  // model 1.
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 0, 0, 0.5)));
  for (const CFace& face : scene.m_models[0].m_faces) EXPECT_TRUE(face.m_isSelected);
  for (const CFace& face : scene.m_models[1].m_faces) EXPECT_FALSE(face.m_isSelected);
  // Belt mode reads edges only.
  scene.m_selectMode = kSelectBelt;
  // A face record in belt mode gives false; the edge record below gives true and selects face 0 of
  // model 1.
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_FACE, 1, 0, 0.5)));
  EXPECT_TRUE(Apply(HitBuffer().Add(PICK_EDGE, 1, 0, 0.5)));
  EXPECT_TRUE(scene.m_models[1].m_faces[0].m_isSelected);
}

TEST_F(ProcessHitsTest, SelectClickClearsMarksAndFaceDeleteKeepsTheCorners) {
  scene.m_models[1].m_vertices[0].m_isMarked = true;
  // A plain select click clears marks in every model, here on model 1 while the hit is in model 0.
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 0, 0, 0.5)));
  EXPECT_FALSE(scene.m_models[1].m_vertices[0].m_isMarked);

  scene.m_toolMode = kStepDeleteFaceClick;
  // Selected before the delete click, so the test can check the removal does not spread to the
  // cube's corners.
  scene.m_models[0].m_vertices[0].m_isSelected = true;
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 0, 5, 0.5)));
  EXPECT_TRUE(scene.m_models[0].m_faces[5].m_isRemoved);
  EXPECT_TRUE(scene.m_models[0].m_faces[5].m_isSelected);
  EXPECT_EQ(scene.m_pickedIndex, 5);
  // The selection is cleared first, so the other faces keep every corner.
  for (const CVector& v : scene.m_models[0].m_vertices) EXPECT_FALSE(v.m_isRemoved);
}

// FindEdgeByNumber numbers edges only over live faces that are lines, triangles or quads, in face
// order; the owners filter never renumbers, it only refuses a number whose face is of another
// kind.
TEST(EdgeNumbers, MapOverLiveFacesOnly) {
  CModel m;
  // Six vertices on the x axis cover the indices 0..5 used by the largest face.
  for (int i = 0; i < 6; ++i) m.m_vertices.emplace_back(static_cast<float>(i), 0, 0);
  m.m_faces = {fixtures::Face({0, 1}), fixtures::Face({0, 1, 2, 3}), fixtures::Face({0, 1, 2}),
               fixtures::Face({1, 2, 3}), fixtures::Face({0, 1, 2, 3, 4}), fixtures::Face({2, 3, 4, 5})};
  // The removed quad and the hidden triangle take no numbers.
  m.m_faces[1].m_isRemoved = true;
  m.m_faces[3].m_isHidden = true;
  // Numbers: line 0; triangle (face 2) 1..3; the five-corner face none; quad (face 5) 4..7.
  struct Case {
    int number;
    EdgeOwners owners;
    // When false, face and edge are not compared.
    bool found;
    int face, edge;
  } cases[] = {
      {0, EdgeOwners::Any, true, 0, 0},        {1, EdgeOwners::Any, true, 2, 0},
      {3, EdgeOwners::Any, true, 2, 2},        {4, EdgeOwners::Any, true, 5, 0},
      {7, EdgeOwners::Any, true, 5, 3},        {8, EdgeOwners::Any, false, 0, 0},
      {-1, EdgeOwners::Any, false, 0, 0},      {0, EdgeOwners::Triangles, false, 0, 0},
      {2, EdgeOwners::Triangles, true, 2, 1},  {5, EdgeOwners::Triangles, false, 0, 0},
      {5, EdgeOwners::Quads, true, 5, 1},      {2, EdgeOwners::Quads, false, 0, 0},
      {6, EdgeOwners::TrianglesAndQuads, true, 5, 2}, {0, EdgeOwners::TrianglesAndQuads, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Preset to -1 so a found case fails unless both outputs were written.
    int face = -1, edge = -1;
    EXPECT_EQ(FindEdgeByNumber(m, c.number, c.owners, face, edge), c.found) << c.number;
    if (c.found) {
      EXPECT_EQ(face, c.face) << c.number;
      EXPECT_EQ(edge, c.edge) << c.number;
    }
  }
}

TEST_F(ProcessHitsTest, FaceToolRefusesARepeatedCornerWithTheMessage) {
  scene.m_toolMode = kStepTriangleClick;
  // Vertex 1 lies 5, 5 and 9.9 from vertex 0 on the three axes; vertex 2 lies exactly 10 from it
  // on x.
  scene.m_models[0].m_vertices = {CVector(0, 0, 0), CVector(5, -5, 9.9f), CVector(10, 0, 0)};
  scene.m_models[0].m_faces = {fixtures::Face({0, 1, 2})};
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_VERTEX, 0, 0, 0.5)));
  ASSERT_EQ(scene.m_clicks.size(), 1u);

  // Vertex 1 is another index but closer than 10 on every axis, so it is refused: false, still one
  // click, and one host message.
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_VERTEX, 0, 1, 0.5)));
  EXPECT_EQ(scene.m_clicks.size(), 1u);
  ASSERT_EQ(host.messages.size(), 1u);
  // The expected text goes through Cp932 before the comparison.
  EXPECT_EQ(host.messages[0], kestrin::Cp932("同一頂点は無効です！"));

  // Exactly 10 away on one axis is far enough.
  EXPECT_TRUE(Apply(HitBuffer().Add(PICK_VERTEX, 0, 2, 0.5)));
  ASSERT_EQ(scene.m_clicks.size(), 2u);
  // Each stored click keeps the model, the vertex index and the corner's position.
  EXPECT_EQ(scene.m_clicks[1].m_model, 0);
  EXPECT_EQ(scene.m_clicks[1].m_vertex, 2);
  EXPECT_EQ(scene.m_clicks[1].m_position.m_x, 10);
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(ProcessHitsTest, RubberBandMarksVerticesAndSelectsWhatTheyCover) {
  scene.m_toolMode = kStepRangeSelectTool;
  // With vertices not selectable, the band can only mark them.
  scene.m_verticesSelectable = false;
  HitBuffer b;
  for (unsigned int v : {0u, 1u, 2u, 3u}) b.Add(PICK_VERTEX, 0, v, 0.5);
  ASSERT_TRUE(Apply(b));
  const CModel& m = scene.m_models[0];
  EXPECT_FALSE(m.m_vertices[0].m_isSelected);  // not selectable, but marked
  EXPECT_TRUE(m.m_vertices[0].m_isMarked);
  EXPECT_TRUE(m.m_faces[0].m_isSelected);      // corners 0..3 all inside
  // Face 1 has corners 4..7, none of them marked.
  EXPECT_FALSE(m.m_faces[1].m_isSelected);

  // Fixed: nothing is marked, the result is false, yet the marks still turn into selection.
  scene.m_selectionFixed = true;
  // Faces not selectable, so the marks can only turn into selected edges.
  scene.m_facesSelectable = false;
  scene.m_models[1].m_vertices[4].m_isMarked = true;
  scene.m_models[1].m_vertices[5].m_isMarked = true;
  // Under a fixed selection the hit on vertex 0 is not marked and the result is false.
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_VERTEX, 1, 0, 0.5)));
  EXPECT_FALSE(scene.m_models[1].m_vertices[0].m_isMarked);
  EXPECT_TRUE(scene.m_models[1].m_faces[1].m_edgeSelected[0]);  // edge 5-4 of face {5,4,7,6}
}

TEST_F(ProcessHitsTest, PaintNeedsAValidMaterialButRecordsTheHit) {
  scene.m_toolMode = kStepPaintClick;
  // Index 5 is not a valid material here, so the paint is refused.
  scene.m_models[1].m_faces[3].m_material = 0;
  scene.m_currentMaterial = 5;
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_FACE, 1, 3, 0.5)));
  // Even the refused paint records the picked face and makes model 1 current.
  EXPECT_EQ(scene.m_pickedIndex, 3);
  EXPECT_EQ(scene.m_currentModel, 1);
  EXPECT_EQ(scene.m_models[1].m_faces[3].m_material, 0);

  // Two materials make index 1 valid.
  scene.m_materials.resize(2);
  scene.m_currentMaterial = 1;
  // A selection elsewhere, to show a successful paint replaces it with the painted face.
  scene.m_models[0].m_faces[0].m_isSelected = true;
  EXPECT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 1, 3, 0.5)));
  EXPECT_EQ(scene.m_models[1].m_faces[3].m_material, 1);
  EXPECT_EQ(scene.m_pickedOldMaterial, 0);
  EXPECT_TRUE(scene.m_models[1].m_faces[3].m_isSelected);
  EXPECT_FALSE(scene.m_models[0].m_faces[0].m_isSelected);
}

TEST_F(ProcessHitsTest, FlipClickTurnsCornersWithTheirUVs) {
  scene.m_toolMode = kStepFlipClick;
  CFace& face = scene.m_models[0].m_faces[0];
  // Distinct UVs per corner show whether the UVs move with their corners.
  face.m_uvs = {CUV(0, 0), CUV(1, 0), CUV(1, 1), CUV(0, 1)};
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 0, 0, 0.5)));
  EXPECT_EQ(face.m_vertices, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(face.m_uvs[0].m_v, 1);  // the UV of old corner 3
  EXPECT_TRUE(face.m_isSelected);
  EXPECT_EQ(scene.m_pickedIndex, 0);
}

TEST_F(ProcessHitsTest, FaceFromEdgeNeedsASelectedEdge) {
  scene.m_toolMode = kStepFaceFromLineDrag;
  CModel& m = scene.m_models[0];
  const size_t faces = m.m_faces.size();
  // Edge number 1 is edge 1 of face 0, not selected yet, so the click is refused and no face is
  // added.
  EXPECT_FALSE(Apply(HitBuffer().Add(PICK_EDGE, 0, 1, 0.5)));
  EXPECT_EQ(m.m_faces.size(), faces);

  m.m_faces[0].SetEdgeSelected(1, true);
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_EDGE, 0, 1, 0.5)));
  ASSERT_EQ(m.m_faces.size(), faces + 1);
  EXPECT_EQ(scene.m_pickedIndex, -1);
  EXPECT_EQ(m.m_faces.back().m_vertices[2], m.m_faces[0].m_vertices[2]);

  // A line gives its edge to the new face and goes.
  m.m_faces.push_back(fixtures::Face({0, 6}));
  m.m_faces.back().SetEdgeSelected(0, true);
  // The six cube quads and the face just added take four numbers each, so with six cube faces the
  // line's edge is 4 * 7 = 28.
  const unsigned int lineNumber = 4 * static_cast<unsigned int>(faces + 1);
  ASSERT_TRUE(Apply(HitBuffer().Add(PICK_EDGE, 0, lineNumber, 0.5)));
  EXPECT_TRUE(m.m_faces[faces + 1].m_isRemoved);
  EXPECT_EQ(scene.m_pickedIndex, static_cast<int>(faces + 1));
  EXPECT_EQ(m.m_faces.size(), faces + 3);
}

TEST_F(ProcessHitsTest, TransformToolsTakeAnyHitAndUnbuiltToolsNone) {
  for (StepType tool : {kStepMoveDrag, kStepRotateDrag, kStepScaleDrag, kStepPlaneSize, kStepSphereSize, kStepUVSizeDrag}) {
    scene.m_toolMode = tool;
    EXPECT_TRUE(Apply(HitBuffer().Add(PICK_FACE, 0, 0, 0.5))) << tool;
  }
  for (StepType tool : {kStepExtrudeRegionDrag, kStepTriangulateQuadClick, kStepSwapDiagonalClick, kStepBeltCutClick, kStepNone}) {
    scene.m_toolMode = tool;
    EXPECT_FALSE(Apply(HitBuffer().Add(PICK_EDGE, 0, 0, 0.5))) << tool;
  }
}

// PickBufferBound must leave room for one six-word record per drawn element: for one cube 58
// records, 348 words.
TEST(PickBuffer, BoundHoldsOneRecordPerDrawnElement) {
  CCentigrade scene;
  scene.m_models = {fixtures::Cube()};
  // 6 quads: 24 corners, 24 edges, 6 faces, plus 4 gizmo handles; six words a record.
  EXPECT_GE(PickBufferBound(scene), 6u * (24 + 24 + 6 + 4));
}

}  // namespace

// Region and per-face extrusion, the drags along the normals and the bevel, their undo data
// and restores, and the press-drag-release road through the view input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "extrude/MeshFixtures.h"
#include "operations/Extrude.h"
#include "operations/ViewInput.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"

namespace {

using IndexLists = std::vector<std::vector<int>>;
using loops::Corners;
using V = std::vector<int>;

// Takes the model by value and returns the copy with the listed faces and all their edges
// selected; vertex flags are left as they are, so tests set those separately.
CModel Selected(CModel m, std::initializer_list<int> faces) {
  for (int f : faces) {
    m.m_faces[f].m_isSelected = true;
    m.m_faces[f].SetAllEdgesSelected(true);
  }
  return m;
}

// Corner lists of the faces from index `from` on, so a test can compare only the faces an
// operation appended.
std::vector<V> FaceCorners(const CModel& m, size_t from = 0) {
  std::vector<V> out;
  for (size_t f = from; f < m.m_faces.size(); ++f) out.push_back(Corners(m.m_faces[f]));
  return out;
}

// The form a side face must take: the given material, four UVs all zero, no flags and one
// edge-selection entry per corner.
void ExpectSideFace(const CFace& f, int material, const char* what) {
  EXPECT_EQ(f.m_material, material) << what;
  ASSERT_EQ(f.m_uvs.size(), 4u) << what;
  for (const CUV& uv : f.m_uvs) EXPECT_TRUE(uv.m_u == 0 && uv.m_v == 0) << what;
  EXPECT_FALSE(f.m_isSelected || f.m_isMarked || f.m_isRemoved || f.m_isHidden) << what;
  ASSERT_EQ(f.m_edgeSelected.size(), 4u) << what;
}

// The same counts, corner lists and removed flags as `before`.
void ExpectRestored(const CModel& m, const CModel& before) {
  // Compares counts, corner lists and removed flags only; positions are not checked, so it also
  // accepts a restore that leaves moved copies behind.
  ASSERT_EQ(m.m_vertices.size(), before.m_vertices.size());
  ASSERT_EQ(m.m_faces.size(), before.m_faces.size());
  EXPECT_EQ(FaceCorners(m), FaceCorners(before));
  for (size_t f = 0; f < m.m_faces.size(); ++f) EXPECT_EQ(m.m_faces[f].m_isRemoved, before.m_faces[f].m_isRemoved) << f;
}

// ---- region extrusion ----

TEST(ExtrudeRegion, TwoQuadsOfAGridShareTheirCopiesAndGetSidesOnlyOnTheBoundary) {
  // Faces 4 and 5 of the 3 × 3 grid are the centre quad and its right-hand neighbour, sharing the
  // edge between vertices 6 and 10.
  const CModel before = Selected(loops::Grid(3, 3), {4, 5});
  CModel m = before;
  IndexLists lists;
  std::vector<int> flags;
  m.ExtrudeSelectedRegion(7, lists, flags);

  // The two quads have six distinct corners, so six copies; 2 copied faces plus 6 sides, one per
  // boundary edge of the pair.
  ASSERT_EQ(m.m_vertices.size(), 16u + 6);
  ASSERT_EQ(m.m_faces.size(), 9u + 2 + 6);
  // One flag per face, set for the originals the extrusion removes.
  EXPECT_EQ(flags, (V{0, 0, 0, 0, 1, 1, 0, 0, 0}));
  // Sixteen empty lists, one per vertex the model had before; the region extrusion records no
  // corner lists.
  EXPECT_EQ(lists, IndexLists(16));
  // The originals are flagged removed, not erased, so every face index stays valid for the undo
  // data.
  EXPECT_TRUE(m.m_faces[4].m_isRemoved && m.m_faces[5].m_isRemoved);
  // Face 4 is (5, 9, 10, 6) and face 5 is (6, 10, 11, 7): copies in the order met.
  EXPECT_EQ(Corners(m.m_faces[9]), (V{16, 17, 18, 19}));
  // Face 10 reuses copies 19 and 18 of the shared vertices 6 and 10 and adds 20 and 21 for 11 and
  // 7.
  EXPECT_EQ(Corners(m.m_faces[10]), (V{19, 18, 20, 21}));
  // Copy 16 + c sits exactly on vertex copied[c].
  const int copied[6] = {5, 9, 10, 6, 11, 7};
  for (int c = 0; c < 6; ++c) loops::ExpectVectorsEqual(m.m_vertices[16 + c], m.m_vertices[copied[c]]);
  for (int f : {9, 10}) {
    EXPECT_TRUE(m.m_faces[f].m_isSelected) << f;
    EXPECT_EQ(m.m_faces[f].m_uvs.size(), 4u) << f;  // the copies keep their UVs
  }
  // Corner 1 of face 4 is vertex 9 at (1, 2), whose UV v is 2 / 10 = 0.2, so the copy carries it
  // unchanged.
  EXPECT_FLOAT_EQ(m.m_faces[9].m_uvs[1].m_v, 0.2f);
  // The shared edge (19, 18) gets no side.
  EXPECT_EQ(FaceCorners(m, 11), (std::vector<V>{{17, 16, 5, 9}, {18, 17, 9, 10}, {16, 19, 6, 5}, {20, 18, 10, 11},
                                                {21, 20, 11, 7}, {19, 21, 7, 6}}));
  // Each side joins a copied edge, reversed, to the old edge beneath it, e.g. (17, 16, 5, 9), and
  // takes material 7.
  for (size_t f = 11; f < m.m_faces.size(); ++f) ExpectSideFace(m.m_faces[f], 7, "side");
}

// Only three of the ten vertices are used, which shows the copies go after all existing vertices
// and the undo lists cover every vertex.
TEST(ExtrudeRegion, SingleTriangleOnTenVertices) {
  CModel m;
  for (int i = 0; i < 10; ++i) m.m_vertices.emplace_back(static_cast<float>(i), static_cast<float>(i % 3), 0.0f);
  m.m_faces.push_back(fixtures::Face({0, 1, 2}));
  m = Selected(m, {0});
  IndexLists lists;
  std::vector<int> flags;
  m.ExtrudeSelectedRegion(0, lists, flags);
  EXPECT_EQ(m.m_vertices.size(), 13u);
  // The removed original stays at index 0 with its old corners, then come the copy and its three
  // sides.
  EXPECT_EQ(FaceCorners(m), (std::vector<V>{{0, 1, 2}, {10, 11, 12}, {11, 10, 0, 1}, {12, 11, 1, 2}, {10, 12, 2, 0}}));
  EXPECT_EQ(flags, V{1});
  EXPECT_EQ(lists.size(), 10u);
}

// ---- per-face extrusion ----

TEST(ExtrudeEach, QuadGetsFourNewCornersAndItsSidesInOrder) {
  // All four vertices are selected and marked so the test can check how the extrusion resets both
  // flags.
  CModel m = Selected(fixtures::Quad(), {0});
  for (CVector& v : m.m_vertices) v.m_isSelected = v.m_isMarked = true;
  const CModel before = m;
  IndexLists lists;
  std::vector<int> flags;
  m.ExtrudeEachFace(3, lists, flags);

  // Unlike the region extrusion, face 0 is rewritten in place to corners 4..7 rather than removed,
  // and the four sides follow it.
  EXPECT_EQ(FaceCorners(m), (std::vector<V>{{4, 5, 6, 7}, {7, 6, 2, 3}, {6, 5, 1, 2}, {5, 4, 0, 1}, {4, 7, 3, 0}}));
  for (int v = 0; v < 8; ++v) {
    // The old corners lose their selection and the copies 4..7 take it.
    EXPECT_EQ(m.m_vertices[v].m_isSelected, v >= 4) << v;
    EXPECT_FALSE(m.m_vertices[v].m_isMarked) << v;
  }
  EXPECT_TRUE(m.m_faces[0].m_isSelected);
  EXPECT_EQ(m.m_faces[0].m_edgeSelected, EdgeBits({true, true, true, true}));
  for (size_t f = 1; f < 5; ++f) ExpectSideFace(m.m_faces[f], 3, "side");
  // Undo data: every old corner list, one entry per old vertex.
  EXPECT_EQ(lists, (IndexLists{{0, 1, 2, 3}}));
  // One flag per old vertex.
  EXPECT_EQ(flags.size(), 4u);
}

TEST(ExtrudeEach, NeighbourQuadsEachGetTheirOwnCopies) {
  const CModel before = Selected(loops::Grid(2, 1), {0, 1});
  CModel m = before;
  IndexLists lists;
  std::vector<int> flags;
  m.ExtrudeEachFace(0, lists, flags);
  // Each quad gets four copies of its own, so the two shared vertices are copied twice: 6 + 8
  // vertices.
  EXPECT_EQ(m.m_vertices.size(), 6u + 8);
  EXPECT_EQ(m.m_faces.size(), 2u + 8);
  EXPECT_EQ(Corners(m.m_faces[0]), (V{6, 7, 8, 9}));
  EXPECT_EQ(Corners(m.m_faces[1]), (V{10, 11, 12, 13}));
  // One list per face holding its corners as they were before the extrusion.
  EXPECT_EQ(lists, FaceCorners(before));
  EXPECT_EQ(flags.size(), 6u);
}

TEST(ExtrudeEach, TriangleSidesAndALineWithoutSides) {
  CModel m;
  for (int i = 0; i < 5; ++i) m.m_vertices.emplace_back(static_cast<float>(i), 1.0f, 0.0f);
  m.m_faces.push_back(fixtures::Face({0, 1, 2}));
  m.m_faces.push_back(fixtures::Face({3, 4}));
  m = Selected(m, {0, 1});
  IndexLists lists;
  std::vector<int> flags;
  m.ExtrudeEachFace(0, lists, flags);
  // The two-corner face gets copies 8 and 9 but no sides, and the triangle's three sides are
  // appended after it.
  EXPECT_EQ(FaceCorners(m), (std::vector<V>{{5, 6, 7}, {8, 9}, {7, 6, 1, 2}, {6, 5, 0, 1}, {5, 7, 2, 0}}));
}

// Faces that are hidden or removed, and models that are removed or not in state 0, are left
// alone by both extrusions.
TEST(Extrude, HiddenRemovedFacesAndLockedModelsAreNotExtruded) {
  struct Case {
    const char* what;
    bool hidden, removedFace, removedModel;
    int state;
  } cases[] = {
      {"hidden face", true, false, false, 0},
      {"removed face", false, true, false, 0},
      {"removed model", false, false, true, 0},
      {"locked model", false, false, false, 1},
      {"hidden model", false, false, false, 3},
  };
  for (const Case& c : cases) {
    for (bool region : {true, false}) {
      CModel m = Selected(loops::Grid(2, 2), {1});
      m.m_faces[1].m_isHidden = c.hidden;
      m.m_faces[1].m_isRemoved = c.removedFace;
      m.m_isRemoved = c.removedModel;
      m.m_state = c.state;
      const CModel before = m;
      IndexLists lists;
      std::vector<int> flags;
      if (region)
        m.ExtrudeSelectedRegion(0, lists, flags);
      else
        m.ExtrudeEachFace(0, lists, flags);
      EXPECT_EQ(m.m_vertices.size(), before.m_vertices.size()) << c.what;
      EXPECT_EQ(FaceCorners(m), FaceCorners(before)) << c.what;
      EXPECT_EQ(m.m_faces[1].m_isRemoved, c.removedFace) << c.what;
      // Only the model decides whether data are written: a hidden or removed face in a live
      // state-0 model still yields non-empty flags.
      const bool takesPart = !c.removedModel && c.state == 0;
      EXPECT_EQ(flags.empty(), !takesPart) << c.what;  // a model taking part still writes its data
    }
  }
}

// ---- drags ----

TEST(ExtrudeDrag, MovesTheCopiesByTheMeanOfTheirFacesNormalsAndBackOnZero) {
  CModel m = Selected(loops::Grid(2, 1), {0, 1});
  // Normals are set by hand to z and x, with no UpdateNormals, so the mean over the shared vertex
  // is easy to trace.
  m.m_faces[0].m_normal = CVector(0, 0, 1);
  m.m_faces[1].m_normal = CVector(1, 0, 0);
  for (CVector& v : m.m_vertices) v.m_isSelected = true;  // the copies keep the flags
  IndexLists lists;
  std::vector<int> flags;
  m.ExtrudeSelectedRegion(0, lists, flags);
  const CModel extruded = m;

  // Each moving copy goes 4 along the mean normal of the selected faces using it: copy 8 of vertex
  // 4 at (1, 1, 0) takes 4 × (0.5, 0, 0.5) = (2, 0, 2).
  m.MoveSelectedFacesAlongNormals(4);
  // Copy 6 of vertex 0 (face 0 only) moves along z; copy 8 of the shared vertex 4 moves by
  // the mean (2, 0, 2). Old vertices stay.
  fixtures::ExpectVector(m.m_vertices[6], 0, 0, 4, "face 0 only");
  fixtures::ExpectVector(m.m_vertices[8], 3, 1, 2, "shared");
  fixtures::ExpectVector(m.m_vertices[4], 1, 1, 0, "old vertex");

  // The opposite distance puts every vertex back exactly where the extrusion left it.
  m.MoveSelectedFacesAlongNormals(-4);
  for (size_t v = 0; v < m.m_vertices.size(); ++v) loops::ExpectVectorsEqual(m.m_vertices[v], extruded.m_vertices[v]);
}

TEST(ExtrudeDrag, OnlySelectedOrMarkedCornersMove) {
  CModel m = Selected(fixtures::Quad(), {0});
  m.m_faces[0].m_normal = CVector(0, 0, 1);
  m.m_vertices[0].m_isSelected = true;
  m.m_vertices[1].m_isMarked = true;
  // Vertex 0 is selected and vertex 1 marked, so both rise 2 along the normal; corners 2 and 3
  // have neither flag and stay.
  m.MoveSelectedFacesAlongNormals(2);
  EXPECT_EQ(m.m_vertices[0].m_z, 2);
  EXPECT_EQ(m.m_vertices[1].m_z, 2);
  EXPECT_EQ(m.m_vertices[2].m_z, 0);
  EXPECT_EQ(m.m_vertices[3].m_z, 0);
}

TEST(Bevel, MovesEachCornerByAHundredthOfItsOffsetAndAlongTheNormal) {
  CModel m;
  m.m_vertices = {CVector(-100, -100, 0), CVector(-100, 100, 0), CVector(100, 100, 0), CVector(100, -100, 0)};
  m.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  m = Selected(m, {0});
  m.m_faces[0].m_normal = CVector(0, 0, 1);
  for (int v = 0; v < 3; ++v) m.m_vertices[v].m_isSelected = true;  // corner 3 neither selected nor marked
  // With amount 1 each selected corner moves 1/100 of its offset from the origin, which is also
  // the face centre here: -100 becomes -101, and 1 along the normal in z.
  m.BevelSelectedFaces(1);
  fixtures::ExpectVector(m.m_vertices[0], -101, -101, 1, "corner 0");
  fixtures::ExpectVector(m.m_vertices[1], -101, 101, 1, "corner 1");
  fixtures::ExpectVector(m.m_vertices[2], 101, 101, 1, "corner 2");
  // Corner 3 has neither flag, so it keeps (100, -100, 0).
  fixtures::ExpectVector(m.m_vertices[3], 100, -100, 0, "corner 3");
}

// ---- through the steps and the view ----

class ExtrudeSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    log.m_list = &list;
    log.m_currentPanel = kPanelExtrude;
    // Faces 0 and 3 of the 2 × 2 grid are diagonal, so they share only vertex 4.
    scene.m_models = {Selected(loops::Grid(2, 2), {0, 3})};
    scene.m_currentMaterial = 0;
    // Step 0 is the document opening, kept as the base that each test trims back to.
    scene.m_steps.emplace_back(kStepOpenDocument, 0.0f, 0.0f, 0.0f, CString(), kPanelNone, CString());
  }
  std::vector<int> StepTypes() const {
    std::vector<int> out;
    for (const COperation& s : scene.m_steps) out.push_back(StepNumber(s.m_type));
    return out;
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  CCentigrade scene;
  StepLog log{scene};
  fixtures::FakeStepList list;
};

TEST_F(ExtrudeSteps, UndoDataGoOnlyIntoAStepOfTheToolsOwnKind) {
  struct Case {
    int tool, lastType;
    Panel panel;
    bool withList;
    std::vector<int> steps;  // types after the call
    // usesLast: the returned step is the last one already there rather than a newly appended one.
    bool usesLast;
  } cases[] = {
      {460, 459, kPanelExtrude, true, {1, 459}, true},
      {460, 460, kPanelExtrude, true, {1, 460}, true},
      {462, 461, kPanelExtrude, true, {1, 461}, true},
      {464, 464, kPanelExtrude, true, {1, 464}, true},
      {460, 461, kPanelExtrude, true, {1, 461, 459}, false},  // another extrude tool's command
      {462, 433, kPanelExtrude, true, {1, 433, 461}, false},  // a weld keeps its own undo data
      {527, 526, kPanelKnife, true, {1, 526}, true},
      {529, 527, kPanelKnife, true, {1, 527, 528}, false},
      {460, 459, kPanelNone, true, {1, 459}, false},  // the blank panel: the tool's step would not follow
      {460, 459, kPanelExtrude, false, {1, 459}, false},
  };
  for (const Case& c : cases) {
    scene.m_steps.resize(1);
    // The step before the call is of type lastType and carries the marker {{42}}, which must
    // survive the call.
    scene.m_steps.emplace_back(StepFromNumber(c.lastType), 0.0f, 0.0f, 0.0f, CString(), kPanelExtrude, CString());
    scene.m_steps.back().m_undoIndices = {{42}};
    log.m_currentPanel = c.panel;
    log.m_list = c.withList ? &list : nullptr;
    // A tool reuses the last step when it is the tool's own step or its command; otherwise the
    // command is appended, and in every row that appends, its number is the tool's minus one.
    COperation* step = StepForPreviousStepData(scene, log, StepFromNumber(c.tool));
    EXPECT_EQ(StepTypes(), c.steps) << c.tool << " after " << c.lastType;
    // A step comes back only when the panel is not blank and a step list is bound; otherwise
    // nothing is appended.
    const bool expectStep = c.panel != kPanelNone && c.withList;
    ASSERT_EQ(step != nullptr, expectStep) << c.tool << " after " << c.lastType;
    if (step) { EXPECT_EQ(step, &scene.m_steps.back()); }
    EXPECT_EQ(scene.m_steps[1].m_undoIndices, (IndexLists{{42}})) << "untouched until the tool writes";
    // An appended step takes the panel that was current at the call.
    if (step && !c.usesLast) { EXPECT_EQ(step->m_panel, c.panel); }
  }
}

TEST_F(ExtrudeSteps, LinesAloneOrNoSelectionBuildNothingAndRecordNothing) {
  CModel lines;
  lines.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0)};
  lines.m_faces = {fixtures::Face({0, 1}), fixtures::Face({1, 2})};
  lines = Selected(lines, {0, 1});
  for (StepType tool : {kStepExtrudeRegionDrag, kStepExtrudeEachDrag, kStepBevelDrag}) {
    scene.m_models = {lines};
    scene.m_toolMode = tool;
    // Two-corner faces give nothing to extrude or bevel, so the pick returns false, builds no
    // geometry and records no step for each tool.
    EXPECT_FALSE(BuildExtrudeForPick(scene, log)) << tool;
    EXPECT_EQ(scene.m_models[0].m_vertices.size(), 3u) << tool;
    EXPECT_EQ(scene.m_models[0].m_faces.size(), 2u) << tool;
    EXPECT_EQ(StepTypes(), V{1}) << tool;
  }
  scene.m_models = {loops::Grid(1, 1)};
  scene.m_toolMode = kStepExtrudeRegionDrag;
  // A grid with no selected face fails the same way.
  EXPECT_FALSE(BuildExtrudeForPick(scene, log));
  EXPECT_EQ(StepTypes(), V{1});
}

TEST_F(ExtrudeSteps, SceneWritesEveryModelsEntriesAndRestoresFromTheStepBeforeTheLast) {
  CModel locked = Selected(loops::Grid(1, 1), {0});
  locked.m_state = kModelLocked;
  scene.m_models.push_back(locked);
  const std::vector<CModel> before = scene.m_models;
  scene.m_steps.emplace_back(kStepExtrudeRegionCommand, 0.0f, 0.0f, 0.0f, CString(), kPanelExtrude, CString());
  // Three stale entries against two models: the call must resize the data to one entry per model.
  scene.m_steps.back().m_undoIndexLists = {{}, {{5}}, {{6}}};  // stale entries of three models
  scene.ExtrudeSelectedRegions(&scene.m_steps.back());
  const COperation& data = scene.m_steps.back();
  ASSERT_EQ(data.m_undoIndexLists.size(), 2u);
  ASSERT_EQ(data.m_undoIndices.size(), 2u);
  // Model 0 is the 2 × 2 grid with 9 vertices, hence 9 lists, and flags set for its selected faces
  // 0 and 3.
  EXPECT_EQ(data.m_undoIndexLists[0].size(), 9u);
  EXPECT_EQ(data.m_undoIndices[0], (V{1, 0, 0, 1}));
  EXPECT_TRUE(data.m_undoIndexLists[1].empty() && data.m_undoIndices[1].empty());  // the locked model
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 1u);

  scene.m_steps.emplace_back(kStepExtrudeRegionDrag, 0.0f, 0.0f, 0.0f, CString(), kPanelExtrude, CString());
  // The appended drag step makes the command step the one before the last, which is where undo
  // finds the data.
  scene.UndoStep();  // reads the step before the last
  ExpectRestored(scene.m_models[0], before[0]);
  ExpectRestored(scene.m_models[1], before[1]);

  // Each-face data read back the same way.
  scene.m_models = before;
  scene.m_steps.resize(1);
  scene.m_steps.emplace_back(kStepExtrudeEachCommand, 0.0f, 0.0f, 0.0f, CString(), kPanelExtrude, CString());
  // The per-face extrusion stores the old corner lists of every face in the first model's entry.
  scene.ExtrudeEachFace(&scene.m_steps.back());
  EXPECT_EQ(scene.m_steps.back().m_undoIndexLists[0], FaceCorners(before[0]));
  scene.m_steps.emplace_back(kStepExtrudeEachDrag, 0.0f, 0.0f, 0.0f, CString(), kPanelExtrude, CString());
  scene.UndoStep();
  ExpectRestored(scene.m_models[0], before[0]);
}

TEST_F(ExtrudeSteps, UndoOfDataThatDoesNotFitTheModelChangesOnlyWhatItCan) {
  const CModel grid = loops::Grid(2, 2);
  IndexLists dropped = FaceCorners(grid);  // a corner list naming a vertex the cut drops
  // Vertex 99 does not exist in the 9-vertex grid, so this corner list cannot be put back.
  dropped[0] = {0, 1, 8, 99};
  struct Case {
    const char* what;
    int type;
    IndexLists lists;
    V flags;
    bool cornersStay;
  } cases[] = {
      {"no data at all for a model with faces: nothing is cut", 460, {}, {}, true},
      {"the same for each face", 462, {}, {}, true},
      {"longer lists than the model never grow it", 460, IndexLists(50), V(20, 0), true},
      {"the same for each face", 462, IndexLists(20, V{0, 1, 2, 3}), V(50, 0), false},
      {"the list is not put back, the vertices stay while a face names them", 462, dropped, V(4, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.m_models = {grid};
    scene.m_steps.resize(1);
    // The data go in the command step, numbered one below the tool, with the tool's step appended
    // after it as the undo expects.
    scene.m_steps.emplace_back(StepFromNumber(c.type - 1), 0.0f, 0.0f, 0.0f, CString(), kPanelExtrude, CString());
    scene.m_steps.back().m_undoIndexLists = {c.lists};
    scene.m_steps.back().m_undoIndices = {c.flags};
    scene.m_steps.emplace_back(StepFromNumber(c.type), 0.0f, 0.0f, 0.0f, CString(), kPanelExtrude, CString());
    scene.UndoStep();
    const CModel& m = scene.m_models[0];
    // In every case the model keeps the grid's counts: data longer than the model never add
    // vertices or faces.
    EXPECT_EQ(m.m_vertices.size(), grid.m_vertices.size());
    EXPECT_EQ(m.m_faces.size(), grid.m_faces.size());
    if (c.cornersStay) {
      EXPECT_EQ(Corners(m.m_faces[0]), Corners(grid.m_faces[0]));
    }
  }
}

// The view's road: the pick builds the extrusion, the moves drag it, the release records
// the tool's step with the per-move amounts.
class ExtrudeShell : public ViewInputShell {
 public:
  ExtrudeShell(CCentigrade& scene, StepLog& log) : m_scene(scene), m_log(log) {}
  // The pick builds the extrusion for the current tool mode, as in the scene's own view.
  bool Pick(int, int) override { return BuildExtrudeForPick(m_scene, m_log); }

 private:
  CCentigrade& m_scene;
  StepLog& m_log;
};

TEST_F(ExtrudeSteps, PressDragReleaseRecordsTheStepWithItsAmounts) {
  for (StepType tool : {kStepExtrudeRegionDrag, kStepExtrudeEachDrag, kStepBevelDrag}) {
    SCOPED_TRACE(tool);
    scene.m_models = {Selected(loops::Grid(2, 2), {0, 3})};
    scene.UpdateGizmoCenter();  // marks the corners of the selected faces, as a select click does
    scene.m_steps.resize(1);
    const CModel before = scene.m_models[0];
    scene.m_toolMode = tool;
    ExtrudeShell shell(scene, log);
    ViewInput input(scene, log, shell);
    input.LButtonDown(10, 10);
    // Each move adds dy − dx: 15 − 10 = 5 here, then −2 on the next, for a total of 3.
    input.MouseMove(10, 15, kLeftButton);  // c = dy - dx = 5
    input.MouseMove(12, 15, kLeftButton);  // c = -2
    input.LButtonUp(12, 15);

    // The release records the tool's command step and then the tool's own step.
    ASSERT_EQ(StepTypes(), (V{1, StepNumber(CommandStepOfTool(tool)), StepNumber(tool)}));
    const COperation& step = scene.m_steps.back();
    // m_param1 holds the total 5 − 2 = 3, and m_text lists the per-move amounts.
    EXPECT_EQ(step.m_param1, 3);
    EXPECT_EQ(step.m_text, "5.000000,-2.000000");
    // The extruded faces moved 3 along their normals (z here), the old ones stayed.
    const CModel& m = scene.m_models[0];
    EXPECT_GT(m.m_vertices.size(), before.m_vertices.size());
    // The bevel moves corners outward as well, so only the two extrusions check the last copy's
    // height of 3.
    if (tool != kStepBevelDrag) { EXPECT_FLOAT_EQ(std::fabs(m.m_vertices.back().m_z), 3); }
    // Vertex 0 belongs to an original face and keeps z = 0.
    EXPECT_EQ(m.m_vertices[0].m_z, 0);
    EXPECT_FALSE(scene.HasSelectedPolygon());  // the release clears the selection

    scene.UndoStep();  // the extrusion goes with the tool's step
    ExpectRestored(scene.m_models[0], before);
  }
}

// A selection of two-corner faces alone gives the pick nothing to build, so the drag cannot move
// the selected vertices.
TEST_F(ExtrudeSteps, ADragOfLinesAloneMovesNothingAndRecordsNothing) {
  CModel lines;
  lines.m_vertices = {CVector(0, 0, 0), CVector(100, 0, 0)};
  lines.m_faces = {fixtures::Face({0, 1})};
  lines = Selected(lines, {0});
  for (CVector& v : lines.m_vertices) v.m_isSelected = true;
  for (StepType tool : {kStepExtrudeRegionDrag, kStepExtrudeEachDrag, kStepBevelDrag}) {
    scene.m_models = {lines};
    scene.m_toolMode = tool;
    ExtrudeShell shell(scene, log);
    ViewInput input(scene, log, shell);
    input.LButtonDown(0, 0);
    input.MouseMove(0, 30, kLeftButton);
    input.LButtonUp(0, 30);
    EXPECT_EQ(StepTypes(), V{1}) << tool;
    EXPECT_EQ(scene.m_models[0].m_vertices.size(), 2u) << tool;
    // Vertex 1 is selected, yet it stays at (100, 0, 0) through the 30-pixel drag.
    fixtures::ExpectVector(scene.m_models[0].m_vertices[1], 100, 0, 0, "line end");
  }
}

}  // namespace

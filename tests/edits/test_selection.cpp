/*
 * Tests the selection tools of a model and of the scene: rubber-band selection from marked
 * vertices, the connected flood, the belt walk, the gizmo centre, select-all, and selecting the
 * current model or material. The flood and the belt are checked against nested recursive scans on
 * seeded random meshes, so any failure repeats exactly. Long walks run on a thread with a small
 * stack to show the real tools do not nest one call per face. Meshes come from the edit fixtures,
 * and the scene tests load them into a scene with SetModels.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <random>

#include "operations/Selection.h"
#include "tests/edits/EditFixtures.h"

using namespace edits;

namespace {

// The flood and the belt walk as nested scans over every face, straight from their
// description; the work-list versions must reach the same faces.
void NestedFlood(CModel& m, int key, bool value) {
  // Each face that is visible, not removed, not yet marked and holds `key` takes `value`. It is
  // marked even when `value` is false, and all its edge bits take `value` too. The flood then
  // continues from each of its other corners.
  for (size_t f = 0; f < m.m_faces.size(); ++f) {
    CFace& face = m.m_faces[f];
    // The mark check alone ends the recursion: without it, two faces sharing a vertex would call
    // each other forever.
    if (face.m_isMarked || face.m_isRemoved || face.m_isHidden) continue;
    if (std::find(face.m_vertices.begin(), face.m_vertices.end(), key) == face.m_vertices.end()) continue;
    face.m_isSelected = value;
    face.m_isMarked = true;
    for (int j = 0; j < face.CornerCount(); ++j) {
      face.m_edgeSelected[j] = value;
      // Corners equal to `key` are skipped, so a face {2, 5, 2} flooded from 2 only recurses on 5.
      if (face.m_vertices[j] != key) NestedFlood(m, face.m_vertices[j], value);
    }
  }
}

// Finds every other face holding exactly one corner equal to a and one equal to b, and sets it and
// all its edges to `value`. From a quad, the walk continues across the opposite edge.
void NestedBelt(CModel& m, int start, int previous, int a, int b, bool value) {
  for (int f = 0; f < static_cast<int>(m.m_faces.size()); ++f) {
    CFace& face = m.m_faces[f];
    // Faces already at `value` are passed over; this is what ends a closed ring when the walk
    // comes back round to where it started.
    if (f == start || f == previous || face.m_isRemoved || face.m_isHidden || face.m_isSelected == value ||
        face.m_vertices.empty())
      continue;
    std::vector<int> at;
    for (int k = 0; k < face.CornerCount(); ++k)
      if (face.m_vertices[k] == a || face.m_vertices[k] == b) at.push_back(k);
    // A face with only one of a or b is skipped, and so is a face where one of them repeats, which
    // matches three times.
    if (at.size() != 2) continue;
    face.SetAllEdgesSelected(value);
    face.m_isSelected = value;
    // Triangles and lines are still selected, but the walk ends on them.
    if (face.CornerCount() != 4) continue;
    const auto& v = face.m_vertices;
    const int p = at[0], q = at[1];
    // `at` is filled in corner order, so p < q. For example, p = 0 and q = 3 is the closing edge
    // 3–0, whose opposite edge is v[1]–v[2]. The diagonals (0, 2) and (1, 3) match no branch, so
    // the walk stops there.
    if (p == 0 && q == 1) NestedBelt(m, start, f, v[2], v[3], value);
    else if (p == 0 && q == 3) NestedBelt(m, start, f, v[1], v[2], value);
    else if (p == 1 && q == 2) NestedBelt(m, start, f, v[3], v[0], value);
    else if (p == 2 && q == 3) NestedBelt(m, start, f, v[0], v[1], value);
  }
}

// Compares only the face flags a walk can set; vertex state is not compared.
void ExpectSameFaceFlags(const CModel& a, const CModel& b) {
  ASSERT_EQ(a.m_faces.size(), b.m_faces.size());
  for (size_t f = 0; f < a.m_faces.size(); ++f) {
    EXPECT_EQ(a.m_faces[f].m_isSelected, b.m_faces[f].m_isSelected) << "face " << f;
    EXPECT_EQ(a.m_faces[f].m_isMarked, b.m_faces[f].m_isMarked) << "face " << f;
    EXPECT_EQ(a.m_faces[f].m_edgeSelected, b.m_faces[f].m_edgeSelected) << "face " << f;
  }
}

// A small random mesh of quads and triangles over few vertices: shared edges, non-manifold
// fans and repeated corners all occur, which is where the visiting order shows.
CModel RandomMesh(std::mt19937& rng) {
  CModel m;
  const int vertices = 8;
  for (int i = 0; i < vertices; ++i) m.m_vertices.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
  // Only 8 vertices for 14 faces, with corners drawn with repetition, so faces share edges and
  // corners heavily. The two flag draws are separate, so about one face in ten is hidden and about
  // one in ten starts selected, and a face can be both.
  std::uniform_int_distribution<int> pick(0, vertices - 1), corners(3, 4), flag(0, 9);
  for (int f = 0; f < 14; ++f) {
    std::vector<int> c(corners(rng));
    for (int& v : c) v = pick(rng);
    m.m_faces.push_back(Face(c));
    if (flag(rng) == 0) m.m_faces.back().m_isHidden = true;
    if (flag(rng) == 1) m.m_faces.back().m_isSelected = true;
  }
  return m;
}

// Runs `body` on a thread with a 256 KiB stack: a walk that nests one call per face would
// overflow it long before the end of a 200,000-face strip.
template <typename Body>
void OnSmallStack(Body body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  // A lambda with no captures converts to the plain `void* (*)(void*)` that pthread_create needs;
  // the body's type is recovered through the template parameter.
  auto run = [](void* p) -> void* {
    (*static_cast<Body*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
  // Joining before returning keeps `body`, which lives on this frame, alive for as long as the
  // thread uses it.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace

TEST(RubberBand, MarkedVerticesBecomeEdgeAndFaceSelection) {
  struct Case {
    const char* name;
    std::vector<int> marked;
    bool hidden;
    bool faceSelected;
    std::vector<bool> edges;
  };
  // Every case starts with the face selected and marked, edge bits {T,F,T,F} and edge marks
  // {T,T,F,F}, so it is clear what each case changes.
  const Case cases[] = {
      {"all four corners", {0, 1, 2, 3}, false, true, {true, true, true, true}},
      // Two edges have both ends inside, but a partly covered face loses them again.
      {"three corners", {0, 1, 2}, false, false, {false, false, false, false}},
      {"none", {}, false, false, {false, false, false, false}},
      // A hidden face is deselected and keeps the edge bits it had.
      {"hidden face inside", {0, 1, 2, 3}, true, false, {true, false, true, false}},
  };
  for (const Case& c : cases) {
    CModel m = Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0)}, {{0, 1, 2, 3}});
    CFace& face = m.m_faces[0];
    face.m_isSelected = true;
    face.m_isMarked = true;
    face.m_edgeSelected = {true, false, true, false};
    face.m_edgeMarked = {true, true, false, false};
    face.m_isHidden = c.hidden;
    for (int v : c.marked) m.m_vertices[v].m_isMarked = true;
    m.SelectFromMarkedVertices(true, true);
    EXPECT_EQ(face.m_isSelected, c.faceSelected) << c.name;
    EXPECT_EQ(face.m_edgeSelected, c.edges) << c.name;
    // A visible face left unselected also loses its face and edge marks.
    if (!c.hidden && !c.faceSelected) {
      EXPECT_FALSE(face.m_isMarked) << c.name;
      EXPECT_EQ(face.m_edgeMarked, std::vector<bool>(4, false)) << c.name;
    }
  }
}

TEST(RubberBand, LineFollowsItsEdgeOnlyAndLockedModelsAreLeftAlone) {
  // A two-corner face has a single edge: marking both ends selects that edge but never the face.
  CModel m = Make({CVector(0, 0, 0), CVector(1, 0, 0)}, {{0, 1}});
  m.m_vertices[0].m_isMarked = m.m_vertices[1].m_isMarked = true;
  m.SelectFromMarkedVertices(true, true);
  EXPECT_TRUE(m.m_faces[0].m_edgeSelected[0]);
  EXPECT_FALSE(m.m_faces[0].m_isSelected);

  CModel locked = Triangle();
  locked.m_state = kModelLocked;
  for (CVector& v : locked.m_vertices) v.m_isMarked = true;
  locked.SelectFromMarkedVertices(true, true);
  EXPECT_FALSE(locked.m_faces[0].m_isSelected);
}

TEST(ConnectedSelection, DoesNotCrossHiddenFacesAndDeselectKeepsMarks) {
  // Three quads in a row; the middle one hidden.
  CModel m = Strip(3);
  m.m_faces[1].m_isHidden = true;
  m.SelectConnected(0, true);
  m.m_faces[0].m_isSelected = true;
  EXPECT_EQ(SelectedFaces(m), std::vector<int>({0}));

  m.m_faces[1].m_isHidden = false;
  // This second flood reaches all three faces even though the first call left face 0 marked.
  m.SelectConnected(0, true);
  EXPECT_EQ(SelectedFaces(m), std::vector<int>({0, 1, 2}));

  // Shift-click: the region is deselected but stays marked, so the gizmo still counts it.
  CCentigrade scene;
  SetModels(scene, {m});
  scene.m_models[0].SelectConnected(2, false);
  scene.m_models[0].m_faces[2].m_isSelected = false;
  EXPECT_TRUE(SelectedFaces(scene.m_models[0]).empty());
  scene.UpdateGizmoCenter();
  EXPECT_TRUE(scene.m_gizmoVisible);
  // The region spans the three unit quads from x 0 to 3 and y 0 to 1, so its box centre is (1.5,
  // 0.5).
  EXPECT_FLOAT_EQ(scene.m_position.m_x, 1.5f);
  EXPECT_FLOAT_EQ(scene.m_position.m_y, 0.5f);
}

TEST(ConnectedSelection, MatchesTheNestedScanOnRandomMeshes) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    CModel m = RandomMesh(rng);
    // Every third round deselects, so the flood is checked in both directions.
    const bool value = round % 3 != 0;
    CModel expected = m;
    // Marks are cleared before the reference flood, as the second flood in the hidden-face test
    // shows SelectConnected is not blocked by old marks. Flooding from every corner of face 0
    // reaches the same region as starting on face 0.
    for (CFace& f : expected.m_faces) f.m_isMarked = false;
    for (int v : expected.m_faces[0].m_vertices) NestedFlood(expected, v, value);
    m.SelectConnected(0, value);
    ExpectSameFaceFlags(m, expected);
    // Stops at the first failing mesh rather than reporting 200 of them.
    if (HasFailure()) return;
  }
}

TEST(BeltSelection, ClosedRingStopsAtTheStartAndShiftDeselectsIt) {
  CModel m = Ring(8);
  m.SelectBelt(3, 0, true);
  // Eight quads closing on themselves: the walk meets the start again and selects each face once.
  EXPECT_EQ(SelectedFaces(m).size(), 8u);
  for (const CFace& f : m.m_faces) EXPECT_EQ(f.m_edgeSelected, std::vector<bool>(4, true));
  m.SelectBelt(3, 0, false);
  EXPECT_TRUE(SelectedFaces(m).empty());
}

TEST(BeltSelection, StopsAtTrianglesLinesAndTheClickedTriangleAlone) {
  // Strip of three quads with a triangle hanging off the last quad's far edge.
  CModel m = Strip(3);
  const int a = 3, b = 7;  // far edge of quad 2 (bottom 3, top 7)
  m.m_vertices.emplace_back(4.0f, 0.5f, 0.0f);
  m.m_faces.push_back(Face({a, b, 8}));
  m.m_faces.push_back(Face({0, 4}));  // a line on the near edge
  m.SelectBelt(0, 1, true);           // edge 1 of quad 0 runs top-left to top-right: belt goes along X
  EXPECT_EQ(SelectedFaces(m), std::vector<int>({0}));
  m.SetAllFacesSelected(false);
  // Edge 0 is the left edge: one way the belt takes the line lying on that edge and ends
  // there; the other way it walks the strip and ends on the triangle.
  m.SelectBelt(0, 0, true);
  // Faces 0–2 are the quads, 3 the hanging triangle and 4 the line.
  EXPECT_EQ(SelectedFaces(m), std::vector<int>({0, 1, 2, 3, 4}));

  CModel t = Triangle();
  t.m_faces.push_back(Face({0, 1, 2}));
  // A second triangle on the same corners stays unselected: clicking a triangle selects that
  // triangle alone.
  t.SelectBelt(0, 0, true);
  EXPECT_EQ(SelectedFaces(t), std::vector<int>({0}));
}

TEST(BeltSelection, MatchesTheNestedScanOnRandomMeshes) {
  std::mt19937 rng(777);
  int walked = 0;
  for (int round = 0; round < 400; ++round) {
    CModel m = RandomMesh(rng);
    int start = -1;
    for (int f = 0; f < static_cast<int>(m.m_faces.size()) && start < 0; ++f)
      if (m.m_faces[f].CornerCount() == 4) start = f;
    if (start < 0) continue;
    // k cycles through all four edges of the start quad, and every fifth round deselects.
    const int k = round % 4;
    const bool value = round % 5 != 0;
    CModel expected = m;
    {
      CFace& c = expected.m_faces[start];
      c.SetAllEdgesSelected(value);
      c.m_isSelected = value;
      const std::vector<int> v = c.m_vertices;
      // The reference walks outward from edge k and from its opposite edge, passing `start` as
      // `previous` so neither side comes back to the clicked face.
      NestedBelt(expected, start, start, v[k], v[(k + 1) % 4], value);
      NestedBelt(expected, start, start, v[(k + 2) % 4], v[(k + 3) % 4], value);
    }
    m.SelectBelt(start, k, value);
    ExpectSameFaceFlags(m, expected);
    if (HasFailure()) return;
    ++walked;
  }
  // Rounds whose mesh has no quad are skipped, so this keeps the check from passing on too few
  // walks.
  EXPECT_GT(walked, 100);
}

TEST(LongWalks, FloodAndBeltOverTwoHundredThousandFacesKeepTheStackFlat) {
  const int n = 200000;
  CModel flood = Strip(n);
  // The copy is taken before the flood runs, so the belt starts from an unselected strip.
  CModel belt = flood;
  OnSmallStack([&] { flood.SelectConnected(0, true); });
  EXPECT_EQ(SelectedFaces(flood).size(), static_cast<size_t>(n));
  OnSmallStack([&] { belt.SelectBelt(0, 0, true); });
  EXPECT_EQ(SelectedFaces(belt).size(), static_cast<size_t>(n));
}

TEST(GizmoCentre, FollowsTheSelectionUnlessAPrimitiveToolIsActive) {
  CCentigrade scene;
  CModel m = Make({CVector(10, 20, 30), CVector(-4, 0, 0), CVector(4, 8, 2)}, {{0, 1, 2}});
  SetModels(scene, {m});
  scene.UpdateGizmoCenter();
  EXPECT_FALSE(scene.m_gizmoVisible);
  // Nothing selected: the gizmo is hidden and its position is zero.
  EXPECT_EQ(scene.m_position.m_x, 0.0f);
  EXPECT_EQ(scene.m_position.m_z, 0.0f);

  scene.m_models[0].m_vertices[0].m_isSelected = true;
  scene.UpdateGizmoCenter();
  EXPECT_TRUE(scene.m_gizmoVisible);
  EXPECT_EQ(scene.m_position.m_x, 10.0f);
  EXPECT_EQ(scene.m_position.m_y, 20.0f);
  EXPECT_EQ(scene.m_position.m_z, 30.0f);

  // A selected face marks its corners: the centre is the middle of their box.
  scene.m_models[0].m_vertices[0].m_isSelected = false;
  scene.m_models[0].m_faces[0].m_isSelected = true;
  scene.UpdateGizmoCenter();
  // The corners span x from -4 to 10 and y from 0 to 20, so the centre is (3, 10).
  EXPECT_EQ(scene.m_position.m_x, 3.0f);
  EXPECT_EQ(scene.m_position.m_y, 10.0f);
  EXPECT_TRUE(scene.m_models[0].m_vertices[1].m_isMarked);

  // A locked model does not count.
  scene.m_models[0].m_state = kModelLocked;
  scene.UpdateGizmoCenter();
  EXPECT_FALSE(scene.m_gizmoVisible);

  scene.m_models[0].m_state = kModelEditable;
  // This update runs while the model is editable, so its corners are marked again before the tool
  // mode changes.
  scene.UpdateGizmoCenter();
  scene.m_toolMode = kStepSphereMove;  // sphere position tool
  scene.m_position = CVector(7, 7, 7);
  scene.UpdateGizmoCenter();
  EXPECT_FALSE(scene.m_gizmoVisible);
  EXPECT_EQ(scene.m_position.m_x, 7.0f);
  // With a primitive tool active the update neither moves the position nor clears the marks left
  // by the previous update.
  EXPECT_TRUE(scene.m_models[0].m_vertices[1].m_isMarked);
}

TEST(SceneSelection, PrimitiveAndUvToolCodes) {
  for (StepType mode : {kStepPlaneMove, kStepPlaneSize, kStepPlaneDivide, kStepBoxMove, kStepBoxSize, kStepBoxDivide, kStepSphereMove, kStepSphereSize, kStepSphereDivide, kStepCylinderMove, kStepCylinderSize, kStepCylinderDivide, kStepConeMove, kStepConeSize, kStepConeDivide, kStepRingMove, kStepRingSize, kStepRingDivide, kStepUVMoveDrag, kStepUVRotateDrag, kStepUVSizeDrag})
    EXPECT_TRUE(IsPrimitiveOrUVToolMode(mode)) << mode;
  // Command and axis variants of the same tools, and a code built from a raw number, are not drag
  // or size tool modes.
  for (StepType mode : {kStepNone, kStepSelectTool, kStepMoveDrag, kStepRotateDrag, kStepScaleDrag, kStepPlaneMoveX, kStepSphereCommand, kStepUVSizeCommand, StepFromNumber(548)}) EXPECT_FALSE(IsPrimitiveOrUVToolMode(mode)) << mode;
}

TEST(SceneSelection, SelectAllHonoursTheSelectableKindsAndLockedModels) {
  CCentigrade scene;
  CModel locked = TwoQuads();
  locked.m_state = kModelLocked;
  SetModels(scene, {TwoQuads(), locked});
  scene.m_models[0].m_vertices[0].m_isMarked = true;
  scene.m_facesSelectable = false;
  scene.SelectAll();
  const CModel& m = scene.m_models[0];
  // Select-all selects every vertex and clears its mark, including vertex 0, which was marked
  // beforehand.
  for (const CVector& v : m.m_vertices) EXPECT_TRUE(v.m_isSelected && !v.m_isMarked);
  for (const CFace& f : m.m_faces) {
    EXPECT_FALSE(f.m_isSelected);
    // With faces not selectable, faces stay unselected but all four edge bits of each quad are
    // set.
    EXPECT_EQ(f.m_edgeSelected, std::vector<bool>(4, true));
  }
  for (const CVector& v : scene.m_models[1].m_vertices) EXPECT_FALSE(v.m_isSelected);

  scene.ClearSelection();
  scene.m_facesSelectable = true;
  scene.m_currentModel = 1;
  scene.SelectCurrentModel();  // locked: nothing
  EXPECT_TRUE(SelectedFaces(scene.m_models[1]).empty());
  // The scene has two models, so index 5 is out of range and must change nothing.
  scene.m_currentModel = 5;  // out of range: nothing
  scene.SelectCurrentModel();
  scene.m_currentModel = 0;
  scene.SelectCurrentModel();
  EXPECT_EQ(SelectedFaces(scene.m_models[0]), std::vector<int>({0, 1}));
}

TEST(SceneSelection, CurrentMaterialTakesRemovedAndHiddenFacesToo) {
  CCentigrade scene;
  CModel m = FourQuadFan();
  m.m_faces[0].m_material = 2;
  m.m_faces[1].m_material = 2;
  m.m_faces[1].m_isRemoved = true;
  m.m_faces[2].m_material = 2;
  m.m_faces[2].m_isHidden = true;
  CModel removed = m;
  removed.m_isRemoved = true;
  SetModels(scene, {m, removed});
  scene.m_currentMaterial = 2;
  scene.SelectCurrentMaterial();
  // Faces 1 and 2 are taken even though one is removed and one is hidden; the removed second model
  // gets nothing.
  EXPECT_EQ(SelectedFaces(scene.m_models[0]), std::vector<int>({0, 1, 2}));
  EXPECT_TRUE(scene.m_models[0].m_vertices[5].m_isSelected);
  EXPECT_TRUE(scene.m_models[0].m_vertices[5].m_isMarked);
  EXPECT_FALSE(scene.m_models[0].m_vertices[8].m_isSelected);
  EXPECT_TRUE(SelectedFaces(scene.m_models[1]).empty());
}

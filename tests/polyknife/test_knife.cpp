// The knife: the cutting surface, the split of each crossed face, the weld of the cut points
// on shared edges and the undo data of the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "operations/Knife.h"
#include "operations/ViewInput.h"
#include "tests/polyknife/PolyKnifeFixture.h"

using fixtures::ExpectVector;
using polyknife::QuadModel;
using polyknife::SceneTest;

namespace {

// Eye 1000 above the origin, where the fixture camera sits; passed as both eye points of every
// cut.
const CVector kEye(0, 0, 1000);

// Copies a face's corner indices into a plain vector for comparison with expected lists.
std::vector<int> Corners(const CFace& face) { return std::vector<int>(face.m_vertices.begin(), face.m_vertices.end()); }

// Pointers into m.m_faces, valid only while that vector is not resized.
std::vector<const CFace*> LiveFaces(const CModel& m) {
  std::vector<const CFace*> out;
  for (const CFace& f : m.m_faces)
    if (!f.m_isRemoved) out.push_back(&f);
  return out;
}

// Knife tool and panel, with the step list reset to one open-document step so each cut's step
// follows it.
class KnifeTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    scene.m_toolMode = kStepKnifeDrag;
    log.m_currentPanel = kPanelKnife;
    // The drag test expects its begin and end steps at indices 1 and 2, right after this one.
    scene.m_steps.assign(1, COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""));
  }
  // A cut along the segment A-B of the plane z = 0, seen from the eye above it.
  COperation* Cut(const CVector& a, const CVector& b) {
    // The end step is logged first so KnifeCut can write its undo data into it; its params are B's
    // coordinates.
    COperation* step = log.AddWorkStep(kStepKnifeDrag, b.m_x, b.m_y, b.m_z, FormatKnifeEyePoints(kEye, kEye), "end");
    scene.KnifeCut(a, b, kEye, kEye, step);
    return step;
  }
};

// V1 and V2 are the eye plus twice the eye-to-point vector: (0, 0, 1000) + 2 * (10, 20, -1000) =
// (20, 40, -1000); V3 and V4 are the two eye points.
TEST_F(KnifeTest, SurfaceReachesFromTheEyeTwiceAsFarAsTheLine) {
  const KnifeQuad q = MakeKnifeQuad(CVector(10, 20, 0), CVector(-30, 40, 0), kEye, kEye);
  ExpectVector(q.v1, 20, 40, -1000, "V1");
  ExpectVector(q.v2, -60, 80, -1000, "V2");
  ExpectVector(q.v3, 0, 0, 1000, "V3");
  ExpectVector(q.v4, 0, 0, 1000, "V4");
}

TEST_F(KnifeTest, QuadSplitsByTheEdgesTheLineCrosses) {
  // Quad corners f0 (-100,-100), f1 (100,-100), f2 (100,100), f3 (-100,100); edge k joins fk, fk+1.
  struct Case {
    const char* what;
    CVector a, b;
    std::vector<std::vector<int>> faces;  // new faces; 4 = m1, 5 = m2
    // Expected cut points, in no fixed order.
    std::vector<CVector> cuts;
  } cases[] = {
      {"across 1 and 3", CVector(-300, 0, 0), CVector(300, 0, 0), {{4, 5, 0, 1}, {5, 4, 2, 3}},
       {CVector(100, 0, 0), CVector(-100, 0, 0)}},
      {"across 0 and 2", CVector(50, -300, 0), CVector(50, 300, 0), {{5, 4, 1, 2}, {4, 5, 3, 0}},
       {CVector(50, -100, 0), CVector(50, 100, 0)}},
      {"corner 0 and 1", CVector(-100, -250, 0), CVector(250, 100, 0), {{5, 4, 1}, {4, 5, 0}, {5, 2, 3, 0}},
       {CVector(50, -100, 0), CVector(100, -50, 0)}},
      {"ends inside, edge 1 only", CVector(0, 0, 0), CVector(300, 0, 0), {{4, 0, 1}, {4, 2, 3, 0}},
       {CVector(100, 0, 0)}},
      {"ends inside, edge 0 only", CVector(0, 0, 0), CVector(0, -300, 0), {{0, 4, 3}, {4, 1, 2, 3}},
       {CVector(0, -100, 0)}},
  };
  for (const Case& c : cases) {
    // Re-running SetUp restores the tool, panel and one-step list before each case.
    SetUp();
    scene.m_models = {QuadModel(-100, 100, -100, 100)};
    COperation* step = Cut(c.a, c.b);
    const CModel& m = scene.m_models[0];
    // The cut face is flagged removed, not erased, so the new faces follow it from index 1.
    EXPECT_TRUE(m.m_faces[0].m_isRemoved) << c.what;
    ASSERT_EQ(m.m_faces.size(), 1 + c.faces.size()) << c.what;
    for (size_t i = 0; i < c.faces.size(); ++i) {
      std::vector<int> want = c.faces[i];
      EXPECT_EQ(Corners(m.m_faces[1 + i]), want) << c.what << " face " << i;
      // Every new face gets one UV per corner.
      EXPECT_EQ(m.m_faces[1 + i].m_uvs.size(), want.size());
    }
    // Cut points are appended after the four corners, one per crossed edge.
    ASSERT_EQ(m.m_vertices.size(), 4 + c.cuts.size()) << c.what;
    for (size_t i = 0; i < c.cuts.size(); ++i) {
      const CVector& v = m.m_vertices[4 + i];
      // The edge order decides which point is m1 and which m2; compare as a set.
      const bool found = std::any_of(c.cuts.begin(), c.cuts.end(), [&](const CVector& w) {
        return std::fabs(v.m_x - w.m_x) < 1e-2 && std::fabs(v.m_y - w.m_y) < 1e-2 && std::fabs(v.m_z) < 1e-2;
      });
      EXPECT_TRUE(found) << c.what << " cut point " << v.m_x << "," << v.m_y;
      EXPECT_FALSE(v.m_isMarked) << "marks are cleared after the cut";
    }
    ASSERT_NE(step, nullptr);
    // The cut writes one entry per model: {{4}} in the index lists and {1} in the indices, against
    // {0} when the knife misses.
    EXPECT_EQ(step->m_undoIndexLists[0], (std::vector<std::vector<int>>{{4}}));
    EXPECT_EQ(step->m_undoIndices[0], (std::vector<int>{1}));
  }
}

// The segment crosses only the bottom edge, at (0, -100), and ends inside, so the triangle is
// replaced by one face with the cut point between corners 0 and 1, not split as the quad is.
TEST_F(KnifeTest, TriangleCrossedOnceKeepsItsShapeWithAFourthCorner) {
  CModel tri;
  tri.m_vertices = {CVector(-100, -100, 0), CVector(100, -100, 0), CVector(0, 100, 0)};
  // Material 3, which the replacement face must carry.
  tri.m_faces.push_back(fixtures::Face({0, 1, 2}, 3));
  scene.m_models = {tri};
  Cut(CVector(0, -300, 0), CVector(0, -50, 0));
  const CModel& m = scene.m_models[0];
  ASSERT_EQ(m.m_faces.size(), 2u);
  EXPECT_EQ(Corners(m.m_faces[1]), (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(m.m_faces[1].m_material, 3);
  ExpectVector(m.m_vertices[3], 0, -100, 0, "cut point", 1e-2f);
}

TEST_F(KnifeTest, MissingLeavesTheFaceButWritesUndoData) {
  struct Case {
    const char* what;
    CVector a, b;
  } cases[] = {
      {"beside the quad", CVector(-300, 200, 0), CVector(300, 200, 0)},
      {"a click without a drag", CVector(0, 0, 0), CVector(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SetUp();
    scene.m_models = {QuadModel(-100, 100, -100, 100)};
    COperation* step = Cut(c.a, c.b);
    const CModel& m = scene.m_models[0];
    // Nothing is split, yet the step still gets an undo entry for the model.
    EXPECT_EQ(m.m_faces.size(), 1u) << c.what;
    EXPECT_FALSE(m.m_faces[0].m_isRemoved) << c.what;
    EXPECT_EQ(step->m_undoIndexLists[0], (std::vector<std::vector<int>>{{4}})) << c.what;
    EXPECT_EQ(step->m_undoIndices[0], (std::vector<int>{0})) << c.what;
  }
}

TEST_F(KnifeTest, EdgesTouchedOnlyAtAnEndPointAreNotCrossed) {
  // A cut along the diagonal through two corners of a square: every edge meets the surface at
  // one of its ends only (t = 0 at the corner it starts from, t = L at the one it ends at).
  // The numbers are chosen so that both come out exact.
  const CVector eye(0, 0, 1024);
  // Two corners of this square lie exactly on the line y = x the cut follows.
  scene.m_models = {QuadModel(-128, 128, -128, 128)};
  // Logged by hand because this eye differs from kEye.
  COperation* step = log.AddWorkStep(kStepKnifeDrag, 256, 256, 0, FormatKnifeEyePoints(eye, eye), "end");
  scene.KnifeCut(CVector(-256, -256, 0), CVector(256, 256, 0), eye, eye, step);
  const CModel& m = scene.m_models[0];
  EXPECT_EQ(m.m_faces.size(), 1u);
  EXPECT_FALSE(m.m_faces[0].m_isRemoved);
  EXPECT_EQ(m.m_vertices.size(), 4u);
  EXPECT_EQ(step->m_undoIndices[0], (std::vector<int>{0}));

  // Moved off the corners by a little, the same line crosses two edges and splits the square.
  scene.m_models = {QuadModel(-128, 128, -127, 129)};
  step = log.AddWorkStep(kStepKnifeDrag, 256, 256, 0, FormatKnifeEyePoints(eye, eye), "end");
  scene.KnifeCut(CVector(-256, -256, 0), CVector(256, 256, 0), eye, eye, step);
  EXPECT_TRUE(scene.m_models[0].m_faces[0].m_isRemoved);
  EXPECT_EQ(scene.m_models[0].m_vertices.size(), 6u);
}

TEST_F(KnifeTest, LinesAndModelsThatAreNotEditableAreNotCut) {
  CModel line;
  line.m_vertices = {CVector(0, -100, 0), CVector(0, 100, 0)};
  line.m_faces.push_back(fixtures::Face({0, 1}));
  CModel removed = QuadModel(-100, 100, -100, 100), locked = removed, hidden = removed;
  removed.m_isRemoved = true;
  locked.m_state = kModelLocked;
  hidden.m_state = kModelHidden;
  CModel hiddenFace = QuadModel(-100, 100, -100, 100);
  hiddenFace.m_faces[0].m_isHidden = true;
  scene.m_models = {line, removed, locked, hidden, hiddenFace};
  // Vertex 0 of every model is marked so the test sees the cut clears marks even in the models it
  // skips.
  for (CModel& m : scene.m_models) m.m_vertices[0].m_isMarked = true;
  COperation* step = Cut(CVector(-300, 0, 0), CVector(300, 0, 0));
  for (size_t i = 0; i < scene.m_models.size(); ++i) {
    const CModel& m = scene.m_models[i];
    EXPECT_EQ(m.m_faces.size(), 1u) << i;
    EXPECT_FALSE(m.m_vertices[0].m_isMarked) << "marks are cleared everywhere " << i;
  }
  // One undo entry per model: the line and the model with a hidden face get {0}, the removed,
  // locked and hidden models empty lists.
  ASSERT_EQ(step->m_undoIndices.size(), 5u);
  EXPECT_EQ(step->m_undoIndices[0], (std::vector<int>{0}));
  EXPECT_TRUE(step->m_undoIndexLists[1].empty()) << "a removed model keeps empty lists";
  EXPECT_TRUE(step->m_undoIndices[2].empty()) << "a locked model keeps empty lists";
  EXPECT_TRUE(step->m_undoIndices[3].empty());
  EXPECT_EQ(step->m_undoIndices[4], (std::vector<int>{0}));
}

TEST_F(KnifeTest, StripCutPointsOnTheSharedEdgeBecomeOneVertex) {
  // Three quads side by side sharing their inner edges: x = -300..-100..100..300.
  CModel strip;
  // Each x adds a bottom and a top vertex, so step i owns vertices 2i at y -100 and 2i + 1 at y
  // 100.
  for (float x : {-300.f, -100.f, 100.f, 300.f}) {
    strip.m_vertices.emplace_back(x, -100, 0);
    strip.m_vertices.emplace_back(x, 100, 0);
  }
  // Face i runs 2i, 2i + 2, 2i + 3, 2i + 1, so neighbours share vertices 2, 3 and 4, 5.
  for (int i = 0; i < 3; ++i) strip.m_faces.push_back(fixtures::Face({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1}));
  scene.m_models = {strip};
  // At y = 10 the cut crosses all four vertical edges, splitting each quad in two.
  Cut(CVector(-500, 10, 0), CVector(500, 10, 0));
  const CModel& m = scene.m_models[0];
  const auto live = LiveFaces(m);
  ASSERT_EQ(live.size(), 6u);
  // Six cut points were made, two pairs of them on the shared edges.
  ASSERT_EQ(m.m_vertices.size(), 14u);
  // Merged duplicates stay in the list flagged removed, one per shared edge.
  int removed = 0;
  for (const CVector& v : m.m_vertices) removed += v.m_isRemoved;
  EXPECT_EQ(removed, 2);
  std::set<int> used;
  for (const CFace* f : live)
    for (int c : f->m_vertices) {
      EXPECT_FALSE(m.m_vertices[c].m_isRemoved) << "no live face names a merged vertex";
      used.insert(c);
    }
  EXPECT_EQ(used.size(), 12u) << "8 corners and 4 distinct cut points";
  // The cut points at x = -100 and x = 100 are shared by the faces on both sides.
  for (float x : {-100.f, 100.f}) {
    int shared = -1, faces = 0;
    for (int c : used)
      if (m.m_vertices[c].m_y > 0 && m.m_vertices[c].m_y < 20 && std::fabs(m.m_vertices[c].m_x - x) < 1e-2) shared = c;
    // Index 8 or more means a cut point, not one of the eight original corners.
    ASSERT_GE(shared, 8) << x;
    for (const CFace* f : live) faces += std::count(f->m_vertices.begin(), f->m_vertices.end(), shared) > 0;
    EXPECT_EQ(faces, 4) << "each side has two pieces touching the point at x " << x;
  }
}

TEST_F(KnifeTest, CutPointsOfDifferentEdgesAreNotMergedEvenWhenClose) {
  // Two quads half a unit apart: their crossed edges lie within the weld distance.
  CModel pair = QuadModel(-100, 0, -100, 100);
  // Starting at x = 0.5, its left edge sits half a unit from the other quad's right edge at x = 0.
  const CModel right = QuadModel(0.5f, 100, -100, 100);
  pair.m_vertices.insert(pair.m_vertices.end(), right.m_vertices.begin(), right.m_vertices.end());
  pair.m_faces.push_back(fixtures::Face({4, 5, 6, 7}));
  scene.m_models = {pair};
  Cut(CVector(-300, 0, 0), CVector(300, 0, 0));
  const CModel& m = scene.m_models[0];
  // No cut point is merged away.
  for (const CVector& v : m.m_vertices) EXPECT_FALSE(v.m_isRemoved);
  bool nearGapLeft = false, nearGapRight = false;
  for (const CFace* f : LiveFaces(m))
    for (int c : f->m_vertices) {
      nearGapLeft |= std::fabs(m.m_vertices[c].m_x - 0) < 1e-3 && std::fabs(m.m_vertices[c].m_y) < 1e-3;
      nearGapRight |= std::fabs(m.m_vertices[c].m_x - 0.5f) < 1e-3 && std::fabs(m.m_vertices[c].m_y) < 1e-3;
    }
  EXPECT_TRUE(nearGapLeft && nearGapRight) << "each quad keeps its own cut point";
}

TEST_F(KnifeTest, UnweldedNeighboursWithCoincidentEdgesAreStillJoined) {
  // The same shared edge twice, once per quad (vertices 1,2 and 4,7 lie at the same places).
  CModel pair = QuadModel(-100, 0, -100, 100);
  // Starting at x = 0, its left edge (vertices 4 and 7) lies on the left quad's right edge
  // (vertices 1 and 2), though no vertex is shared.
  const CModel right = QuadModel(0, 100, -100, 100);
  pair.m_vertices.insert(pair.m_vertices.end(), right.m_vertices.begin(), right.m_vertices.end());
  pair.m_faces.push_back(fixtures::Face({4, 5, 6, 7}));
  scene.m_models = {pair};
  Cut(CVector(-300, 0, 0), CVector(300, 0, 0));
  int removed = 0;
  for (const CVector& v : scene.m_models[0].m_vertices) removed += v.m_isRemoved;
  // Of the two cut points made on the coincident edges, one is merged away.
  EXPECT_EQ(removed, 1);
}

TEST_F(KnifeTest, DragThroughTheViewRecordsBeginAndEndAndCuts) {
  scene.m_models = {QuadModel(-100, 100, -100, 100)};
  // Pick always returns false, so the press picks nothing; UpdateAllViews calls are counted.
  struct NoPick : ViewInputShell {
    bool Pick(int, int) override { return false; }
    void UpdateAllViews() override { ++updates; }
    int updates = 0;
  } shell;
  ViewInput input(scene, log, shell);
  int x0, y0, x1, y1;
  // Window points whose rays meet z = 0 at x = -300 and 300, y = 5, so the drag spans the whole
  // quad.
  polyknife::WindowPoint(-300, 5, x0, y0);
  polyknife::WindowPoint(300, 5, x1, y1);
  input.LButtonDown(x0, y0);
  input.MouseMove((x0 + x1) / 2, y0, kLeftButton);
  input.MouseMove(x1, y1, kLeftButton);
  input.LButtonUp(x1, y1);

  // The open-document step, then the begin step from the press and the end step from the release.
  ASSERT_EQ(scene.m_steps.size(), 3u);
  const COperation& begin = scene.m_steps[1];
  const COperation& end = scene.m_steps[2];
  EXPECT_EQ(begin.m_type, kStepKnifeDrag);
  EXPECT_EQ(begin.m_text2, "begin");
  EXPECT_EQ(begin.m_text, "");
  // Rounding to whole pixels shifts the plane point slightly, hence the tolerance.
  EXPECT_NEAR(begin.m_param1, -300, 1.5);
  EXPECT_EQ(end.m_type, kStepKnifeDrag);
  EXPECT_EQ(end.m_text2, "end");
  EXPECT_NEAR(end.m_param1, 300, 1.5);
  std::vector<CString> fields;
  // Splits m_text at commas; the six fields are the eye points E and F, three numbers each.
  size_t start = 0;
  for (size_t i = 0; i <= end.m_text.size(); ++i)
    if (i == end.m_text.size() || end.m_text[i] == ',') {
      fields.push_back(end.m_text.substr(start, i - start));
      start = i + 1;
    }
  ASSERT_EQ(fields.size(), 6u) << end.m_text;
  // Fields 2 and 5 are the z of E and F; the fixture eye sits at z = 1000.
  EXPECT_NEAR(std::stof(fields[2]), 1000, 1e-2) << "E is the eye";
  EXPECT_NEAR(std::stof(fields[5]), 1000, 1e-2) << "F is the eye";

  EXPECT_TRUE(scene.m_models[0].m_faces[0].m_isRemoved);
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 3u);
  // The same undo entry as a direct cut that splits.
  EXPECT_EQ(end.m_undoIndices[0], (std::vector<int>{1}));
  // After the release, m_knifeLine starts at the release point.
  EXPECT_EQ(scene.m_knifeLine[0], x1) << "the line's end is the next start";
  EXPECT_EQ(scene.m_knifeLine[1], y1);
  // One redraw for the whole drag.
  EXPECT_EQ(shell.updates, 1);
}

}  // namespace

namespace {

TEST_F(KnifeTest, UndoOfTheDragGivesTheModelBackAndRemovesBothSteps) {
  CModel strip;
  // Two quads side by side sharing vertices 2 and 3.
  for (float x : {-300.f, -100.f, 100.f}) {
    strip.m_vertices.emplace_back(x, -100, 0);
    strip.m_vertices.emplace_back(x, 100, 0);
  }
  for (int i = 0; i < 2; ++i) strip.m_faces.push_back(fixtures::Face({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1}));
  scene.m_models = {strip};
  struct NoPick : ViewInputShell {
    bool Pick(int, int) override { return false; }
  } shell;
  ViewInput input(scene, log, shell);
  int x0, y0, x1, y1;
  // At x = -400 and 400 both ends of the drag lie outside the strip, so both quads are crossed.
  polyknife::WindowPoint(-400, 5, x0, y0);
  polyknife::WindowPoint(400, 5, x1, y1);
  input.LButtonDown(x0, y0);
  input.MouseMove(x1, y1, kLeftButton);
  input.LButtonUp(x1, y1);
  ASSERT_EQ(scene.m_steps.size(), 3u);
  // The cut appended faces after the two originals.
  ASSERT_GT(scene.m_models[0].m_faces.size(), 2u);

  scene.UndoStep();
  EXPECT_EQ(scene.m_steps.size(), 1u) << "the end and the begin of the drag go together";
  const CModel& m = scene.m_models[0];
  // Six vertices: the cut points are gone from the list, not only flagged removed.
  EXPECT_EQ(m.m_vertices.size(), 6u);
  ASSERT_EQ(m.m_faces.size(), 2u);
  // Both original faces are live again.
  for (const CFace& f : m.m_faces) EXPECT_FALSE(f.m_isRemoved);
}

}  // namespace

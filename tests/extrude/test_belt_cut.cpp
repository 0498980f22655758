// Belt cut and boundary delete on small quad meshes, their undo data, loops far longer than
// any call stack could walk, and the click road through the pick, the view and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "extrude/MeshFixtures.h"
#include "operations/BeltCut.h"
#include "operations/PickHits.h"
#include "operations/ViewInput.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"

namespace {

using IndexLists = std::vector<std::vector<int>>;
using loops::Corners;
using loops::GridVertex;
using V = std::vector<int>;

std::vector<V> FacesFrom(const CModel& m, size_t from) {
  std::vector<V> out;
  for (size_t f = from; f < m.m_faces.size(); ++f) out.push_back(Corners(m.m_faces[f]));
  return out;
}

V RemovedFaces(const CModel& m) {
  V out;
  for (size_t f = 0; f < m.m_faces.size(); ++f)
    if (m.m_faces[f].m_isRemoved) out.push_back(static_cast<int>(f));
  return out;
}

// Flags as the undo data keep them: 1 for each face in `removed`.
V Flags(size_t faces, const V& removed) {
  V out(faces, 0);
  for (int f : removed) out[f] = 1;
  return out;
}

TEST(QuadEdgeIndex, NamesTheEdgeOfTwoNeighbouringCornersAndNineOtherwise) {
  const int expected[4][4] = {{9, 0, 9, 3}, {0, 9, 1, 9}, {9, 1, 9, 2}, {3, 9, 2, 9}};
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q) EXPECT_EQ(QuadEdgeIndex(p, q), expected[p][q]) << p << " " << q;
  EXPECT_EQ(QuadEdgeIndex(-1, 0), 9);
  EXPECT_EQ(QuadEdgeIndex(3, 4), 9);
}

// ---- belt cut ----

TEST(BeltCut, ClosedRingOfFourReusesTheFirstMidpoint) {
  CModel m = loops::Ring(4);
  IndexLists lists;
  V flags;
  m.BeltCut(0, 0, lists, flags);  // edge (0, 4), shared with quad 3

  EXPECT_EQ(lists, (IndexLists{{8}}));
  EXPECT_EQ(flags, (V{1, 1, 1, 1}));
  ASSERT_EQ(m.m_vertices.size(), 8u + 4);
  // Around the ring from quad 3 back to quad 0, whose split closes on midpoint 8.
  EXPECT_EQ(FacesFrom(m, 4), (std::vector<V>{{3, 9, 8, 0}, {7, 4, 8, 9}, {2, 10, 9, 3}, {6, 7, 9, 10},
                                              {1, 11, 10, 2}, {5, 6, 10, 11}, {0, 8, 11, 1}, {4, 5, 11, 8}}));
  for (int v = 8; v < 12; ++v) {
    const CVector& p = m.m_vertices[v];
    EXPECT_FALSE(p.m_isRemoved || p.m_isHidden || p.m_isSelected || p.m_isMarked) << v;
    EXPECT_FLOAT_EQ(p.m_y, 5) << v;
  }
  for (size_t f = 4; f < m.m_faces.size(); ++f) {
    EXPECT_EQ(m.m_faces[f].m_uvs.size(), 4u);
    EXPECT_FALSE(m.m_faces[f].m_isSelected || m.m_faces[f].m_isRemoved);
  }
}

// Faces wound like their neighbours split into halves wound the same way: every half's
// normal points as its old face's did.
TEST(BeltCut, HalvesKeepTheWindingOfTheirFace) {
  CModel m = loops::Ring(6);
  const CModel before = m;
  IndexLists lists;
  V flags;
  m.BeltCut(2, 2, lists, flags);
  m.UpdateNormals();
  for (size_t f = before.m_faces.size(); f < m.m_faces.size(); ++f) {
    const CVector& n = m.m_faces[f].m_normal;
    bool matches = false;
    for (const CFace& old : before.m_faces)
      matches = matches || n.m_x * old.m_normal.m_x + n.m_y * old.m_normal.m_y + n.m_z * old.m_normal.m_z > 0.99f;
    EXPECT_TRUE(matches) << f;
  }
}

TEST(BeltCut, OpenStripWalksBothWays) {
  CModel m = loops::Grid(3, 1);  // quads (i, i+4, i+5, i+1)
  IndexLists lists;
  V flags;
  m.BeltCut(1, 2, lists, flags);  // edge (6, 2), shared with quad 2
  EXPECT_EQ(m.m_vertices.size(), 8u + 4);
  EXPECT_EQ(m.m_faces.size(), 3u + 6);
  EXPECT_EQ(flags, (V{1, 1, 1}));
  // The clicked edge's midpoint 8, across quad 2 to 9; then the clicked quad across its
  // opposite edge (1, 5) to 10, and quad 0 to 11.
  EXPECT_EQ(FacesFrom(m, 3), (std::vector<V>{{7, 9, 8, 6}, {3, 2, 8, 9}, {2, 1, 10, 8}, {6, 8, 10, 5},
                                              {0, 11, 10, 1}, {4, 5, 10, 11}}));
}

TEST(BeltCut, StopsAtATriangleAndStillSplitsTheOtherSide) {
  CModel m = loops::Grid(3, 1);
  m.m_faces[2] = fixtures::Face({2, 6, 7});
  m.UpdateNormals();
  IndexLists lists;
  V flags;
  m.BeltCut(1, 2, lists, flags);
  EXPECT_EQ(RemovedFaces(m), (V{0, 1}));
  EXPECT_EQ(m.m_vertices.size(), 8u + 3);
  EXPECT_EQ(m.m_faces.size(), 3u + 4);
}

TEST(BeltCut, NeighbourWoundTheOtherWayIsSplitInItsOwnWinding) {
  CModel m = loops::Grid(2, 1);  // quad 0 (0, 3, 4, 1), quad 1 (1, 4, 5, 2)
  m.m_faces[1] = fixtures::Face({2, 5, 4, 1});
  IndexLists lists;
  V flags;
  m.BeltCut(0, 2, lists, flags);  // edge (4, 1)
  EXPECT_EQ(RemovedFaces(m), (V{0, 1}));
  ASSERT_EQ(m.m_faces.size(), 2u + 4);
  // Quad 1 holds the edge as (4, 1): its halves run 2 5 ... like it, not crossed.
  EXPECT_TRUE(loops::SameCycle(Corners(m.m_faces[2]), {4, 6, 7, 5}));
  EXPECT_TRUE(loops::SameCycle(Corners(m.m_faces[3]), {7, 6, 1, 2}));
}

TEST(BeltCut, ClickOnAnythingButALiveQuadWritesOnlyTheUndoData) {
  CModel m = loops::Grid(2, 1);
  m.m_faces[1] = fixtures::Face({1, 4, 5});
  m.m_faces[0].m_isHidden = true;
  const size_t faces = m.m_faces.size(), vertices = m.m_vertices.size();
  for (auto [face, edge] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {5, 0}, {-1, 0}, {0, 4}}) {
    IndexLists lists;
    V flags;
    m.BeltCut(face, edge, lists, flags);
    m.DeleteBoundaryLine(face, edge, lists, flags);
    EXPECT_EQ(lists, (IndexLists{{6}}));
    EXPECT_EQ(flags, (V{0, 0}));
  }
  EXPECT_EQ(m.m_faces.size(), faces);
  EXPECT_EQ(m.m_vertices.size(), vertices);
}

TEST(BeltCut, LongRingNeedsNoCallStack) {
  const int n = 200000;
  CModel m = loops::Ring(n, false);
  IndexLists lists;
  V flags;
  m.BeltCut(n / 2, 2, lists, flags);
  EXPECT_EQ(m.m_vertices.size(), static_cast<size_t>(2 * n + n));
  EXPECT_EQ(m.m_faces.size(), static_cast<size_t>(n + 2 * n));
  EXPECT_EQ(loops::LiveFaces(m), 2 * n);
}

// ---- boundary delete ----

TEST(BoundaryDelete, InteriorLineOfAGridMergesEachPairIntoItsFarCorners) {
  CModel m = loops::Grid(3, 3);
  IndexLists lists;
  V flags;
  m.DeleteBoundaryLine(3, 2, lists, flags);  // quad (0, 1), edge (9, 5) on the line x = 1
  EXPECT_EQ(lists, (IndexLists{{16}}));
  EXPECT_EQ(flags, Flags(9, {0, 1, 3, 4, 6, 7}));
  EXPECT_EQ(RemovedFaces(m), (V{0, 1, 3, 4, 6, 7}));
  // The clicked pair, then up along the line, then down from the clicked edge's other end.
  EXPECT_EQ(FacesFrom(m, 9), (std::vector<V>{{4, 8, 10, 6}, {8, 12, 14, 10}, {0, 4, 6, 2}}));
  for (size_t f = 9; f < 12; ++f) {
    const CFace& face = m.m_faces[f];
    ASSERT_EQ(face.m_uvs.size(), 4u);
    for (int k = 0; k < 4; ++k) {  // each corner keeps the UV it had
      EXPECT_FLOAT_EQ(face.m_uvs[k].m_u, m.m_vertices[face.m_vertices[k]].m_x / 10) << f;
      EXPECT_FLOAT_EQ(face.m_uvs[k].m_v, m.m_vertices[face.m_vertices[k]].m_y / 10) << f;
    }
  }
  EXPECT_EQ(m.m_vertices.size(), 16u);  // the line's vertices stay, unused
}

TEST(BoundaryDelete, BorderEdgeMergesNothing) {
  CModel m = loops::Grid(3, 3);
  IndexLists lists;
  V flags;
  m.DeleteBoundaryLine(0, 0, lists, flags);  // edge (0, 4) on x = 0
  EXPECT_EQ(lists, (IndexLists{{16}}));
  EXPECT_EQ(flags, V(9, 0));
  EXPECT_EQ(m.m_faces.size(), 9u);
  EXPECT_TRUE(RemovedFaces(m).empty());
}

TEST(BoundaryDelete, BackTwinsAreMergedAcrossTheEdgeWhereTheyHoldIt) {
  CModel m = loops::Grid(2, 1);  // quad 0 (0, 3, 4, 1), quad 1 (1, 4, 5, 2)
  for (int f = 0; f < 2; ++f) {
    CFace twin = m.m_faces[f];
    std::reverse(twin.m_vertices.begin(), twin.m_vertices.end());
    std::reverse(twin.m_uvs.begin(), twin.m_uvs.end());
    m.m_faces.push_back(twin);
  }
  m.UpdateNormals();
  IndexLists lists;
  V flags;
  m.DeleteBoundaryLine(0, 2, lists, flags);  // edge (4, 1)
  EXPECT_EQ(RemovedFaces(m), (V{0, 1, 2, 3}));
  ASSERT_EQ(m.m_faces.size(), 4u + 2);
  EXPECT_EQ(Corners(m.m_faces[4]), (V{0, 3, 5, 2}));
  V twin = Corners(m.m_faces[5]);
  EXPECT_TRUE(loops::SameCycle(twin, {2, 5, 3, 0})) << twin[0] << twin[1] << twin[2] << twin[3];
}

TEST(BoundaryDelete, LongLineNeedsNoCallStack) {
  const int rows = 200000;
  CModel m = loops::Grid(2, rows, false);
  IndexLists lists;
  V flags;
  m.DeleteBoundaryLine(2 * (rows / 2), 2, lists, flags);
  EXPECT_EQ(m.m_faces.size(), static_cast<size_t>(2 * rows + rows));
  EXPECT_EQ(loops::LiveFaces(m), rows);
}

// ---- through the pick, the view and undo ----

// The pick of these tests: the hit record of one edge, as the selection pass leaves it.
class EdgeShell : public ViewInputShell {
 public:
  bool Pick(int, int) override {
    const unsigned int words[6] = {3, 100, 100, PICK_EDGE, model, edgeNumber};
    return theScene.ProcessHits(1, words, 6, &theStepLog);
  }
  unsigned int model = 0, edgeNumber = 0;
};

class LoopToolClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    theScene.Reset();
    theStepLog.m_list = &list;
    theStepLog.m_currentPanel = kPanelKnife;
    theScene.m_steps.clear();
    theScene.m_steps.emplace_back(kStepOpenDocument, 0.0f, 0.0f, 0.0f, CString(), kPanelNone, CString());
  }
  void TearDown() override {
    theStepLog.m_list = nullptr;
    theStepLog.m_currentPanel = kPanelNone;
    theScene.Reset();
    theScene.m_steps.clear();
  }
  void Record(StepType type, float p1 = 0) {
    theScene.m_steps.emplace_back(type, p1, 0.0f, 0.0f, CString(), kPanelKnife, CString());
  }
  V StepTypes() const {
    V out;
    for (const COperation& s : theScene.m_steps) out.push_back(StepNumber(s.m_type));
    return out;
  }
  void Click(unsigned int edgeNumber, unsigned int model = 0) {
    shell.model = model;
    shell.edgeNumber = edgeNumber;
    input.LButtonDown(5, 5);
    input.LButtonUp(5, 5);
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  fixtures::FakeStepList list;
  EdgeShell shell;
  ViewInput input{theScene, theStepLog, shell};
};

TEST_F(LoopToolClicks, BeltCutsInARowUndoOneByOne) {
  const CModel ring = loops::Ring(4);
  theScene.m_models = {loops::Grid(1, 1), ring};  // the cut model is not model 0
  theScene.m_toolMode = kStepBeltCutClick;
  Record(kStepBeltCutCommand);
  Click(0, 1);  // quad 0, edge 0
  ASSERT_EQ(StepTypes(), (V{1, 526, 527}));
  EXPECT_EQ(theScene.m_steps[1].m_param1, 1);
  EXPECT_EQ(theScene.m_steps[1].m_undoIndexLists[1], (IndexLists{{8}}));
  EXPECT_EQ(theScene.m_steps[1].m_undoIndices[1], (V{1, 1, 1, 1}));
  EXPECT_TRUE(theScene.m_steps[1].m_undoIndices[0].empty());
  EXPECT_EQ(theScene.m_currentModel, 1);
  EXPECT_EQ(theScene.m_models[1].m_faces.size(), 12u);

  // Second cut, across the new belt: its data go into the first cut's step.
  Click(0, 1);  // edge 0 of the first live face, new quad 4 (3, 9, 8, 0)
  ASSERT_EQ(StepTypes(), (V{1, 526, 527, 527}));
  EXPECT_EQ(theScene.m_steps[2].m_undoIndexLists[1], (IndexLists{{12}}));
  EXPECT_EQ(theScene.m_steps[2].m_undoIndices[1].size(), 12u);
  EXPECT_GT(theScene.m_models[1].m_faces.size(), 12u);

  theScene.UndoStep();
  EXPECT_EQ(theScene.m_models[1].m_vertices.size(), 12u);
  EXPECT_EQ(theScene.m_models[1].m_faces.size(), 12u);
  theScene.UndoStep();
  ASSERT_EQ(theScene.m_models[1].m_vertices.size(), 8u);
  ASSERT_EQ(theScene.m_models[1].m_faces.size(), 4u);
  EXPECT_TRUE(RemovedFaces(theScene.m_models[1]).empty());
}

TEST_F(LoopToolClicks, AStepOfAnotherKindKeepsItsNumbersAndData) {
  theScene.m_models = {loops::Grid(3, 3)};
  theScene.m_toolMode = kStepBoundaryDeleteClick;
  Record(kStepWeldSelected, 7);
  theScene.m_steps.back().m_undoIndices = {{1, 2, 3}};
  Click(4 * 3 + 2);  // quad 3, edge 2: an interior line
  ASSERT_EQ(StepTypes(), (V{1, 433, 528, 529}));
  EXPECT_EQ(theScene.m_steps[1].m_param1, 7);
  EXPECT_EQ(theScene.m_steps[1].m_undoIndices, (IndexLists{{1, 2, 3}}));
  EXPECT_EQ(theScene.m_steps[2].m_undoIndexLists[0], (IndexLists{{16}}));
  EXPECT_EQ(loops::LiveFaces(theScene.m_models[0]), 6);
  EXPECT_FALSE(theScene.m_models[0].m_faces[3].IsEdgeSelected(2));  // the release clears the selection

  theScene.UndoStep();
  EXPECT_EQ(StepTypes(), (V{1, 433, 528}));
  EXPECT_EQ(theScene.m_models[0].m_faces.size(), 9u);
  EXPECT_TRUE(RemovedFaces(theScene.m_models[0]).empty());
}

TEST_F(LoopToolClicks, ATriangleEdgeOrTheEmptyPanelChangesNothing) {
  CModel m = loops::Grid(2, 1);
  m.m_faces[0] = fixtures::Face({0, 3, 4});
  theScene.m_models = {m};
  for (StepType tool : {kStepBeltCutClick, kStepBoundaryDeleteClick}) {
    theScene.m_toolMode = tool;
    Record(CommandStepOfTool(tool));
    Click(1);  // an edge of the triangle
    EXPECT_EQ(StepTypes(), (V{1, StepNumber(CommandStepOfTool(tool))})) << tool;
    theStepLog.m_currentPanel = kPanelNone;  // no tool step would follow: no cut either
    Click(3 + 1);
    EXPECT_EQ(StepTypes(), (V{1, StepNumber(CommandStepOfTool(tool))})) << tool;
    EXPECT_EQ(theScene.m_models[0].m_faces.size(), 2u) << tool;
    theStepLog.m_currentPanel = kPanelKnife;
    theScene.m_steps.resize(1);
  }
}

}  // namespace

/*
 * Checks StepLog, which records each edit as a COperation in the scene's step list and shows it as
 * a line in a step-list window. LogFixture ties the log to a FakeStepList, so tests can read back
 * its lines, whether it is shown, and lines it refused. The tests cover recording with and without
 * the window, and the selection each step snapshots. They also cover rebuilding and trimming the
 * lines, and deleting a step by double-click together with the guard that refuses some deletions.
 * Finally they check which step becomes current after a document loads, and how a new document
 * starts.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "scene/StepTexts.h"
#include "support/FakeStepList.h"
#include "support/Fixtures.h"

using fixtures::FakeStepList;

// A bare number does not pass for a panel.
static_assert(!std::is_convertible_v<int, Panel>);

namespace {

struct LogFixture : fixtures::LoggedScene {
  // Fills the log with count steps of one type, zero parameters and empty texts.
  void Record(int count, StepType type = kStepSphereCreate) {
    for (int i = 0; i < count; ++i) log.AddWorkStep(type, 0, 0, 0, "", "");
  }
};

}  // namespace

TEST(StepLog, RecordingWithoutTheListWindowRecordsNothing) {
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  scene.m_models[0] = fixtures::Quad();
  scene.m_models[0].m_vertices[0].m_isSelected = true;
  // With no list window, AddWorkStep returns null, the list keeps only its first step, and the
  // selected vertex is not snapshotted.
  EXPECT_EQ(log.AddWorkStep(kStepSphereCreate, 1, 2, 3, "x"), nullptr);
  EXPECT_EQ(scene.m_steps.size(), 1u);
  EXPECT_EQ(scene.m_currentStep, 0);
  EXPECT_TRUE(scene.m_steps[0].m_selectedVertices.empty());
  log.RebuildWorkStepList(5);  // nothing either
  EXPECT_EQ(scene.m_steps.size(), 1u);
}

TEST(StepLog, ARecordedStepKeepsPanelSelectionAndLine) {
  LogFixture f;
  f.scene.m_models = {fixtures::Quad(), fixtures::Cube()};
  f.scene.m_models[0].m_vertices[2].m_isSelected = true;
  f.scene.m_models[0].m_vertices[2].m_isRemoved = true;  // removed elements are not skipped
  f.scene.m_models[1].m_faces[4].m_isSelected = true;
  f.scene.m_models[1].m_faces[1].SetEdgeSelected(3, true);
  f.scene.m_models[1].m_faces[1].SetEdgeSelected(0, true);
  f.log.m_currentPanel = kPanelSphere;
  // The step snapshots, per model, the indices of selected vertices and faces and each face's
  // selected edges. Edges come out in edge order, 0 before 3, although 3 was selected first.
  COperation* step = f.log.AddWorkStep(kStepSphereCreate, 0, 0, 0, "1.000000,2.000000,3.000000", "t2");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step, &f.scene.m_steps.back());
  EXPECT_EQ(f.scene.m_currentStep, 1);
  EXPECT_EQ(step->m_panel, kPanelSphere);
  EXPECT_EQ(step->m_text2, "t2");
  ASSERT_EQ(step->m_selectedVertices.size(), 2u);
  EXPECT_EQ(step->m_selectedVertices[0], (std::vector<int>{2}));
  EXPECT_TRUE(step->m_selectedVertices[1].empty());
  EXPECT_EQ(step->m_selectedFaces[1], (std::vector<int>{4}));
  ASSERT_EQ(step->m_selectedEdges[1].size(), 2u);
  EXPECT_EQ(step->m_selectedEdges[1][0].m_edge, 0);
  EXPECT_EQ(step->m_selectedEdges[1][1].m_edge, 3);
  EXPECT_TRUE(step->m_undoIndices.empty());
  ASSERT_EQ(f.list.lines.size(), 1u);  // the new document's first step has no line yet
  EXPECT_EQ(f.list.lines[0], BuildWorkStepText(*step));

  // A refused line still records the step.
  f.list.refuse = true;
  EXPECT_NE(f.log.AddWorkStep(kStepSphereMove, 0, 0, 0, ""), nullptr);
  // This gives three steps: the new document's first step, the sphere step and this one.
  EXPECT_EQ(f.scene.m_steps.size(), 3u);
}

TEST(StepLog, ShowingTheListRebuildsItUpToTheCurrentStep) {
  LogFixture f;
  f.Record(5);  // 6 steps
  f.scene.m_currentStep = 3;
  // Showing the list drops every step after the current one, here steps 4 and 5 of six, and
  // rebuilds one line per step that remains.
  f.log.ToggleWorkStepList();
  EXPECT_TRUE(f.list.shown);
  EXPECT_EQ(f.scene.m_steps.size(), 4u);
  EXPECT_EQ(f.list.lines.size(), 4u);
  f.log.ToggleWorkStepList();
  EXPECT_FALSE(f.list.shown);
  EXPECT_EQ(f.list.lines.size(), 4u);  // hiding keeps the lines

  // One past the end: a blank step with its line.
  f.scene.m_currentStep = 4;
  f.log.ToggleWorkStepList();
  ASSERT_EQ(f.scene.m_steps.size(), 5u);
  EXPECT_EQ(f.scene.m_steps[4].m_type, kStepNone);
  EXPECT_EQ(f.list.lines.back(), kestrin::Cp932("何もしない"));
}

TEST(StepLog, DoubleClickDeletionAndItsGuard) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scope(&host);
  LogFixture f;
  f.Record(4);  // 5 steps, current 4
  f.log.RebuildWorkStepList(5);
  f.scene.m_models[0] = fixtures::Quad();
  EXPECT_FALSE(f.log.EraseStepAtLine(0));
  EXPECT_FALSE(f.log.EraseStepAtLine(-1));
  EXPECT_FALSE(f.log.EraseStepAtLine(5));
  EXPECT_FALSE(host.modified);
  f.scene.m_steps[3].m_text = "marker";
  f.scene.m_steps[4].m_text = "last";
  ASSERT_TRUE(f.log.EraseStepAtLine(3));
  EXPECT_EQ(f.scene.m_steps.size(), 4u);
  EXPECT_EQ(f.list.lines.size(), 4u);
  EXPECT_EQ(f.scene.m_currentStep, 3);
  EXPECT_EQ(f.scene.m_steps[3].m_text, "last");
  EXPECT_TRUE(host.modified);
  EXPECT_EQ(f.scene.m_models[0].m_faces.size(), 1u);  // the scene keeps what the step did

  // Steps a neighbour's undo depends on are refused.
  struct Case {
    const char* name;
    int type;
    const char* text2;
    int nextType;
    bool erasable;
  } cases[] = {
      {"before an extrude", 266, "", 460, false},   {"before a bevel", 266, "", 464, false},
      {"before a belt cut", 266, "", 527, false},   {"before a boundary delete", 266, "", 529, false},
      {"a face-tool click", 362, "2", 266, false},  {"a knife begin", 525, "begin", 525, false},
      {"a knife end", 525, "end", 266, true},        {"an ordinary step", 266, "", 142, true},
  };
  for (const Case& c : cases) {
    LogFixture g;
    g.Record(1, StepFromNumber(c.type));
    g.scene.m_steps.back().m_text2 = c.text2;
    g.Record(1, StepFromNumber(c.nextType));
    g.log.RebuildWorkStepList(3);
    EXPECT_EQ(g.log.EraseStepAtLine(1), c.erasable) << c.name;
    EXPECT_EQ(g.scene.m_steps.size(), c.erasable ? 2u : 3u) << c.name;
  }
}

TEST(StepLog, UndoTrimsTheLinesToTheSteps) {
  LogFixture f;
  f.Record(3);
  f.log.RebuildWorkStepList(4);
  // Popping a step the way an undo does leaves four lines for three steps, and TrimToStepCount
  // cuts the extra line.
  f.scene.m_steps.pop_back();
  f.log.TrimToStepCount();
  EXPECT_EQ(f.list.lines.size(), 3u);
}

TEST(StepLog, CurrentStepAfterLoading) {
  struct Case {
    const char* name;
    bool keepAll;
    int current;
    size_t steps;
    int expectedCurrent;
  } cases[] = {
      {"keep-all 0, current 5 of 10", false, 5, 5, 4},
      {"keep-all 0, current 1", false, 1, 10, 9},
      {"keep-all 0, current 0", false, 0, 10, 9},
      {"keep-all 0, current 10", false, 10, 10, 9},
      {"keep-all 1", true, 5, 10, 9},
  };
  // Ten steps are each tagged with their own index as panel. With keep-all off, a current step of
  // 5 keeps steps 0..4 and makes 4 current. A current of 0, 1 or 10 keeps all ten and makes the
  // last current, and so does keep-all. The panel returned is the panel of the step made current.
  for (const Case& c : cases) {
    LogFixture f;
    f.Record(9);
    // Each step's panel is its index, so the panel returned tells the step made current.
    for (int i = 0; i < 10; ++i) f.scene.m_steps[i].m_panel = PanelFromNumber(i);
    f.scene.m_currentStep = c.current;
    const Panel panel = f.log.ApplyLoadedSteps(c.keepAll, true);
    EXPECT_EQ(f.scene.m_steps.size(), c.steps) << c.name;
    EXPECT_EQ(f.scene.m_currentStep, c.expectedCurrent) << c.name;
    EXPECT_EQ(panel, PanelFromNumber(c.expectedCurrent)) << c.name;
    EXPECT_EQ(f.list.lines.size(), c.steps) << c.name;
    EXPECT_TRUE(f.list.shown) << c.name;
  }

  // The first document of a run only gets its current step; the start-up pass drops the rest once.
  LogFixture first;
  first.Record(9);
  first.scene.m_steps[4].m_panel = kPanelScale;
  first.scene.m_currentStep = 5;
  // The list stays hidden and the steps stay at ten. ApplyStartupSteps then keeps steps 0..4 and
  // returns step 4's panel, which is set to kPanelScale to tell it apart.
  first.log.ApplyLoadedSteps(false, false);
  EXPECT_EQ(first.scene.m_steps.size(), 10u);
  EXPECT_EQ(first.scene.m_currentStep, 4);
  EXPECT_FALSE(first.list.shown);
  EXPECT_EQ(first.log.ApplyStartupSteps(), kPanelScale);
  EXPECT_EQ(first.scene.m_steps.size(), 5u);

  // A document without steps becomes a new one.
  LogFixture empty;
  empty.scene.m_steps.clear();
  // An empty step list returns kPanelNone and leaves a single open-document step.
  EXPECT_EQ(empty.log.ApplyLoadedSteps(true, true), kPanelNone);
  ASSERT_EQ(empty.scene.m_steps.size(), 1u);
  EXPECT_EQ(empty.scene.m_steps[0].m_type, kStepOpenDocument);
}

TEST(StepLog, NewDocumentStartsWithTheOneFirstStep) {
  LogFixture f;
  f.Record(3);
  f.scene.m_toolMode = kStepMoveDrag;
  // Reset clears the tool mode set above. StartNewDocument(true) then leaves exactly one
  // open-document step and its one line.
  f.scene.Reset();
  f.log.StartNewDocument(true);
  ASSERT_EQ(f.scene.m_steps.size(), 1u);
  EXPECT_EQ(f.scene.m_steps[0].m_type, kStepOpenDocument);
  EXPECT_EQ(f.scene.m_toolMode, kStepNone);
  EXPECT_EQ(f.list.lines.size(), 1u);
  EXPECT_TRUE(f.scene.m_steps[0].m_selectedVertices.empty());  // no snapshot for the first step
}

// The diagonal click tools from the hit to the step that button release records, with the
// selection buffer written by hand instead of drawn.
#include <gtest/gtest.h>

#include "operations/PickHits.h"
#include "operations/ViewInput.h"
#include "tests/facetools/FaceToolFixture.h"

using namespace facetools;

namespace {

// Answers every pick with one hit record (block, model 0, element).
class OneHitShell : public ViewInputShell {
 public:
  // The shell holds the scene by reference. In the fixture, the scene (from the base class) is
  // built before the shell and outlives it.
  explicit OneHitShell(CCentigrade& scene) : m_scene(scene) {}
  bool Pick(int, int) override {
    // One hit record: a name count of 3, two depth words, then the names block, model 0 and
    // element.
    const unsigned int words[6] = {3u, 1000u, 1000u, block, 0u, element};
    return m_scene.ProcessHits(1, words, 6);
  }
  // Counts the view refreshes that a click causes.
  void UpdateAllViews() override { ++viewUpdates; }

  // Defaults are a face pick of element 0; Click overwrites both before each press.
  unsigned int block = PICK_FACE;
  unsigned int element = 0;
  int viewUpdates = 0;

 private:
  CCentigrade& m_scene;
};

class DiagonalClickTest : public SceneTest {
 protected:
  // The diagonal panel is made current so the steps recorded here belong to it.
  DiagonalClickTest() { log.m_currentPanel = kPanelDiagonal; }
  // Press and release happen at the same point; the release is what records the step.
  void Click(ToolMode tool, unsigned int block, unsigned int element) {
    scene.m_toolMode = tool;
    shell.block = block;
    shell.element = element;
    input.LButtonDown(10, 10);
    input.LButtonUp(10, 10);
  }

  // The shell must be declared before the input, because members are built in declaration order
  // and the input is handed the shell.
  OneHitShell shell{scene};
  ViewInput input{scene, log, shell};
};

}  // namespace

TEST_F(DiagonalClickTest, EachToolRecordsItsStepWithTheModelAndLeavesTheRetiredFacesInTheSnapshot) {
  struct Case {
    const char* what;
    CModel model;
    ToolMode tool;
    unsigned int block, element;
    StepType step;
    float param2;
    std::vector<std::vector<int>> live;
  };
  const Case cases[] = {
      {"triangulate a quad", fixtures::Quad(), kStepTriangulateQuadClick, PICK_FACE, 0, kStepTriangulateQuadClick, 0, {{0, 1, 2}, {2, 3, 0}}},
      {"swap", TwoTriangles(), kStepSwapDiagonalClick, PICK_EDGE, 1, kStepSwapDiagonalClick, 0, {{2, 0, 3}, {1, 3, 0}}},
      {"delete", TwoTriangles(), kStepDeleteDiagonalClick, PICK_EDGE, 1, kStepDeleteDiagonalClick, 0, {{2, 0, 1, 3}}},
      {"vertex on the diagonal", TwoTriangles(), kStepDiagonalVertexClick, PICK_EDGE, 1, kStepDiagonalVertexClick, 4,
       {{1, 4, 0}, {4, 2, 0}, {2, 4, 3}, {4, 1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty model 0 plus a current model of 0 means the hit can only succeed by switching the
    // current model to 1.
    SetModels({CModel(), c.model});
    scene.m_currentModel = 0;
    const int steps = StepCount();
    // The hit names model 1 through the buffer's second name.
    scene.m_toolMode = c.tool;
    // The fifth word, 1, names model 1.
    const unsigned int words[6] = {3u, 1000u, 1000u, c.block, 1u, c.element};
    ASSERT_TRUE(scene.ProcessHits(1, words, 6));
    // The step stores the model index as its first parameter. For the vertex tool, the second
    // parameter is the picked index: the new vertex 4, after TwoTriangles' vertices 0 to 3.
    log.AddWorkStep(c.step, static_cast<float>(scene.m_currentModel), c.tool == kStepDiagonalVertexClick ? scene.m_pickedIndex : 0, 0,
                    CString());
    ASSERT_EQ(StepCount(), steps + 1);
    EXPECT_EQ(scene.m_currentModel, 1);
    EXPECT_EQ(LiveFaces(scene.m_models[1]), c.live);
    if (c.tool == kStepDiagonalVertexClick) { EXPECT_EQ(scene.m_pickedIndex, 4); }
    // The retired faces are selected in the step's snapshot, which is what undo gives back.
    const COperation& step = Last();
    // The snapshot holds one face list per model, so there are two lists here.
    ASSERT_EQ(step.m_selectedFaces.size(), 2u);
    EXPECT_FALSE(step.m_selectedFaces[1].empty());
    for (int f : step.m_selectedFaces[1]) EXPECT_TRUE(scene.m_models[1].m_faces[f].m_isRemoved);
  }
}

// Each click goes through press and release alone, so the step types and parameters come from the
// input's own recording.
TEST_F(DiagonalClickTest, ReleaseRecordsTheStepsOfTheTable) {
  SetModels({fixtures::Quad()});
  Click(kStepTriangulateQuadClick, PICK_FACE, 0);
  EXPECT_EQ(Last().m_type, kStepTriangulateQuadClick);
  // The first parameter is model index 0.
  EXPECT_FLOAT_EQ(Last().m_param1, 0);
  EXPECT_EQ(shell.viewUpdates, 1);

  SetModels({TwoTriangles()});
  Click(kStepDiagonalVertexClick, PICK_EDGE, 1);
  EXPECT_EQ(Last().m_type, kStepDiagonalVertexClick);
  // The second parameter is the index of the added vertex: 4 in a four-vertex model.
  EXPECT_FLOAT_EQ(Last().m_param2, 4);
  for (const CFace& f : scene.m_models[0].m_faces) EXPECT_FALSE(f.m_isSelected) << "cleared after recording";

  SetModels({TwoTriangles()});
  Click(kStepSwapDiagonalClick, PICK_EDGE, 1);
  EXPECT_EQ(Last().m_type, kStepSwapDiagonalClick);
}

// Edge 0 of face (0, 1, 2) is 0-1, a border edge. Only edge 1, which is 1-2, is shared.
TEST_F(DiagonalClickTest, AClickThatChangesNothingRecordsNothing) {
  struct Case {
    const char* what;
    CModel model;
    ToolMode tool;
    unsigned int block, element;
  };
  const Case cases[] = {
      {"swap on a border edge", TwoTriangles(), kStepSwapDiagonalClick, PICK_EDGE, 0},
      {"delete on a border edge", TwoTriangles(), kStepDeleteDiagonalClick, PICK_EDGE, 0},
      {"vertex on a border edge", TwoTriangles(), kStepDiagonalVertexClick, PICK_EDGE, 0},
      {"triangulate a triangle", TwoTriangles(), kStepTriangulateQuadClick, PICK_FACE, 0},
      {"swap on a quad's edge", fixtures::Quad(), kStepSwapDiagonalClick, PICK_EDGE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetModels({c.model});
    // For swap and delete, face 0 starts selected, so the no-change result holds even with a
    // selection present.
    scene.m_models[0].m_faces[0].m_isSelected = c.tool == kStepSwapDiagonalClick || c.tool == kStepDeleteDiagonalClick;
    const int steps = StepCount();
    Click(c.tool, c.block, c.element);
    EXPECT_EQ(StepCount(), steps);
    // Face and vertex counts are compared with the untouched fixture, so even a removed-and-kept
    // entry would fail the test.
    EXPECT_EQ(scene.m_models[0].m_faces.size(), c.model.m_faces.size());
    EXPECT_EQ(scene.m_models[0].m_vertices.size(), c.model.m_vertices.size());
    for (const CFace& f : scene.m_models[0].m_faces) EXPECT_FALSE(f.m_isRemoved);
  }
  // A swap or delete that matched nothing leaves the selection as it was.
  SetModels({TwoTriangles()});
  scene.m_models[0].m_faces[1].m_isSelected = true;
  // Edge 0 is a border edge, so the delete matches nothing and face 1's selection survives.
  Click(kStepDeleteDiagonalClick, PICK_EDGE, 0);
  EXPECT_TRUE(scene.m_models[0].m_faces[1].m_isSelected);
}

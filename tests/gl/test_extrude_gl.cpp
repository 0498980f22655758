// One extrusion driven through the GL pick: the press builds the new faces before the
// selection pass and keeps their undo data in the step before the tool's own, the drag moves
// them, the release records the tool's step, and undo takes it all back.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <cmath>
#include <string>

#include "operations/ViewInput.h"
#include "platform/Host.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "tests/support/FakeStepList.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GLFixture.h"
#include "viewport/OffscreenGL.h"

namespace {

class ScenePick : public ViewInputShell {
 public:
  bool Pick(int x, int y) override {
    theScene.Render();
    theScene.DrawScene();
    return theScene.Pick(x, y, &theStepLog);
  }
};

class ExtrudeGL : public fixtures::ProgramGLTest {
 protected:
  void SetUp() override {
    ProgramGLTest::SetUp();
    theScene.m_camera.m_translate = CVector(0, 0, -400);
    theScene.m_camera.m_rotate = CVector(0, 0, 0);
    theStepLog.m_currentPanel = kPanelExtrude;
    theStepLog.StartNewDocument(false);
  }
};

TEST_F(ExtrudeGL, PressBuildsDragMovesReleaseRecordsUndoRestores) {
  CModel square;
  square.m_vertices = {CVector(-50, -50, 0), CVector(-50, 50, 0), CVector(50, 50, 0), CVector(50, -50, 0)};
  square.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  square.m_faces[0].m_isSelected = true;
  square.m_faces[0].SetAllEdgesSelected(true);
  square.UpdateNormals();
  theScene.m_models = {square};
  theScene.m_currentModel = 0;
  theScene.UpdateGizmoCenter();
  theScene.m_toolMode = kStepExtrudeRegionDrag;
  theStepLog.AddWorkStep(kStepExtrudeRegionCommand, 0, 0, 0, CString());  // the extrude command

  ScenePick shell;
  ViewInput input(theScene, theStepLog, shell);
  input.LButtonDown(160, 120);  // the square's centre
  ASSERT_TRUE(input.m_pickHit);
  const CModel& m = theScene.m_models[0];
  ASSERT_EQ(m.m_vertices.size(), 8u);
  ASSERT_EQ(m.m_faces.size(), 1u + 1 + 4);
  EXPECT_TRUE(m.m_faces[0].m_isRemoved);
  ASSERT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(theScene.m_steps[1].m_undoIndices, (std::vector<std::vector<int>>{{1}}));

  input.MouseMove(160, 130, kLeftButton);  // c = 10
  input.LButtonUp(160, 130);
  ASSERT_EQ(theScene.m_steps.size(), 3u);
  EXPECT_EQ(theScene.m_steps[2].m_type, kStepExtrudeRegionDrag);
  EXPECT_EQ(theScene.m_steps[2].m_text, "10.000000");
  EXPECT_FLOAT_EQ(std::fabs(theScene.m_models[0].m_vertices[4].m_z), 10);

  theScene.UndoStep();
  EXPECT_EQ(theScene.m_models[0].m_vertices.size(), 4u);
  ASSERT_EQ(theScene.m_models[0].m_faces.size(), 1u);
  EXPECT_FALSE(theScene.m_models[0].m_faces[0].m_isRemoved);
}

}  // namespace

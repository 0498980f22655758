// Drawing when memory runs out or a surface would be too large: the frame is drawn as far as
// it goes, the GL state stays sound, and the view says so once.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/KestrinView.h"
#include "operations/Subdivision.h"
#include "platform/Cp932.h"
#include "scene/StepLog.h"
#include "tests/gl/ViewFixture.h"
#include "tests/support/FailingAllocations.h"  // this program's operator new
#include "tests/support/FakeStepList.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GLFixture.h"
#include "viewport/SceneGL.h"

namespace {

const QColor kBackground(30, 65, 90);

class DrawingMemory : public fixtures::GLTest {
 protected:
  void SetUp() override {
    fixtures::GLTest::SetUp();
    scene.m_camera.m_rotate = CVector(0, 0, 0);
    scene.m_showGrid = scene.m_showAxis = scene.m_showEdges = scene.m_showVertices = false;
    TakeDrawingShortOfMemory();
  }
  QColor Centre(const QImage& image) const { return QColor(image.pixel(kWidth / 2, kHeight / 2)); }

  // A flat grid facing the camera across the middle of the view, at subdivision level 8.
  void ShowGrid(int quads, float side) {
    CModel grid = fixtures::Grid(quads, quads, side);
    grid.m_subdivisionLevel = 8;
    grid.UpdateNormals();
    scene.m_models = {grid};
  }
};

TEST_F(DrawingMemory, ALevelPastTheFaceBudgetDrawsThePlainFaces) {
  // 520 x 520 quads would be 17.3 million faces after three steps.
  ShowGrid(520, 1);
  ASSERT_EQ(UsableRefinementCount(scene.m_models[0]), 0);
  EXPECT_NE(Centre(Draw()), kBackground);
  EXPECT_FALSE(TakeDrawingShortOfMemory());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(DrawingMemory, ASurfaceWithoutMemoryGivesWayToThePlainFaces) {
  ShowGrid(64, 8);  // 262144 faces after three steps: blocks of megabytes to refine
  QImage picture;
  {
    fixtures::FailLargeAllocations fail(1 << 20);
    EXPECT_NO_THROW(picture = Draw());
  }
  EXPECT_NE(Centre(picture), kBackground);
  EXPECT_TRUE(TakeDrawingShortOfMemory());
  EXPECT_FALSE(TakeDrawingShortOfMemory()) << "taking the note clears it";
  EXPECT_NE(Centre(Draw()), kBackground);
  EXPECT_FALSE(TakeDrawingShortOfMemory());
}

TEST_F(DrawingMemory, AFrameCutShortLeavesTheStacksAsTheyWere) {
  ShowGrid(128, 4);  // 16384 faces: the plain faces' material list alone passes 32 KB
  GLint modelview = 0, projection = 0, attributes = 0, mode = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attributes);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  {
    // Small enough that the plain faces' lists fail too, after their attributes were pushed.
    fixtures::FailLargeAllocations fail(32 << 10);
    scene.Render();
    EXPECT_THROW(scene.DrawScene(), std::bad_alloc);
  }
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, modelview);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, projection);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, attributes);
  glGetIntegerv(GL_MATRIX_MODE, &depth);
  EXPECT_EQ(depth, mode);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  TakeDrawingShortOfMemory();
  scene.m_models[0].m_subdivisionLevel = 0;
  EXPECT_NE(Centre(Draw()), kBackground);
}

// The view itself: a paint that runs short says so once, after the paint, and goes on.
class ViewMemory : public ViewFixture {};

TEST_F(ViewMemory, APaintThatRunsShortIsSaidOnceAfterThePaint) {
  auto window = std::make_unique<QWidget>();
  CKestrinView* view = ShowView(*window);
  ASSERT_NE(view, nullptr);
  view->grabFramebuffer();
  // The scene holds the view's context only once its set-up succeeded.
  ASSERT_TRUE(view->context() && theScene.m_hGLRC == view->context());
  CModel grid = fixtures::Grid(64, 64, 8);
  grid.m_subdivisionLevel = 8;
  grid.UpdateNormals();
  theScene.m_models = {grid};

  const std::string said = kestrin::Cp932("メモリが足りないため、表示を完了できませんでした。");
  {
    fixtures::FailLargeAllocations fail(1 << 20);
    view->update();
    view->grabFramebuffer();
    EXPECT_TRUE(host.messages.empty()) << "not from inside the paint";
    QCoreApplication::processEvents();
    ASSERT_EQ(host.messages, std::vector<std::string>{said});
    view->update();
    view->grabFramebuffer();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.messages.size(), 1u) << "a run of short frames says it once";
  }
  view->update();
  view->grabFramebuffer();
  QCoreApplication::processEvents();
  EXPECT_EQ(host.messages.size(), 1u);
  {
    fixtures::FailLargeAllocations fail(1 << 20);
    // The surface of the sound frame is kept: drawing it again needs no memory.
    view->update();
    view->grabFramebuffer();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.messages.size(), 1u);
    // Moving a vertex evaluates the kept surface again, in the memory it has.
    theScene.m_models[0].m_vertices[0].m_z += 1;
    view->update();
    view->grabFramebuffer();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.messages.size(), 1u) << "a drag needs no new memory";
    // An edit of the faces has it refined again, which runs short.
    theScene.m_models[0].m_faces[0].m_isHidden = true;
    view->update();
    view->grabFramebuffer();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.messages.size(), 2u) << "a new shortage after a sound frame is said again";
  }
}

}  // namespace

// The 3D view as a widget: its context goes to the scene, and real mouse, key and wheel
// events reach the pick and the step list.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "app/KestrinView.h"
#include "platform/Host.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "tests/support/FakeStepList.h"
#include "tests/support/Fixtures.h"

namespace {

// Puts back the context the test main made current and the program's global state.
class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = QOpenGLContext::currentContext();
    m_previousSurface = m_previous ? m_previous->surface() : nullptr;
    theStepLog.m_list = &list;
    theStepLog.m_currentPanel = 0;
  }
  void TearDown() override {
    theStepLog.m_list = nullptr;
    theScene.Reset();
    if (m_previous) m_previous->makeCurrent(m_previousSurface);
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  fixtures::FakeStepList list;

 private:
  QOpenGLContext* m_previous = nullptr;
  QSurface* m_previousSurface = nullptr;
};

void SendWheel(QWidget* view, int delta) {
  const QPointF at(10, 10);
  QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view, &event);
}

TEST_F(ViewFixture, ClicksKeysAndWheelReachTheScene) {
  auto window = std::make_unique<QWidget>();
  window->resize(320, 240);
  auto* view = new CKestrinView(window.get());
  view->setGeometry(0, 0, 320, 240);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  view->grabFramebuffer();  // makes sure the context exists and one frame was drawn
  ASSERT_TRUE(view->HasGLContext());
  EXPECT_EQ(theScene.m_hWnd, view);
  const double ratio = view->devicePixelRatioF();
  EXPECT_EQ(theScene.m_viewWidth, static_cast<float>(320 * ratio));
  EXPECT_EQ(theScene.m_viewHeight, static_cast<float>(240 * ratio));

  // A square facing the eye, covering the middle of the view.
  CModel square;
  square.m_vertices = {CVector(-100, -100, 0), CVector(100, -100, 0), CVector(100, 100, 0), CVector(-100, 100, 0)};
  square.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  theScene.m_models = {square};
  theScene.m_camera.m_rotate = CVector(0, 0, 0);
  theScene.m_toolMode = 105;
  theScene.Render();

  const QPoint inside(170, 110);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_TRUE(theScene.m_models[0].m_faces[0].m_isSelected);
  ASSERT_EQ(theScene.m_steps.size(), 1u);  // the select step, with panel 0 shown
  EXPECT_EQ(theScene.m_steps[0].m_type, 106);
  EXPECT_TRUE(host.modified);
  EXPECT_GT(host.repaints, 0);

  // Shift held in the view makes the next click deselect.
  view->setFocus();
  QTest::keyPress(view, Qt::Key_Shift);
  EXPECT_TRUE(theScene.m_shiftDown);
  QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, inside);
  EXPECT_FALSE(theScene.m_models[0].m_faces[0].m_isSelected);
  QTest::keyRelease(view, Qt::Key_Shift);
  EXPECT_FALSE(theScene.m_shiftDown);

  theScene.m_zoom = 5;
  SendWheel(view, -120);
  EXPECT_FLOAT_EQ(theScene.m_zoom, 1);
  SendWheel(view, 120);
  EXPECT_FLOAT_EQ(theScene.m_zoom, 13);

  // Closing the view releases the scene's GL state while its context can still be current.
  window.reset();
  EXPECT_EQ(theScene.m_hWnd, nullptr);
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace

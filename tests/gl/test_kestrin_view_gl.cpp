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
#include "tests/gl/ViewFixture.h"
#include "tests/support/Fixtures.h"

namespace {


void SendWheel(QWidget* view, int delta) {
  const QPointF at(10, 10);
  QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view, &event);
}

TEST_F(ViewFixture, ClicksKeysAndWheelReachTheScene) {
  auto window = std::make_unique<QWidget>();
  CKestrinView* view = ShowView(*window);
  ASSERT_NE(view, nullptr);
  view->grabFramebuffer();  // makes sure the context exists and one frame was drawn
  // The scene holds the view's context only once its set-up succeeded.
  ASSERT_TRUE(view->context() && theScene.m_hGLRC == view->context());
  EXPECT_EQ(theScene.m_hWnd, view);
  const double ratio = view->devicePixelRatioF();
  EXPECT_EQ(theScene.m_viewWidth, static_cast<float>(320 * ratio));
  EXPECT_EQ(theScene.m_viewHeight, static_cast<float>(240 * ratio));
  EXPECT_EQ(theScene.m_pixelRatio, static_cast<float>(ratio));

  // A square facing the eye, covering the middle of the view.
  CModel square;
  square.m_vertices = {CVector(-100, -100, 0), CVector(100, -100, 0), CVector(100, 100, 0), CVector(-100, 100, 0)};
  square.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  theScene.m_models = {square};
  theScene.m_camera.m_rotate = CVector(0, 0, 0);
  theScene.m_toolMode = kStepSelectTool;
  theScene.Render();

  const QPoint inside(170, 110);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_TRUE(theScene.m_models[0].m_faces[0].m_isSelected);
  ASSERT_EQ(theScene.m_steps.size(), 1u);  // the select step, with panel 0 shown
  EXPECT_EQ(theScene.m_steps[0].m_type, kStepSelectClick);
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

TEST_F(ViewFixture, DragsOrbitPanZoomAndMoveTheSelection) {
  auto window = std::make_unique<QWidget>();
  CKestrinView* view = ShowView(*window);
  ASSERT_NE(view, nullptr);
  view->grabFramebuffer();
  // The scene holds the view's context only once its set-up succeeded.
  ASSERT_TRUE(view->context() && theScene.m_hGLRC == view->context());
  // Drags count logical pixels at any screen density (the 2x run sets QT_SCALE_FACTOR=2).

  CModel square;
  square.m_vertices = {CVector(-100, -100, 0), CVector(100, -100, 0), CVector(100, 100, 0), CVector(-100, 100, 0)};
  square.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  for (CVector& v : square.m_vertices) v.m_isSelected = true;
  theScene.m_models = {square};
  theScene.m_steps.clear();
  theScene.m_camera.m_rotate = CVector(0, 0, 0);
  theScene.m_zoom = 100;
  theScene.m_toolMode = kStepNone;
  theScene.Render();
  const CVector translate = theScene.m_camera.m_translate;

  // The right button orbits: right turns about Y, down about X.
  QTest::mousePress(view, Qt::RightButton, {}, QPoint(100, 100));
  QTest::mouseMove(view, QPoint(110, 104));
  QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(110, 104));
  EXPECT_FLOAT_EQ(theScene.m_camera.m_rotate.m_y, 10);
  EXPECT_FLOAT_EQ(theScene.m_camera.m_rotate.m_x, 4);

  // The middle button pans, y upwards.
  QTest::mousePress(view, Qt::MiddleButton, {}, QPoint(50, 50));
  QTest::mouseMove(view, QPoint(57, 45));
  QTest::mouseRelease(view, Qt::MiddleButton, {}, QPoint(57, 45));
  EXPECT_FLOAT_EQ(theScene.m_camera.m_translate.m_x, translate.m_x + 7);
  EXPECT_FLOAT_EQ(theScene.m_camera.m_translate.m_y, translate.m_y + 5);

  // Both buttons zoom by a tenth of the move, and do not turn the camera.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mousePress(view, Qt::RightButton, {}, QPoint(200, 150));
  QTest::mouseMove(view, QPoint(220, 160));
  EXPECT_FLOAT_EQ(theScene.m_zoom, 100 + 30 / 10.0f);
  EXPECT_FLOAT_EQ(theScene.m_camera.m_rotate.m_y, 10);
  QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(220, 160));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(220, 160));
  EXPECT_TRUE(theScene.m_steps.empty());
  EXPECT_FALSE(host.modified);  // viewing is no edit

  // The move tool: a drag on the gizmo's centre box moves the selection in the view's plane
  // and records the move with the distance.
  theScene.m_camera = CAnimation();
  theScene.m_camera.m_translate = CVector(0, 0, -1000);
  theScene.m_zoom = 100;
  theScene.m_toolMode = kStepMoveDrag;
  theStepLog.m_currentPanel = kPanelMove;
  theScene.UpdateGizmoCenter();
  ASSERT_TRUE(theScene.m_gizmoVisible);
  theScene.Render();
  const QPoint centre(160, 120);
  QTest::mousePress(view, Qt::LeftButton, {}, centre);
  EXPECT_EQ(theScene.m_gizmoAxis, kGizmoFree);
  QTest::mouseMove(view, centre + QPoint(10, 0));
  QTest::mouseMove(view, centre + QPoint(20, 0));
  QTest::mouseRelease(view, Qt::LeftButton, {}, centre + QPoint(20, 0));
  const CModel& moved = theScene.m_models[0];
  const float dx = moved.m_vertices[0].m_x + 100;
  EXPECT_FLOAT_EQ(dx, 20);  // to the right, as far as dragged
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(moved.m_vertices[i].m_x, square.m_vertices[i].m_x + dx) << i;
    EXPECT_NEAR(moved.m_vertices[i].m_y, square.m_vertices[i].m_y, 1e-3) << i;
  }
  EXPECT_FLOAT_EQ(theScene.m_position.m_x, dx);
  ASSERT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_EQ(theScene.m_steps[0].m_type, kStepMoveDrag);
  EXPECT_FLOAT_EQ(theScene.m_steps[0].m_param1, dx);
  EXPECT_EQ(theScene.m_steps[0].m_panel, kPanelMove);
  EXPECT_TRUE(host.modified);
  window.reset();
}

}  // namespace

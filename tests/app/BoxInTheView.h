// A box made through its tool and panel in the middle of the program's own view, and the points a
// user aims at on it.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QTest>

#include "FrameParts.h"
#include "PanelParts.h"
#include "ViewPoint.h"
#include "WidgetFocus.h"
#include "app/KestrinView.h"
#include "app/MainFrame.h"
#include "app/PropertyView.h"

namespace fixtures {

struct BoxInTheView {
  CKestrinView* view = nullptr;
  QPoint onAFace;   // the box's middle
  QPoint onAnEdge;  // the middle of one of its edges (the pick finds edges through faces)
  QPoint corner;    // a corner of the view far from both
};

// Shows the frame, draws a first frame and makes the box in its panel (model 1). Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void MakeBoxInTheView(CMainFrame& frame, BoxInTheView& out) {
  out.view = Part<CKestrinView>(frame);
  ASSERT_NE(out.view, nullptr);
  ShowActive(&frame);
  out.view->grabFramebuffer();  // the context exists and one frame was drawn
  ASSERT_TRUE(theScene.m_hGLRC);

  frame.Action(ToolCommandRecording(kStepBoxCommand)->command)->trigger();
  auto* boxPanel = frame.PanelView(kPanelBox);
  ASSERT_NE(boxPanel, nullptr);
  QTest::mouseClick(parts::Button(boxPanel, "直方体作成"), Qt::LeftButton);
  ASSERT_EQ(theScene.m_models.size(), 2u);
  const CModel& box = theScene.m_models[1];
  const CVector& a = box.m_vertices[box.m_faces[0].m_vertices[0]];
  const CVector& b = box.m_vertices[box.m_faces[0].m_vertices[1]];
  out.onAFace = ToView(*out.view, CVector());
  out.onAnEdge = ToView(*out.view, CVector((a.m_x + b.m_x) / 2, (a.m_y + b.m_y) / 2, (a.m_z + b.m_z) / 2));
  out.corner = QPoint(4, 4);
}

}  // namespace fixtures

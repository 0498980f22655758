#pragma once
// A fixture for tests of the 3D view as a widget: it puts back the context the test main made
// current and the program's global state, and shows a view in a window of its own.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWidget>

#include "app/KestrinView.h"
#include "platform/Host.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "tests/support/FakeStepList.h"
#include "support/Waiting.h"

// Puts back the context the test main made current and the program's global state.
class ViewFixture : public ::testing::Test {
 protected:
  // A 320 x 240 view filling `window`, shown and exposed; null when the window never showed.
  static CKestrinView* ShowView(QWidget& window) {
    window.resize(320, 240);
    auto* view = new CKestrinView(&window);
    view->setGeometry(0, 0, 320, 240);
    window.show();
    return QTest::qWaitForWindowExposed(&window, fixtures::kWindowDeadlineMs) ? view : nullptr;
  }

  void SetUp() override {
    m_previous = QOpenGLContext::currentContext();
    m_previousSurface = m_previous ? m_previous->surface() : nullptr;
    theStepLog.m_list = &list;
    theStepLog.m_currentPanel = kPanelNone;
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

#pragma once
// Showing a window and focusing a field in widget tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include "support/Waiting.h"

namespace fixtures {

// Shows the window and makes it Qt's active window without asking the X server for the input
// focus, so that tests running side by side on one display never take it from each other.
inline void ShowActive(QWidget* window) {
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, fixtures::kWindowDeadlineMs));
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(window->isActiveWindow());
}

inline void Focus(QWidget* widget) {
  widget->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(widget->hasFocus());
}

}  // namespace fixtures

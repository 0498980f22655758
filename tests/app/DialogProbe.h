#pragma once
// Looking at a modal window while it runs, and reading what language its texts are in.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "support/Waiting.h"

namespace fixtures {

// Whether a text holds Japanese (kana or kanji).
inline bool Japanese(const QString& text) {
  for (const QChar c : text)
    if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF))
      return true;
  return false;
}

// Runs `act` once on the first window `find` returns that is on the screen and laid out, looking
// every 20 ms, for at most `deadlineMs`; a test sees that `act` never ran when the window never
// came.
inline void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act,
                      int deadlineMs = kWindowDeadlineMs) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(poll, &QTimer::timeout, [poll, clock, find, act, deadlineMs] {
    QWidget* window = find();
    const bool shown = window && window->isVisible() && QTest::qWaitForWindowExposed(window, 50);
    if (!shown && clock->elapsed() < deadlineMs) return;
    poll->stop();
    poll->deleteLater();
    delete clock;
    if (!shown) return;
    // What the showing posted (layouts, the first paint) has run before `act` looks.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    act(window);
  });
  poll->start();
}

// Runs `inspect` on the next modal window once it is on the screen and laid out; `inspect`
// ends the window.
inline void WhenModal(std::function<void(QWidget*)> inspect) {
  WhenShown([] { return QApplication::activeModalWidget(); }, std::move(inspect));
}

}  // namespace fixtures

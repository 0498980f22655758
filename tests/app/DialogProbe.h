#pragma once
// Looking at a modal window while it runs, and reading what language its texts are in.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace fixtures {

// Whether a text holds Japanese (kana or kanji).
inline bool Japanese(const QString& text) {
  for (const QChar c : text)
    if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF))
      return true;
  return false;
}

// Runs `inspect` on the next modal window once it is on the screen and laid out; `inspect`
// ends the window.
inline void WhenModal(std::function<void(QWidget*)> inspect) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !QTest::qWaitForWindowExposed(modal, 50)) return;
    poll->stop();
    poll->deleteLater();
    QTest::qWait(50);
    inspect(modal);
  });
  poll->start();
}

}  // namespace fixtures

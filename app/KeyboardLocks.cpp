#include "app/KeyboardLocks.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// How often the panes look at the keyboard while no key reaches the program.
constexpr int kPollMilliseconds = 500;

}  // namespace

CLockIndicators::CLockIndicators(QStatusBar* bar) : QObject(bar) {
  const char* const texts[3] = {"CAP", "NUM", "SCRL"};
  for (int i = 0; i < 3; ++i) {
    auto* pane = new QLabel(QString::fromLatin1(texts[i]));
    pane->setObjectName(QString::fromLatin1(texts[i]));
    pane->setAlignment(Qt::AlignCenter);
    // The same width whatever the state, so that the message pane never moves.
    pane->setMinimumWidth(pane->sizeHint().width() + pane->fontMetrics().averageCharWidth());
    pane->setEnabled(false);
    bar->addPermanentWidget(pane);
    m_panes[i] = pane;
  }
  qApp->installEventFilter(this);
  m_timer = new QTimer(this);
  m_timer->setInterval(kPollMilliseconds);
  connect(m_timer, &QTimer::timeout, this, &CLockIndicators::Refresh);
  m_timer->start();
  Refresh();
}

void CLockIndicators::Refresh() {
  const std::optional<KeyboardLockStates> states = ReadKeyboardLocks();
  // Unknown states stay grey, as a lock that is off.
  const bool on[3] = {states && states->caps, states && states->num, states && states->scroll};
  for (int i = 0; i < 3; ++i)
    if (m_panes[i]->isEnabled() != on[i]) m_panes[i]->setEnabled(on[i]);
}

bool CLockIndicators::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A lock key changes the state on its press; the window system reports it by the release.
  if (type == QEvent::KeyRelease || type == QEvent::ApplicationActivate)
    QTimer::singleShot(0, this, &CLockIndicators::Refresh);
  return QObject::eventFilter(watched, event);
}

/*
 * Computes window rectangles that fit a screen's free area and refits top-level windows once the
 * window manager has framed them. FitInto caps the size first, then clamps the position.
 * PlaceBelow uses the same fit in an area whose top is raised to a ceiling. A FramedWatcher, whose
 * parent is the window, waits for a Show and then the next Expose of the window's handle in which
 * the handle is exposed, and then fits the frame geometry. The watcher made by
 * KeepOnScreenWhenFramed deletes itself after its first fit; the one made by KeepOnScreenWhenShown
 * arms again at every Show.
 */
#include "app/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace screenfit {

QRect FitInto(const QRect& frame, const QRect& area) {
  // The size is capped first, so the clamp bounds stay in order: a frame 800 wide at x 1500 in an
  // area from 0 to 1919 gets left = min(1500, 1919 - 800 + 1) = 1120.
  QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
  fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
  fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
  return fitted;
}

QRect PlaceBelow(const QPoint& wanted, const QSize& size, const QRect& area, int top) {
  // The ceiling is held inside the area, so the remaining room never starts below the area's
  // bottom.
  const int ceiling = std::clamp(top, area.top(), area.bottom());
  const QRect room(QPoint(area.left(), ceiling), area.bottomRight());
  return FitInto(QRect(wanted, size), room);
}

namespace {

// A title bar and a thin border, for a window no manager has framed yet.
const QMargins kUsualFrame(4, 30, 4, 4);

QMargins Framed(const QWidget* window) {
  const QWindow* handle = window ? window->windowHandle() : nullptr;
  // Margins come only from a visible window that has a handle; otherwise they are null.
  return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

}  // namespace

QMargins FrameMargins(const QWidget* window) {
  // Null margins are read as not framed yet, so the main window's margins are tried next, then
  // kUsualFrame.
  if (const QMargins own = Framed(window); !own.isNull()) return own;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(top))
      if (const QMargins main = Framed(top); !main.isNull()) return main;
  return kUsualFrame;
}

QRect AvailableArea(const QWidget* window) {
  const QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all the area is empty, and Fit then leaves the window alone.
  return screen ? screen->availableGeometry() : QRect();
}

int WidthForTitle(const QWidget* window) {
  const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  // An icon and a few buttons beside the title, each about a title bar's height.
  return metrics.horizontalAdvance(window->windowTitle()) + 3 * (metrics.height() + 4);
}

namespace {

class FramedWatcher : public QObject {
 public:
  FramedWatcher(QWidget* window, bool everyShow) : QObject(window), m_window(window), m_everyShow(everyShow) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle()) {
      // The handle's filter is installed once, though a Show can arrive many times.
      if (!m_handleWatched) m_window->windowHandle()->installEventFilter(this);
      m_handleWatched = true;
      m_armed = true;
    } else if (m_armed && m_window && watched == m_window->windowHandle() && event->type() == QEvent::Expose &&
               m_window->windowHandle()->isExposed()) {
      // Only the first exposure after a show: later ones come while the user may be moving it.
      m_armed = false;
      Fit();
      if (!m_everyShow) deleteLater();
    }
    return false;
  }

 private:
  void Fit() {
    // The QPointer is null once the window is destroyed.
    if (!m_window || m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QRect area = AvailableArea(m_window);
    const QRect outer = m_window->frameGeometry();
    if (area.isEmpty() || area.contains(outer)) return;
    const QRect fitted = FitInto(outer, area);
    const QMargins frame = FrameMargins(m_window);
    // frameGeometry includes the frame but resize takes the client size, so the margins are taken
    // off; the result is never smaller than the minimum size.
    m_window->resize(fitted.size().shrunkBy(frame).expandedTo(m_window->minimumSize()));
    m_window->move(fitted.topLeft());
  }

  QPointer<QWidget> m_window;
  bool m_everyShow;
  bool m_handleWatched = false;
  bool m_armed = false;
};

}  // namespace

void KeepOnScreenWhenFramed(QWidget* window) {
  // The watcher needs no owner elsewhere: the window is its QObject parent and deletes it.
  if (window) new FramedWatcher(window, false);
}

void KeepOnScreenWhenShown(QWidget* window) {
  if (window) new FramedWatcher(window, true);
}

}  // namespace screenfit

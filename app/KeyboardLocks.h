#pragma once
// The status bar's CAP, NUM and SCRL panes: they show the keyboard's lock states where the
// platform reports them (X11, through its keyboard extension) and stay grey where it does not.
#include <QObject>
#include <optional>

class QLabel;
class QStatusBar;
class QTimer;

// The three lock states of the keyboard.
struct KeyboardLockStates {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

// The lock states as the window system reports them now; none where it reports none (another
// platform, an offscreen run, a server without the keyboard extension).
std::optional<KeyboardLockStates> ReadKeyboardLocks();

// The three panes, kept up to date: after every key the application receives, and on a short
// timer for a lock changed while another program had the keyboard.
class CLockIndicators : public QObject {
  Q_OBJECT

 public:
  // Adds the panes to the status bar, at its right end.
  explicit CLockIndicators(QStatusBar* bar);

  // Reads the states and shows them.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* m_panes[3] = {};
  QTimer* m_timer = nullptr;
};

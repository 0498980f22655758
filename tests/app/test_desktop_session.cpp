// The program as a user starts it: its own process, under a window manager, on the small
// screens of ordinary laptops, maximised and at its least size. Each screen gets an X server and a window manager of
// its own on a free display; the test looks at the windows as the X server holds them and drives the program with real
// mouse and key events. Skipped where Xvfb, openbox or xdotool are missing.
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <optional>

#include "FrameParts.h"
#include "ShellFixture.h"
#include "WholeParts.h"
#include "support/Waiting.h"

using fixtures::ShellTest;

using fixtures::Artefact;

namespace {

constexpr int kDeadlineMs = fixtures::kWindowDeadlineMs;

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(10000);
  }
}

// An X server of the given size with a window manager, on a display of its own.
class DesktopSession {
 public:
  ~DesktopSession() {
    Stop(m_program);
    Stop(m_manager);
    Stop(m_server);
  }

  bool Start(const QSize& screen, QString* why) {
    m_screen = QRect(QPoint(0, 0), screen);
    // The server picks a free display and writes its number on the descriptor given.
    m_server.start(QStandardPaths::findExecutable("Xvfb"),
                   {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                    QString("%1x%2x24").arg(screen.width()).arg(screen.height())});
    QString number;
    if (!QTest::qWaitFor(
            [&] {
              number += QString::fromLatin1(m_server.readAllStandardOutput());
              return number.contains('\n') || m_server.state() == QProcess::NotRunning;
            },
            kDeadlineMs) ||
        number.trimmed().isEmpty()) {
      *why = "Xvfb did not start: " + QString::fromLocal8Bit(m_server.readAllStandardError());
      return false;
    }
    m_display = ":" + number.trimmed();
    m_manager.setProcessEnvironment(Environment());
    // On a busy machine openbox has now and then not marked the screen within the deadline
    // (once in a few full runs, never alone): a second manager gets a second deadline, and the
    // failure says what became of both.
    for (int attempt = 1;; ++attempt) {
      m_manager.start(QStandardPaths::findExecutable("openbox"), {});
      const bool marked = QTest::qWaitFor(
          [&] {
            return m_manager.state() == QProcess::NotRunning ||
                   Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
          },
          kDeadlineMs);
      if (marked && m_manager.state() != QProcess::NotRunning) break;
      const bool ended = m_manager.state() == QProcess::NotRunning;
      Stop(m_manager);
      *why += QString("openbox did not take the screen %1 (%2, exit %3): %4\n")
                  .arg(m_display, ended ? "ended" : "still running")
                  .arg(m_manager.exitCode())
                  .arg(QString::fromLocal8Bit(m_manager.readAllStandardError()));
      if (attempt == 2) return false;
    }
    return true;
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_display);
    environment.remove("QT_SCALE_FACTOR");
    environment.remove("XAUTHORITY");
    return environment;
  }

  // Starts the program with its data and settings in `home`.
  void StartProgram(const QString& home) {
    QProcessEnvironment environment = Environment();
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    m_program.setProcessEnvironment(environment);
    m_program.setWorkingDirectory(home);
    m_program.start(QString(KESTRIN_BINARY_DIR) + "/bin/kestrin", {});
  }

  // Runs an X tool on this display; its output.
  QString Run(const QString& tool, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(QStandardPaths::findExecutable(tool), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  // The visible windows whose title holds `title`.
  QStringList Windows(const QString& title) const {
    return Run("xdotool", {"search", "--onlyvisible", "--name", title}).split('\n', Qt::SkipEmptyParts);
  }

  // A window's client area on the screen.
  std::optional<QRect> Client(const QString& window) const {
    const QString info = Run("xwininfo", {"-id", window});
    const auto value = [&](const char* key) {
      const QRegularExpressionMatch match = QRegularExpression(QString(key) + ":\\s+(-?\\d+)").match(info);
      return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = value("Absolute upper-left X"), y = value("Absolute upper-left Y"), w = value("Width"),
               h = value("Height");
    if (!x || !y || !w || !h) return std::nullopt;
    return QRect(*x, *y, *w, *h);
  }

  // A window with the frame the window manager drew round it; nothing before it is framed.
  std::optional<QRect> Outer(const QString& window) const {
    const QRegularExpressionMatch extents = QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)")
                                                .match(Run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}));
    const std::optional<QRect> client = Client(window);
    if (!extents.hasMatch() || !client) return std::nullopt;
    return client->adjusted(-extents.captured(1).toInt(), -extents.captured(3).toInt(), extents.captured(2).toInt(),
                            extents.captured(4).toInt());
  }

  // Whether one of the program's menus is open anywhere on the screen.
  bool AMenuIsOpen() const {
    for (const QString& window :
         Run("xdotool", {"search", "--onlyvisible", "--classname", "kestrin"}).split('\n', Qt::SkipEmptyParts))
      if (Run("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"}).contains("MENU")) return true;
    return false;
  }

  void Key(const QString& keys) const { Run("xdotool", {"key", keys}); }
  void Click(const QPoint& at, int button = 1, int times = 1) const {
    Run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    Run("xdotool", {"click", "--repeat", QString::number(times), QString::number(button)});
  }
  void Activate(const QString& window) const { Run("xdotool", {"windowactivate", "--sync", window}); }
  void RightClick(const QPoint& at) const { Click(at, 3); }

  QRect Screen() const { return m_screen; }
  bool ProgramRunning() const { return m_program.state() == QProcess::Running; }

 private:
  QProcess m_server, m_manager, m_program;
  QString m_display;
  QRect m_screen;
};

QString Describe(const std::optional<QRect>& r) {
  return r ? QString("%1,%2 %3x%4").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height()) : QString("none");
}

void Screenshot(const DesktopSession& session, const QString& name) {
  if (QStandardPaths::findExecutable("import").size())
    session.Run("import", {"-window", "root", Artefact(name + ".png")});
}

}  // namespace

TEST_F(ShellTest, OnSmallScreensUnderAWindowManagerTheProgramFitsAndKnowsItsPlace) {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  // The same frame in this process shows where the program's bars lie in its window.
  CMainFrame& mirror = StartWithPanels();
  const QString document = WriteDocument("lesson.velmar");

  for (const QSize screen : {QSize(1024, 768), QSize(800, 600)}) {
    const QString name = QString("%1x%2").arg(screen.width()).arg(screen.height());
    SCOPED_TRACE(name.toStdString());
    DesktopSession session;
    QString why;
    ASSERT_TRUE(session.Start(screen, &why)) << why.toStdString();
    const QString home = Path(name);
    ASSERT_TRUE(QDir().mkpath(home));
    session.StartProgram(home);

    // The whole window, frame included, lies on the screen.
    QString window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          window = session.Windows("VelmarKestrin 1.0").value(0);
          return !window.isEmpty() && session.Outer(window);
        },
        kDeadlineMs))
        << "no framed main window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Screen().contains(*session.Outer(window)); }, kDeadlineMs))
        << Describe(session.Outer(window)).toStdString();
    const QRect client = *session.Client(window);
    EXPECT_GE(client.width(), screen.width() * 3 / 4);

    // Where the bars lie in a window of that size.
    mirror.resize(client.size());
    QCoreApplication::processEvents();
    QToolBar* const toolBar = fixtures::MainToolBar(mirror);
    QToolBar* const toolsBar = fixtures::ToolsBar(mirror);
    ASSERT_TRUE(toolBar && toolsBar);
    int barsBottom = 0;
    for (QToolBar* bar : {toolBar, toolsBar}) barsBottom = std::max(barsBottom, bar->geometry().bottom() + 1);
    const std::pair<const char*, QPoint> bars[] = {
        {"menu bar", client.topLeft() + QPoint(client.width() - 10, mirror.menuBar()->geometry().center().y())},
        {"toolbar", client.topLeft() + toolBar->geometry().topLeft() +
                        toolBar->actionGeometry(toolBar->actions().value(0)).center()},
        {"tools toolbar", client.topLeft() + toolsBar->geometry().topLeft() +
                              toolsBar->actionGeometry(toolsBar->actions().value(0)).center()},
    };

    // New shows the step list below the bars and on the screen.
    session.Activate(window);
    session.Key("ctrl+n");
    QString list;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          list = session.Windows(QString::fromUtf8("作業工程")).value(0);
          return !list.isEmpty() && session.Outer(list);
        },
        kDeadlineMs))
        << "no step list after New";
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Screen().contains(*session.Outer(list)); }, kDeadlineMs))
        << Describe(session.Outer(list)).toStdString();
    EXPECT_GE(session.Outer(list)->top(), client.top() + barsBottom)
        << Describe(session.Outer(list)).toStdString() << " bars end at " << client.top() + barsBottom;
    Screenshot(session, "screen-" + name);

    // A right click on a bar opens nothing: New, pressed right after it, still reaches the
    // window (an open menu would take the key) and shows the hidden list again.
    for (const auto& [bar, at] : bars) {
      SCOPED_TRACE(bar);
      session.Activate(list);
      session.Key("Escape");
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return session.Windows(QString::fromUtf8("作業工程")).isEmpty(); }, kDeadlineMs));
      session.Activate(window);
      session.RightClick(at);
      session.Key("ctrl+n");
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return !session.Windows(QString::fromUtf8("作業工程")).isEmpty(); }, kDeadlineMs));
      EXPECT_FALSE(session.AMenuIsOpen());
      if (session.AMenuIsOpen()) session.Key("Escape");
      list = session.Windows(QString::fromUtf8("作業工程")).value(0);
    }

    // Dragged partly below the screen, closed with 工程 and opened again, the list comes back
    // onto the screen, its resize grip within reach.
    {
      const QRect shown = *session.Outer(list);
      const QPoint button = client.topLeft() + toolBar->geometry().topLeft() +
                            toolBar->actionGeometry(mirror.Action(32772)).center();
      session.Run("xdotool", {"windowmove", list, QString::number(shown.x()), QString::number(screen.height() - 60)});
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return session.Outer(list) && session.Outer(list)->bottom() >= screen.height(); }, kDeadlineMs))
          << "the list did not move off the screen: " << Describe(session.Outer(list)).toStdString();
      session.Activate(window);
      session.Click(button);
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return session.Windows(QString::fromUtf8("作業工程")).isEmpty(); }, kDeadlineMs));
      session.Click(button);
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            list = session.Windows(QString::fromUtf8("作業工程")).value(0);
            return !list.isEmpty() && session.Outer(list);
          },
          kDeadlineMs))
          << "no step list after 工程";
      EXPECT_TRUE(QTest::qWaitFor([&] { return session.Screen().contains(*session.Outer(list)); }, kDeadlineMs))
          << Describe(session.Outer(list)).toStdString();
    }

    // Maximised (as a window larger than the screen opens), the display bar, the lists and the
    // status bar are whole...
    EXPECT_TRUE(fixtures::FrameWholeFaults(mirror).isEmpty())
        << Describe(client).toStdString() << ":\n"
        << fixtures::FrameWholeFaults(mirror).join('\n').toStdString();
    // ...and so they are at the least size the window can be given, which lies on the screen.
    session.Activate(window);
    if (session.Run("xprop", {"-id", window, "_NET_WM_STATE"}).contains("MAXIMIZED")) {
      // A double click on the title bar restores it.
      const QRect outer = *session.Outer(window);
      session.Click(QPoint(outer.center().x(), (outer.top() + client.top()) / 2), 1, 2);
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            return !session.Run("xprop", {"-id", window, "_NET_WM_STATE"}).contains("MAXIMIZED");
          },
          kDeadlineMs));
    }
    session.Run("xdotool", {"windowsize", window, "100", "100"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return session.Client(window) && session.Client(window)->size() == mirror.minimumSize(); }, kDeadlineMs))
        << Describe(session.Client(window)).toStdString() << ", least " << mirror.minimumSize().width() << "x"
        << mirror.minimumSize().height();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Screen().contains(*session.Outer(window)); }, kDeadlineMs))
        << Describe(session.Outer(window)).toStdString();
    mirror.resize(session.Client(window)->size());
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixtures::FrameWholeFaults(mirror).isEmpty())
        << Describe(session.Client(window)).toStdString() << ":\n"
        << fixtures::FrameWholeFaults(mirror).join('\n').toStdString();
    Screenshot(session, "least-" + name);

    if (screen.width() == 1024) {
      // The About box, as the window manager frames it.
      session.Activate(window);
      session.Key("alt+h");
      session.Key("a");
      QString about;
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            about = session.Windows(QString::fromUtf8("バージョン情報 Kestrin")).value(0);
            return !about.isEmpty() && session.Outer(about);
          },
          kDeadlineMs));
      if (!about.isEmpty()) {
        EXPECT_TRUE(session.Screen().contains(*session.Outer(about)));
        Screenshot(session, "about-box-" + name);
        session.Key("Escape");
      }

      // The launcher names the window's class and an icon that exists.
      QFile launcher(home + "/data/applications/Ardwyn.Velmar.Kestrin.One.desktop");
      ASSERT_TRUE(launcher.open(QIODevice::ReadOnly));
      const QString entry = QString::fromUtf8(launcher.readAll());
      const QString icon = QRegularExpression("\nIcon=(.+)\n").match(entry).captured(1);
      ASSERT_FALSE(icon.isEmpty());
      int icons = 0;
      for (const QString& size : QDir(home + "/data/icons/hicolor").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const char* suffix : {".png", ".svg"})
          if (QFile::exists(home + "/data/icons/hicolor/" + size + "/apps/" + icon + suffix)) ++icons;
      EXPECT_GE(icons, 2);
      const QString wmClass = QRegularExpression("\"([^\"]*)\", \"([^\"]*)\"")
                                  .match(session.Run("xprop", {"-id", window, "WM_CLASS"}))
                                  .captured(2);
      EXPECT_TRUE(entry.contains("\nStartupWMClass=" + wmClass + "\n")) << wmClass.toStdString();
      for (const char* key : {"\nName[ja]=", "\nComment=", "\nComment[ja]="}) EXPECT_TRUE(entry.contains(key)) << key;

      // The desktop knows a document by its type at once.
      if (QStandardPaths::findExecutable("gio").size()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home + "/data");
        QString info;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
              QProcess gio;
              gio.setProcessEnvironment(environment);
              gio.start(QStandardPaths::findExecutable("gio"), {"info", "-a", "standard::content-type", document});
              gio.waitForFinished(30000);
              info = QString::fromUtf8(gio.readAllStandardOutput());
              return info.contains("standard::content-type: application/x-velmar");
            },
            kDeadlineMs))
            << info.toStdString();
      }
    }
    EXPECT_TRUE(session.ProgramRunning());
  }
}

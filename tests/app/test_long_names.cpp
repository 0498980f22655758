// Long file names as a user meets them: a damaged file's message, the save question and the
// File menu's recent entries keep to the screen and show the name, every character of it in the
// messages (scrolled to where a path of thousands of characters is taller than the screen),
// shortened in the middle in the menu and the status bar, whole in the entry's tip. The suite
// runs these again on an 800 x 600 screen and on a 2x screen of that size, under a window
// manager (tests/CMakeLists.txt).
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QWheelEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QElapsedTimer>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <tuple>

#include "DialogProbe.h"
#include "DrawnText.h"
#include "FrameParts.h"
#include "ShellFixture.h"
#include "app/PathText.h"
#include "support/MemoryLimit.h"
#include "support/Waiting.h"

using fixtures::Artefact;
using fixtures::ShellTest;


namespace {

// Runs `inspect` on the next message box once it is on the screen; `inspect` ends the box.
void WhenMessageBox(std::function<void(QWidget*)> inspect) {
  fixtures::WhenShown([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                      std::move(inspect));
}

// A name of `length` characters without a space or another break point, ending in `.ext`.
QString LongName(int length, const QString& ext) {
  QString name;
  while (name.size() < length) name += QStringLiteral("StepListLongMessageName");
  name.truncate(length - ext.size() - 1);
  return name + QLatin1Char('.') + ext;
}

// The tip shown now, if any.
QLabel* ShownTip() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("qtooltip_label") && window->isVisible())
      return static_cast<QLabel*>(window);
  return nullptr;
}

// What a reader sees of a text: its characters, without the spaces and the line breaks.
QString Readable(QString text) {
  for (const QChar invisible : {QChar(0x200B), QChar(' '), QChar('\n'), QChar(QChar::LineSeparator)})
    text.remove(invisible);
  return text;
}

// The screen a window is on, for the pictures' names: "800x600@2x".
QString ScreenName(const QWidget* window) {
  const QScreen* screen = window->screen();
  return QString("%1x%2@%3x")
      .arg(screen->geometry().width())
      .arg(screen->geometry().height())
      .arg(screen->devicePixelRatio());
}

// Whether `run` of the text of a message box can be brought into its view: inside the label
// and the label inside the box, or, where the text scrolls in a pane, inside the pane once the
// pane is scrolled to it.
bool InReach(QWidget* box, QLabel* label, const QRectF& run) {
  QWidget* shownIn = label;
  QWidget* parent = label->parentWidget();
  if (auto* pane = qobject_cast<QScrollArea*>(parent ? parent->parentWidget() : nullptr)) {
    pane->verticalScrollBar()->setValue(static_cast<int>(run.top()));
    shownIn = pane->viewport();
  }
  const QRectF at(label->mapTo(shownIn, run.topLeft()), run.size());
  const QRect shown(shownIn->mapTo(box, QPoint(0, 0)), shownIn->size());
  return QRectF(shownIn->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(at) && box->rect().contains(shown);
}

// What a user cannot read or reach of a message box: the box or a button off its screen's free
// area, a line of its text out of the box's view however it is scrolled, and the characters of
// `whole` that it does not draw.
QStringList MessageBoxFaults(QWidget* window, const QString& whole) {
  QStringList faults;
  const QRect area = window->screen()->availableGeometry();
  const auto describe = [](const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  if (!area.contains(window->frameGeometry()))
    faults << QString("the box %1 passes the screen's free area %2")
                  .arg(describe(window->frameGeometry()), describe(area));
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
    if (!window->rect().contains(at) || !area.contains(at.translated(window->geometry().topLeft())))
      faults << QString("the button \"%1\" at %2 is off the box or the screen").arg(button->text(), describe(at));
  }
  auto* label = window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return faults << "no text";
  QString drawn;
  for (const fixtures::DrawnRun& run : fixtures::DrawnTexts(label)) {
    drawn += run.text;
    if (!InReach(window, label, run.box))
      faults << QString("\"%1\" drawn at %2..%3 x %4..%5 cannot be brought into view")
                    .arg(run.text)
                    .arg(run.box.left())
                    .arg(run.box.right())
                    .arg(run.box.top())
                    .arg(run.box.bottom());
  }
  if (auto* pane = window->findChild<QScrollArea*>()) pane->verticalScrollBar()->setValue(0);
  if (Readable(drawn) != Readable(static_cast<QMessageBox*>(window)->text()))
    faults << "drawn \"" + drawn + "\" of \"" + static_cast<QMessageBox*>(window)->text() + "\"";
  if (!Readable(drawn).contains(Readable(whole))) faults << "\"" + whole + "\" is not drawn whole";
  return faults;
}

// A folder path of `length` characters under `root`, of folders of 120 characters at most (a
// folder's name holds 255 bytes at most, a path 4,096).
QString DeepFolder(const QString& root, int length) {
  QString folder = root;
  for (int i = 0; folder.size() < length; ++i) {
    const int room = std::clamp(length - static_cast<int>(folder.size()) - 1, 1, 120);
    QString name = QString("folder%1-").arg(i, 2, 10, QChar('0'));
    while (name.size() < room) name += QChar(static_cast<char16_t>(u'a' + name.size() % 26));
    folder += '/' + name.left(room);
  }
  return folder;
}

}  // namespace

TEST_F(ShellTest, LongFileNamesShowWholeInMessagesAndTheSaveQuestion) {
  SKIP_WITHOUT_TEST_DATA();
  // The program's own message boxes, not the test's recorder.
  FrameOptions options = Options();
  options.prompts.message = nullptr;
  options.prompts.askToSave = nullptr;
  m_frame = ProcessShellCommand(ParseCommandLine({}), options);
  ASSERT_TRUE(m_frame);
  CMainFrame& frame = *m_frame;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));

  // Damaged files (pictures that are no models), under long names of the kinds a user opens.
  struct Case {
    const char* damaged;
    int length;
    const char* ext;
  };
  const Case cases[] = {{"pil_broken.png", 120, "mqo"},
                        {"bmpsuite_b_badrle.bmp", 120, "fbx"},
                        {"pil_truncated_jpeg.jpg", 244, "mqo"},
                        {"bmpsuite_b_badwidth.bmp", 244, "velmar"}};
  for (const Case& c : cases) {
    const QString source = fixtures::TestDataPath(std::string("bad/") + c.damaged);
    const QString path = Path(LongName(c.length, c.ext));
    ASSERT_TRUE(QFile::copy(source, path)) << path.toStdString();
    SCOPED_TRACE(QString("%1 characters, .%2").arg(c.length).arg(c.ext).toStdString());
    QStringList faults;
    bool shown = false;
    WhenMessageBox([&](QWidget* box) {
      shown = true;
      faults = MessageBoxFaults(box, path);
      EXPECT_TRUE(box->grab().save(Artefact(QString("message-%1-%2-%3.png").arg(c.length).arg(c.ext, ScreenName(box)))));
      static_cast<QDialog*>(box)->accept();
    });
    EXPECT_FALSE(frame.Document().OpenDocumentFile(path));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }

  // The save question names a modified document by its file name; a Japanese name breaks
  // between its characters as it always did.
  QString japanese;
  while (japanese.size() < 80) japanese += QString::fromUtf8("長い日本語のファイル名");
  japanese += ".velmar";
  for (const QString& name : {LongName(120, "velmar"), LongName(244, "velmar"), japanese}) {
    const qsizetype length = name.size();
    frame.Document().SetPathName(Path(name), false);
    frame.Document().SetModifiedFlag();
    QStringList faults;
    bool shown = false;
    WhenMessageBox([&](QWidget* box) {
      shown = true;
      faults = MessageBoxFaults(box, name);
      EXPECT_TRUE(box->grab().save(Artefact(QString("save-question-%1-%2.png").arg(length).arg(ScreenName(box)))));
      static_cast<QDialog*>(box)->reject();
    });
    EXPECT_FALSE(frame.Document().SaveModified());  // cancelled
    EXPECT_TRUE(shown) << length;
    EXPECT_TRUE(faults.isEmpty()) << length << ":\n" << faults.join('\n').toStdString();
  }
  frame.Document().SetModifiedFlag(false);
}

TEST_F(ShellTest, LongFileNamesUnderDeepFoldersKeepTheMessageBoxAndItsButtonOnTheScreen) {
  // A damaged document deep in folders, named on the command line: the program says why it
  // cannot open it, in a box that keeps its frame and its button on the screen and lets every
  // character of the path be read.
  const QString source = fixtures::TestDataDir() + "/bad/bmpsuite_b_badwidth.bmp";
  if (!QFile::exists(source)) GTEST_SKIP() << "no test data";
  for (const int length : {2100, 3900}) {
    SCOPED_TRACE(QString("a folder path of %1 characters").arg(length).toStdString());
    const QString folder = DeepFolder(m_temp.path(), length);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/damaged.velmar";
    ASSERT_TRUE(QFile::copy(source, path));
    FrameOptions options = Options();
    options.prompts.message = nullptr;
    QStringList faults;
    bool shown = false;
    WhenMessageBox([&](QWidget* box) {
      shown = true;
      faults = MessageBoxFaults(box, path);
      const QString name = QString("message-deep-folder-%1-%2").arg(length).arg(ScreenName(box));
      EXPECT_TRUE(box->grab().save(Artefact(name + ".png")));
      if (auto* pane = box->findChild<QScrollArea*>()) {
        // And scrolled to its end, where the reason is.
        pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
        EXPECT_TRUE(box->grab().save(Artefact(name + "-end.png")));
      }
      static_cast<QDialog*>(box)->accept();
    });
    // A first document that cannot be read ends the program once the user has been told.
    m_frame = ProcessShellCommand(ParseCommandLine({path}), options);
    EXPECT_FALSE(m_frame);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }
}

TEST_F(ShellTest, LongFileNamesInTheRecentListKeepTheFileMenuAndItsShortcutsOnTheScreen) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  // A long name, and a short name (with a '&') in a long folder.
  const QString longName = Path(LongName(120, "velmar"));
  const QString folder = Path(LongName(100, "d"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString shortName = folder + "/lesson&1.velmar";
  // And a path of nearly the most the system allows, deep in folders.
  const QString deepPath = DeepFolder(m_temp.path(), 3860) + "/deep-lesson.velmar";
  RecentFiles().Add(deepPath);
  RecentFiles().Add(longName);
  RecentFiles().Add(shortName);

  QMenu* file = frame.menuBar()->actions().value(0)->menu();
  ASSERT_TRUE(file);
  QMenuBar* bar = frame.menuBar();
  file->popup(bar->mapToGlobal(bar->actionGeometry(bar->actions().value(0)).bottomLeft()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file, fixtures::kWindowDeadlineMs));
  const QRect area = file->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(file->frameGeometry()))
      << file->frameGeometry().width() << " pixels wide on a screen of " << area.width();
  // Narrow enough for an 800-pixel screen, whatever the screen of this run.
  EXPECT_LE(file->frameGeometry().width(), 800 * 3 / 4);

  std::vector<QAction*> recent;
  for (QAction* action : file->actions())
    if (action->objectName() == QLatin1String("recentFile")) recent.push_back(action);
  ASSERT_EQ(recent.size(), 3u);
  EXPECT_TRUE(recent[0]->text().startsWith("&1 ")) << recent[0]->text().toStdString();
  EXPECT_TRUE(recent[1]->text().startsWith("&2 ")) << recent[1]->text().toStdString();
  // The folder gives way and the name stays; a name too long for the menu keeps its start and end.
  EXPECT_TRUE(recent[0]->text().endsWith("/lesson&&1.velmar")) << recent[0]->text().toStdString();
  EXPECT_TRUE(recent[0]->text().contains(QChar(0x2026))) << recent[0]->text().toStdString();
  EXPECT_TRUE(recent[1]->text().endsWith(longName.right(16))) << recent[1]->text().toStdString();
  EXPECT_TRUE(recent[1]->text().contains(QString(QChar(0x2026)) + "/StepListLong")) << recent[1]->text().toStdString();
  // The whole path as the tip; in the status bar as much of it as the bar has room for before
  // its key-state panes, shortened in the middle where it must, the file name kept.
  const std::pair<QAction*, QString> entries[] = {{recent[0], shortName}, {recent[1], longName}, {recent[2], deepPath}};
  int panes = frame.statusBar()->width();
  for (QLabel* pane : frame.statusBar()->findChildren<QLabel*>())
    if (pane->isVisible() && pane->text() == "CAP") panes = pane->x();
  for (const auto& [action, whole] : entries) {
    SCOPED_TRACE(whole.size());
    EXPECT_EQ(action->toolTip(), whole);
    file->setActiveAction(action);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.statusBar()->currentMessage().isEmpty(); },
                                fixtures::kWindowDeadlineMs));
    const QString message = frame.statusBar()->currentMessage();
    QString drawn;
    for (const fixtures::DrawnRun& run : fixtures::DrawnTexts(frame.statusBar())) {
      if (!message.contains(run.text)) continue;
      drawn += run.text;
      EXPECT_LE(run.box.right(), panes) << "\"" << run.text.toStdString() << "\" runs under the key-state panes";
    }
    EXPECT_EQ(drawn, message);
    if (message != whole) {
      EXPECT_TRUE(message.contains(QChar(0x2026))) << message.toStdString();
      EXPECT_TRUE(message.endsWith(whole.right(12))) << message.toStdString();
    }
  }
  EXPECT_EQ(frame.statusBar()->currentMessage(), recent[2]->statusTip());
  EXPECT_TRUE(frame.grab().save(Artefact(QString("status-bar-recent-%1.png").arg(ScreenName(&frame)))));

  // Every entry's text, and the shortcut column whole, inside the menu on the screen.
  QStringList faults;
  QString drawn, plain;
  const std::vector<fixtures::DrawnRun> runs = fixtures::DrawnTexts(file);
  for (const fixtures::DrawnRun& run : runs) {
    drawn += run.text + "|";
    plain += run.text;
    const QRect onScreen(file->mapToGlobal(run.box.toAlignedRect().topLeft()), run.box.toAlignedRect().size());
    if (!QRectF(file->rect()).contains(run.box) || !area.contains(onScreen))
      faults << QString("\"%1\" drawn at %2..%3 in a menu %4 pixels wide")
                    .arg(run.text)
                    .arg(run.box.left())
                    .arg(run.box.right())
                    .arg(file->width());
  }
  for (const char* shortcut : {"Ctrl+N", "Ctrl+O", "Ctrl+S"})
    EXPECT_TRUE(drawn.contains(QString("|") + shortcut + "|")) << shortcut << " in " << drawn.toStdString();
  EXPECT_TRUE(plain.contains("/lesson&1.velmar")) << drawn.toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  EXPECT_TRUE(file->grab().save(Artefact(QString("file-menu-recent-%1.png").arg(ScreenName(file)))));

  // The tip of a long entry stands beside the menu, never over it (a tip under the pointer takes
  // it from the entry), and shows the whole path; where the path cannot fit there, its start and
  // its end with the file name, and the wheel over the entry scrolls it through the rest.
  for (const auto& [action, path, picture] : {std::tuple(recent[1], longName, "file-menu-tip"),
                                              std::tuple(recent[2], deepPath, "file-menu-tip-deep")}) {
    const QString whole = Readable(path);
    SCOPED_TRACE(whole.size());
    QToolTip::hideText();
    file->setActiveAction(action);
    const QRect entry = file->actionGeometry(action);
    QHelpEvent hover(QEvent::ToolTip, entry.center(), file->mapToGlobal(entry.center()));
    QCoreApplication::sendEvent(file, &hover);
    QLabel* tip = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          tip = ShownTip();
          return tip != nullptr;
        },
        fixtures::kWindowDeadlineMs));
    if (!tip) continue;
    // What the tip shows now, where it stands and what it draws outside itself.
    auto read = [&](QStringList& faults) {
      const QRect at = tip->frameGeometry();
      if (!area.contains(at) || at.intersects(file->frameGeometry()))
        faults << QString("the tip %1,%2 %3x%4 leaves the screen or covers the menu %5,%6 %7x%8")
                      .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                      .arg(file->frameGeometry().x()).arg(file->frameGeometry().y())
                      .arg(file->frameGeometry().width()).arg(file->frameGeometry().height());
      QString drawn;
      for (const fixtures::DrawnRun& run : fixtures::DrawnTexts(tip)) {
        drawn += run.text;
        if (!QRectF(tip->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(run.box)) faults << "drawn outside: " + run.text;
      }
      return Readable(drawn);
    };
    QStringList faults;
    const QString shown = read(faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_TRUE(tip->grab().save(Artefact(QString("%1-%2.png").arg(picture, ScreenName(tip)))));
    if (shown == whole) continue;
    const QString more(QChar(0x2026)), name = QFileInfo(path).fileName();
    EXPECT_TRUE(shown.contains(more)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(whole.left(24))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(Readable(name))) << shown.toStdString();
    // Notch by notch to the path's end: every character shown on the way, in its place.
    std::vector<bool> seen(static_cast<size_t>(whole.size()), false);
    bool end = false;
    for (int notch = 0; notch < 2000 && !end; ++notch) {
      QWheelEvent wheel(QPointF(entry.center()), QPointF(file->mapToGlobal(entry.center())), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(file, &wheel);
      // (Qt closes a tip at a wheel event; the entry's tip is shown anew.)
      tip = ShownTip();
      ASSERT_TRUE(tip);
      QStringList lines = tip->text().split('\n');
      end = lines.last() != more;
      lines.removeAll(more);
      const QString part = Readable(lines.join(QString()));
      const qsizetype from = whole.indexOf(part);
      ASSERT_GE(from, 0) << "not a part of the path: " << part.toStdString();
      std::fill(seen.begin() + from, seen.begin() + from + part.size(), true);
      read(faults);
      if (notch == 2) {
        EXPECT_TRUE(tip->grab().save(Artefact(QString("%1-scrolled-%2.png").arg(picture, ScreenName(tip)))));
      }
    }
    EXPECT_TRUE(end);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; })) << "parts of the path never shown";
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(file->activeAction(), action);
  }
  file->close();
}

TEST_F(ShellTest, LongFileNamesInTheRecentListKeepTheEntryHighlightedWhileItsTipShows) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  const QString path = DeepFolder(m_temp.path(), 3890) + "/deep-lesson.velmar";
  RecentFiles().Add(path);
  QMenu* file = frame.menuBar()->actions().value(0)->menu();
  ASSERT_TRUE(file);
  QMenuBar* bar = frame.menuBar();
  file->popup(bar->mapToGlobal(bar->actionGeometry(bar->actions().value(0)).bottomLeft()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file, fixtures::kWindowDeadlineMs));
  QAction* entry = nullptr;
  for (QAction* action : file->actions())
    if (action->objectName() == QLatin1String("recentFile")) entry = action;
  ASSERT_TRUE(entry);
  // The pointer put on the entry as a user puts it there: the menu highlights it, and Qt asks for
  // its tip once the pointer rests.
  QCursor::setPos(file->mapToGlobal(file->actionGeometry(entry).center()));
  auto shown = [&] { return file->activeAction() == entry && ShownTip() != nullptr; };
  ASSERT_TRUE(QTest::qWaitFor(shown, fixtures::kWindowDeadlineMs));
  QLabel* tip = ShownTip();
  EXPECT_FALSE(tip->frameGeometry().intersects(file->frameGeometry()))
      << tip->frameGeometry().x() << "," << tip->frameGeometry().y() << " " << tip->frameGeometry().width() << "x"
      << tip->frameGeometry().height();
  // Three seconds to read it: the entry keeps its highlight and its tip all the while.
  EXPECT_FALSE(QTest::qWaitFor([&] { return !shown(); }, 3000))
      << (file->activeAction() == entry ? "the tip went away" : "the entry lost its highlight");
  EXPECT_TRUE(file->screen()->grabWindow(0).save(Artefact(QString("file-menu-tip-hover-%1.png").arg(ScreenName(file)))));
  file->close();
}

namespace {

// Counts the tips a widget is asked for (Qt asks once the pointer rests on it).
class TipRequests : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ToolTip) ++count;
    return false;
  }
};

// The recent-file entries of the File menu, newest first.
std::vector<QAction*> RecentEntries(QMenu* file) {
  std::vector<QAction*> recent;
  for (QAction* action : file->actions())
    if (action->objectName() == QLatin1String("recentFile")) recent.push_back(action);
  return recent;
}

// Whether the tip shown now is the one of the path that ends in `name`.
bool TipOf(const QString& name) {
  const QLabel* tip = ShownTip();
  return tip && Readable(tip->text()).endsWith(Readable(name));
}

}  // namespace

TEST_F(ShellTest, LongFileNamesInTheRecentListShowTheTipOfTheHighlightedEntryOnly) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  // The menu bar's Alt keys work in the active window (on a display without a window manager
  // too, where nothing gives the window the focus).
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &frame; }, fixtures::kWindowDeadlineMs));
  // Two lessons deep in folders, 3,900 characters each.
  const QString firstName = "model_3900_end.velmar", secondName = "lesson_3900_two.velmar";
  const QString first = DeepFolder(m_temp.filePath("a"), 3899 - static_cast<int>(firstName.size())) + '/' + firstName;
  const QString second = DeepFolder(m_temp.filePath("b"), 3899 - static_cast<int>(secondName.size())) + '/' + secondName;
  ASSERT_EQ(first.size(), 3900);
  ASSERT_EQ(second.size(), 3900);
  RecentFiles().Add(second);
  RecentFiles().Add(first);
  QMenu* file = frame.menuBar()->actions().value(0)->menu();
  ASSERT_TRUE(file);
  const auto openWithKeys = [&] {
    QTest::keyClick(&frame, Qt::Key_F, Qt::AltModifier);
    return QTest::qWaitForWindowExposed(file, fixtures::kWindowDeadlineMs);
  };
  // Where the first lesson's entry appears: the menu opened once and closed again.
  ASSERT_TRUE(openWithKeys());
  std::vector<QAction*> recent = RecentEntries(file);
  ASSERT_EQ(recent.size(), 2u);
  const QPoint over = file->mapToGlobal(file->actionGeometry(recent[0]).center());
  QTest::keyClick(file, Qt::Key_Escape);
  QTest::keyClick(frame.menuBar(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !file->isVisible(); }, fixtures::kWindowDeadlineMs));

  // The pointer rests where that entry will appear; Alt+F opens the menu with 新規作成
  // highlighted, and the pointer moves a few pixels, too few for the menu to take it from there.
  QCursor::setPos(over);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == over; }, fixtures::kWindowDeadlineMs));
  ASSERT_TRUE(openWithKeys());
  recent = RecentEntries(file);
  ASSERT_EQ(recent.size(), 2u);
  QAction* newFile = file->actions().value(0);
  ASSERT_EQ(file->activeAction(), newFile);
  TipRequests requests;
  file->installEventFilter(&requests);
  QCursor::setPos(over + QPoint(3, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return requests.count > 0; }, fixtures::kWindowDeadlineMs));
  // No tip for an entry that is not highlighted; the status bar and the highlight stay with 新規作成.
  EXPECT_EQ(ShownTip(), nullptr) << "the tip of " << (TipOf(firstName) ? "the entry under the pointer" : "something");
  EXPECT_EQ(file->activeAction(), newFile);
  EXPECT_EQ(frame.statusBar()->currentMessage(), newFile->statusTip());

  // The arrow keys onto a lesson show its tip, whatever the pointer rests on, and the status bar
  // speaks of the same lesson.
  const auto keyTo = [&](QAction* target, Qt::Key key) {
    for (int i = 0; i < 12 && file->activeAction() != target; ++i) QTest::keyClick(file, key);
    return file->activeAction() == target;
  };
  for (const auto& step : {std::pair(recent[0], firstName), std::pair(recent[1], secondName)}) {
    QAction* entry = step.first;
    const QString& name = step.second;
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(keyTo(entry, Qt::Key_Down));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TipOf(name); }, fixtures::kWindowDeadlineMs))
        << (ShownTip() ? "the tip shows " + ShownTip()->text().right(40).toStdString() : "no tip");
    EXPECT_EQ(frame.statusBar()->currentMessage(), entry->statusTip());
    // One tip, on the screen.
    int tips = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      tips += window->objectName() == QLatin1String("qtooltip_label") && window->isVisible();
    EXPECT_EQ(tips, 1);
    if (QLabel* tip = ShownTip()) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(tip, fixtures::kWindowDeadlineMs));
    }
  }
  // And it stays while the pointer rests (Qt closes a tip that the pointer leaves for it).
  EXPECT_FALSE(QTest::qWaitFor([&] { return !TipOf(secondName); }, 1000)) << "the tip went away";
  EXPECT_TRUE(file->screen()->grabWindow(0).save(Artefact(QString("file-menu-tip-keys-%1.png").arg(ScreenName(file)))));

  // A notch of the wheel scrolls the highlighted entry's tip (where it shows only a part of the
  // path); the tip stays.
  const QString before = ShownTip() ? ShownTip()->text() : QString();
  const bool part = before.split('\n').contains(QString(QChar(0x2026)));
  const QPoint at = file->mapFromGlobal(QCursor::pos());
  QWheelEvent wheel(QPointF(at), QPointF(QCursor::pos()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(file, &wheel);
  QCoreApplication::processEvents();
  QLabel* tip = ShownTip();
  EXPECT_TRUE(tip) << "the wheel took the tip away";
  if (tip) {
    EXPECT_EQ(tip->text() != before, part) << (part ? "the tip did not scroll" : "the whole path moved");
    QStringList lines = tip->text().split('\n');
    lines.removeAll(QString(QChar(0x2026)));
    EXPECT_TRUE(Readable(second).contains(Readable(lines.join(QString())))) << tip->text().toStdString();
    EXPECT_TRUE(tip->grab().save(Artefact(QString("file-menu-tip-keys-scrolled-%1.png").arg(ScreenName(tip)))));
  }

  // Back up to the first lesson: its tip; on up to 名前を付けて保存: no tip.
  ASSERT_TRUE(keyTo(recent[0], Qt::Key_Up));
  EXPECT_TRUE(QTest::qWaitFor([&] { return TipOf(firstName); }, fixtures::kWindowDeadlineMs));
  QTest::keyClick(file, Qt::Key_Up);
  ASSERT_NE(file->activeAction(), recent[0]);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ShownTip() == nullptr; }, fixtures::kWindowDeadlineMs))
      << "the tip stays on " << file->activeAction()->text().toStdString();
  EXPECT_EQ(frame.statusBar()->currentMessage(), file->activeAction()->statusTip());
  // The tip goes with the menu.
  ASSERT_TRUE(keyTo(recent[0], Qt::Key_Down));
  EXPECT_TRUE(QTest::qWaitFor([&] { return TipOf(firstName); }, fixtures::kWindowDeadlineMs));
  file->removeEventFilter(&requests);
  QTest::keyClick(file, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !file->isVisible() && ShownTip() == nullptr; }, fixtures::kWindowDeadlineMs));
  file->close();
}

TEST_F(ShellTest, LongFileNamesInTheRecentListBreakTheirTipAtTheRoomBesideTheMenu) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  QString longRun = m_temp.filePath("run-");
  while (longRun.size() < 400) longRun += QStringLiteral("abcdefghij");
  QString longName;
  while (longName.size() < 300) longName += QStringLiteral("model");
  struct Case {
    QString path;
    const char* picture;
  };
  const Case cases[] = {
      {DeepFolder(m_temp.filePath("a"), 3878) + "/model_3900_end.velmar", "file-menu-tip-3900"},
      {DeepFolder(m_temp.filePath("a"), 400) + "/model_400_end.velmar", "file-menu-tip-400"},
      // A folder that is one run without a place to break, and a name longer than the room.
      {longRun + "/model_in_a_long_folder.velmar", "file-menu-tip-run"},
      {m_temp.filePath(longName + ".velmar"), "file-menu-tip-long-name"},
      // Beside a menu made wide by the long ones.
      {"/home/kestrin/lessons/a.velmar", "file-menu-tip-30"},
  };
  QMenu* file = frame.menuBar()->actions().value(0)->menu();
  ASSERT_TRUE(file);
  QMenuBar* bar = frame.menuBar();
  for (const Case& c : cases) {
    const QString name = QFileInfo(c.path).fileName();
    SCOPED_TRACE(QString("%1 characters, %2").arg(c.path.size()).arg(name).toStdString());
    RecentFiles().Add(c.path);
    file->popup(bar->mapToGlobal(bar->actionGeometry(bar->actions().value(0)).bottomLeft()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file, fixtures::kWindowDeadlineMs));
    QAction* entry = RecentEntries(file).front();
    QToolTip::hideText();
    file->setActiveAction(entry);
    const QRect at = file->actionGeometry(entry);
    QHelpEvent hover(QEvent::ToolTip, at.center(), file->mapToGlobal(at.center()));
    QCoreApplication::sendEvent(file, &hover);
    ASSERT_TRUE(QTest::qWaitFor([] { return ShownTip() != nullptr; }, fixtures::kWindowDeadlineMs));
    QLabel* tip = ShownTip();
    EXPECT_TRUE(tip->grab().save(Artefact(QString("%1-%2.png").arg(c.picture, ScreenName(tip)))));
    // The room on the tip's side of the menu, across.
    const QRect area = file->screen()->availableGeometry(), menu = file->frameGeometry(), shown = tip->frameGeometry();
    const int room = shown.left() > menu.right()  ? area.right() - menu.right()
                     : shown.right() < menu.left() ? menu.left() - area.left()
                                                   : area.width();
    const QFontMetricsF metrics(tip->font());
    // What the tip draws besides its text: its frame and margins.
    const qreal border = shown.width() - metrics.horizontalAdvance(tip->text().split('\n').first());
    const qreal across = room - border - 8;
    const QStringList lines = tip->text().split('\n');
    qreal widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    if (metrics.horizontalAdvance(c.path) <= across) {
      EXPECT_EQ(lines.size(), 1) << tip->text().toStdString();
    } else {
      // Lines as wide as the room, less what the next break would have taken.
      EXPECT_GE(widest, across * 0.85) << widest << " of " << across << " pixels:\n" << tip->text().toStdString();
      EXPECT_LE(widest, room) << tip->text().toStdString();
    }
    // The file name whole on its line where it fits one.
    if (metrics.horizontalAdvance(name) <= across) {
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(name); }))
          << tip->text().toStdString();
    }
    file->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !file->isVisible(); }, fixtures::kWindowDeadlineMs));
  }
}

// The tip's lines of a path of 100,000 characters without a place to break (an entry of the
// settings file that no file system holds) are laid out about as fast as those of a path of
// ordinary folders of that length, every character in its place and the lines filled: it took
// twelve seconds, the menu frozen, where the folders took half a second.
TEST(RecentFileTip, APathWithoutBreaksIsLaidOutAsFastAsOneOfFolders) {
  QString run = "/";
  while (run.size() < 100000) run += QStringLiteral("abcdefghij");
  run += "/lesson.velmar";
  const QString folders = DeepFolder("/home", static_cast<int>(run.size()) - 14) + "/lesson.velmar";
  ASSERT_EQ(folders.size(), run.size());
  const QFont font = QToolTip::font();
  const QSize room(300, 580);
  const auto fastest = [&](const QString& path, QStringList& lines) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 2; ++round) {
      QElapsedTimer timer;
      timer.start();
      lines = pathtext::WrappedLines(path, font, room);
      best = std::min(best, timer.nsecsElapsed());
    }
    return static_cast<double>(best) / 1e6;
  };
  QStringList ordinaryLines, runLines;
  const double ordinary = fastest(folders, ordinaryLines), broken = fastest(run, runLines);
  EXPECT_LT(broken, ordinary * (fixtures::kUnderAddressSanitizer ? 8 : 4))
      << broken << " ms for the run, " << ordinary << " ms for the folders";
  EXPECT_EQ(runLines.join(QString()), run);
  EXPECT_EQ(ordinaryLines.join(QString()), folders);
  EXPECT_TRUE(runLines.last().endsWith("/lesson.velmar")) << runLines.mid(runLines.size() - 2).join('|').toStdString();
  const QFontMetricsF metrics(font);
  for (qsizetype i = 1; i + 2 < runLines.size(); ++i)
    ASSERT_GE(metrics.horizontalAdvance(runLines[i]), room.width() - metrics.maxWidth()) << i << ": " << runLines[i].toStdString();
}

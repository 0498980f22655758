// Long file names as a user meets them: a damaged file's message, the save question and the
// File menu's recent entries keep to the screen and show the name, every character of it in the
// messages, shortened in the middle in the menu. The suite runs these again on an 800 x 600
// screen and on a 2x screen of that size (tests/CMakeLists.txt).
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <functional>

#include "DialogProbe.h"
#include "DrawnText.h"
#include "FrameParts.h"
#include "ShellFixture.h"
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

// What a user cannot read of a message box: the box off its screen's free area, its text
// outside the box or cut, and the characters of `whole` that it does not draw.
QStringList MessageBoxFaults(QWidget* window, const QString& whole) {
  QStringList faults;
  const QRect area = window->screen()->availableGeometry();
  if (!area.contains(window->frameGeometry()))
    faults << QString("the box %1,%2 %3x%4 passes the screen's free area %5x%6")
                  .arg(window->frameGeometry().x())
                  .arg(window->frameGeometry().y())
                  .arg(window->frameGeometry().width())
                  .arg(window->frameGeometry().height())
                  .arg(area.width())
                  .arg(area.height());
  auto* label = window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return faults << "no text";
  if (!window->rect().contains(label->geometry())) faults << "the text passes the box";
  QString drawn;
  for (const fixtures::DrawnRun& run : fixtures::DrawnTexts(label)) {
    drawn += run.text;
    if (!QRectF(label->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(run.box))
      faults << QString("\"%1\" drawn at %2..%3 in a text %4 pixels wide")
                    .arg(run.text)
                    .arg(run.box.left())
                    .arg(run.box.right())
                    .arg(label->width());
  }
  if (Readable(drawn) != Readable(static_cast<QMessageBox*>(window)->text()))
    faults << "drawn \"" + drawn + "\" of \"" + static_cast<QMessageBox*>(window)->text() + "\"";
  if (!Readable(drawn).contains(Readable(whole))) faults << "\"" + whole + "\" is not drawn whole";
  return faults;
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

TEST_F(ShellTest, LongFileNamesInTheRecentListKeepTheFileMenuAndItsShortcutsOnTheScreen) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  // A long name, and a short name (with a '&') in a long folder.
  const QString longName = Path(LongName(120, "velmar"));
  const QString folder = Path(LongName(100, "d"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString shortName = folder + "/lesson&1.velmar";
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
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_TRUE(recent[0]->text().startsWith("&1 ")) << recent[0]->text().toStdString();
  EXPECT_TRUE(recent[1]->text().startsWith("&2 ")) << recent[1]->text().toStdString();
  // The folder gives way and the name stays; a name too long for the menu keeps its start and end.
  EXPECT_TRUE(recent[0]->text().endsWith("/lesson&&1.velmar")) << recent[0]->text().toStdString();
  EXPECT_TRUE(recent[0]->text().contains(QChar(0x2026))) << recent[0]->text().toStdString();
  EXPECT_TRUE(recent[1]->text().endsWith(longName.right(16))) << recent[1]->text().toStdString();
  EXPECT_TRUE(recent[1]->text().contains(QString(QChar(0x2026)) + "/StepListLong")) << recent[1]->text().toStdString();
  // The whole path in the status bar and as the tip.
  EXPECT_EQ(recent[0]->statusTip(), shortName);
  EXPECT_EQ(recent[0]->toolTip(), shortName);
  EXPECT_EQ(recent[1]->statusTip(), longName);
  file->setActiveAction(recent[1]);
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame.statusBar()->currentMessage() == longName; },
                              fixtures::kWindowDeadlineMs))
      << frame.statusBar()->currentMessage().toStdString();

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

  // The tip over the long entry shows its whole path on the screen.
  const QRect entry = file->actionGeometry(recent[1]);
  QHelpEvent hover(QEvent::ToolTip, entry.center(), file->mapToGlobal(entry.center()));
  QCoreApplication::sendEvent(file, &hover);
  QWidget* tip = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->objectName() == QLatin1String("qtooltip_label") && window->isVisible()) tip = window;
        return tip != nullptr;
      },
      fixtures::kWindowDeadlineMs));
  if (tip) {
    EXPECT_TRUE(area.contains(tip->frameGeometry())) << tip->frameGeometry().width() << " pixels wide";
    QString tipText;
    for (const fixtures::DrawnRun& run : fixtures::DrawnTexts(tip)) {
      tipText += run.text;
      EXPECT_TRUE(QRectF(tip->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(run.box)) << run.text.toStdString();
    }
    EXPECT_EQ(Readable(tipText), Readable(longName));
    EXPECT_TRUE(tip->grab().save(Artefact(QString("file-menu-tip-%1.png").arg(ScreenName(tip)))));
  }
  file->close();
}

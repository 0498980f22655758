// The frame as a user first meets it: every caption of its bars and dialogs shows whole (the
// suite runs again at 2x), windows stay on their screen, the step list opens at its template's
// place below the bars and shows every character of its lines, the smallest window keeps its
// bars and lists whole, the bars have no menu, and the file dialogs start in the document's
// folder and name the program's files as their filters do.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "CaptionCheck.h"
#include "DialogProbe.h"
#include "DrawnText.h"
#include "FrameParts.h"
#include "ShellFixture.h"
#include "WholeParts.h"
#include "app/DocumentCommands.h"
#include "app/ListDialog.h"
#include "app/ScreenFit.h"
#include "app/panels/PanelKit.h"
#include "platform/Cp932.h"
#include "scene/StepTexts.h"
#include "support/Waiting.h"

using fixtures::ShellTest;
using fixtures::WhenModal;

using fixtures::Artefact;

namespace {

QStringList Prefixed(const QString& prefix, const QStringList& faults) {
  QStringList out;
  for (const QString& fault : faults) out << prefix + ": " + fault;
  return out;
}

// A window wide enough for the window manager to show its whole title.
QStringList TitleFaults(const QString& name, QWidget* window) {
  if (window->width() >= screenfit::WidthForTitle(window)) return {};
  return {QString("%1: title \"%2\" needs %3 pixels, the window has %4")
              .arg(name, window->windowTitle())
              .arg(screenfit::WidthForTitle(window))
              .arg(window->width())};
}

// What a user cannot read of the step list's lines as it draws them: a row that does not show
// its line's characters, text that runs past the list's width or out of its row, a blank gap
// under a row's last line (a row laid out for more lines than it shows), a row out of view.
QStringList StepListFaults(QListWidget* list) {
  QStringList faults;
  QWidget* viewport = list->viewport();
  const std::vector<fixtures::DrawnRun> runs = fixtures::DrawnTexts(viewport);
  const auto readable = [](QString text) {
    for (const QChar invisible : {QChar(0x200B), QChar(' '), QChar('\n'), QChar(QChar::LineSeparator)})
      text.remove(invisible);
    return text;
  };
  const qreal gapAllowed = list->fontMetrics().height() / 2.0;
  qreal above = -1;  // the bottom of the text of the row above
  for (int row = 0; row < list->count(); ++row) {
    const QRectF rect(list->visualItemRect(list->item(row)));
    if (!QRectF(viewport->rect()).contains(rect)) {
      faults << QString("row %1 is out of view").arg(row);
      continue;
    }
    QString drawn;
    qreal textTop = rect.bottom(), textBottom = rect.top();
    for (const fixtures::DrawnRun& run : runs) {
      if (!rect.contains(run.box.center())) continue;
      drawn += run.text;
      textTop = std::min(textTop, run.box.top());
      textBottom = std::max(textBottom, run.box.bottom());
      if (run.box.left() < -0.5 || run.box.right() > viewport->width() + 0.5 || run.box.top() < rect.top() - 0.5 ||
          run.box.bottom() > rect.bottom() + 0.5)
        faults << QString("row %1: \"%2\" drawn over %3..%4, the list is %5 pixels wide")
                      .arg(row)
                      .arg(run.text)
                      .arg(run.box.left())
                      .arg(run.box.right())
                      .arg(viewport->width());
    }
    if (readable(drawn) != readable(list->item(row)->text()))
      faults << QString("row %1 shows \"%2\" of \"%3\"").arg(row).arg(drawn, list->item(row)->text());
    if (above >= 0 && textTop - above > gapAllowed)
      faults << QString("%1 blank pixels between rows %2 and %3").arg(textTop - above).arg(row - 1).arg(row);
    if (row + 1 == list->count() && rect.bottom() - textBottom > gapAllowed)
      faults << QString("row %1: %2 blank pixels under its last line").arg(row).arg(rect.bottom() - textBottom);
    above = textBottom;
  }
  return faults;
}

}  // namespace

TEST(ScreenFit, WindowsAreMovedOntoTheScreenAndShrunkOnlyWhereLarger) {
  const QRect screen(0, 0, 800, 600);
  struct Case {
    QRect frame, expected;
  };
  const Case cases[] = {
      {{100, 100, 300, 200}, {100, 100, 300, 200}},  // on the screen: left as it is
      {{700, 500, 300, 200}, {500, 400, 300, 200}},  // off the bottom right: moved back
      {{-50, -20, 300, 200}, {0, 0, 300, 200}},      // off the top left
      {{10, 10, 1122, 779}, {0, 0, 800, 600}},       // larger than the screen: shrunk to it
      {{10, 300, 200, 900}, {10, 0, 200, 600}},      // taller only
  };
  for (const Case& c : cases) EXPECT_EQ(screenfit::FitInto(c.frame, screen), c.expected) << c.frame.x();

  // Below a line (the bars): moved up no further than it, shortened where it cannot fit.
  struct Below {
    QPoint wanted;
    QSize size;
    int top;
    QRect expected;
  };
  const Below below[] = {
      {{200, 245}, {254, 339}, 126, {200, 245, 254, 339}},
      {{200, 400}, {254, 339}, 126, {200, 261, 254, 339}},
      {{200, 50}, {254, 339}, 126, {200, 126, 254, 339}},
      {{700, 200}, {254, 339}, 126, {546, 200, 254, 339}},
      {{200, 245}, {254, 600}, 126, {200, 126, 254, 474}},
  };
  for (const Below& b : below)
    EXPECT_EQ(screenfit::PlaceBelow(b.wanted, b.size, screen, b.top), b.expected) << b.wanted.y();
}

TEST_F(ShellTest, EveryCaptionOfTheFrameShowsWhole) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  QCoreApplication::processEvents();
  QWidget* displayBar = frame.findChild<QWidget*>("displayBar");
  ASSERT_TRUE(displayBar);
  QStringList faults;
  const std::pair<const char*, QWidget*> parts[] = {{"display bar", displayBar},
                                                    {"toolbar", fixtures::MainToolBar(frame)},
                                                    {"tools toolbar", fixtures::ToolsBar(frame)},
                                                    {"status bar", frame.statusBar()}};
  for (const auto& [name, part] : parts) faults << Prefixed(name, fixtures::LayoutFaults(part));
  // The buttons the bars show are checked (those beyond the window's width wait in the bar's
  // extension menu), and the display bar's switches all show.
  int shownButtons = 0;
  for (QToolBar* bar : {fixtures::MainToolBar(frame), fixtures::ToolsBar(frame)})
    for (QToolButton* button : bar->findChildren<QToolButton*>())
      if (button->isVisible() && !button->text().isEmpty()) ++shownButtons;
  EXPECT_GE(shownButtons, 15);
  for (QPushButton* button : displayBar->findChildren<QPushButton*>()) EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(ShellTest, EveryDialogShowsEveryCaptionAndItsTitleWhole) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  const ShellPrompts prompts = DefaultShellPrompts();
  QStringList faults;
  int inspected = 0;
  struct Dialog {
    const char* name;
    std::function<void()> open;
  };
  int filter = 0;
  const Dialog dialogs[] = {
      {"about box", [&] { frame.Action(ID_APP_ABOUT)->trigger(); }},
      {"message", [&] { prompts.message(&frame, QString::fromUtf8("ファイルを開けませんでした。\n/tmp/a.velmar")); }},
      {"save prompt", [&] { prompts.askToSave(&frame, QString::fromUtf8("無題")); }},
      {"open dialog", [&] { prompts.fileName(&frame, false, QString::fromUtf8(kOpenFilter), &filter); }},
      {"save dialog", [&] { prompts.fileName(&frame, true, QString::fromUtf8(kSaveFilter), &filter); }},
      {"colour dialog", [&] { frame.Action(ID_BACKGROUND_COLOR)->trigger(); }},
  };
  for (const Dialog& dialog : dialogs) {
    const QString name = QString::fromUtf8(dialog.name);
    WhenModal([&, name](QWidget* window) {
      ++inspected;
      faults << Prefixed(name, fixtures::LayoutFaults(window)) << TitleFaults(name, window);
      if (name == "about box") {
        EXPECT_TRUE(window->grab().save(Artefact("about-box.png")));
        // Its template's size in dialog units of its own font, wider only for its title.
        const panelkit::DialogUnits units(window->font());
        EXPECT_EQ(window->height(), units.Y(77));
        EXPECT_GE(window->width(), units.X(252));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8("バージョン情報 Kestrin"));
      }
      static_cast<QDialog*>(window)->reject();
    });
    dialog.open();
  }
  EXPECT_EQ(inspected, static_cast<int>(std::size(dialogs)));

  // The step list, a tool window of its own at its template's size (the window manager may
  // shorten its long title there).
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  CListDialog* list = fixtures::StepListWindow(frame);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list, fixtures::kWindowDeadlineMs));
  faults << Prefixed("step list", fixtures::LayoutFaults(list));
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(ShellTest, TheStepListOpensAtItsTemplatesPlaceBelowTheBarsAndOnTheScreen) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  const QRect area = screenfit::AvailableArea(&frame);
  // The window itself opens on the screen.
  EXPECT_TRUE(area.contains(frame.frameGeometry())) << frame.frameGeometry().width();
  frame.Document().OnFileNew();
  CListDialog* list = fixtures::StepListWindow(frame);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list, fixtures::kWindowDeadlineMs));
  const QRect outer = list->frameGeometry();
  EXPECT_TRUE(area.contains(outer));
  int barsBottom = 0;
  for (QToolBar* bar : {fixtures::MainToolBar(frame), fixtures::ToolsBar(frame)})
    barsBottom = std::max(barsBottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
  EXPECT_GE(outer.top(), barsBottom);
  // Where it fits, at (100, 100) dialog units of its font from the client area under the menus.
  const panelkit::DialogUnits units(list->font());
  const QPoint origin = frame.mapToGlobal(QPoint(0, frame.menuBar()->geometry().bottom() + 1));
  if (origin.y() + units.Y(100) + outer.height() <= area.bottom() + 1) {
    EXPECT_EQ(outer.topLeft(), origin + QPoint(units.X(100), units.Y(100)));
  }
  // Hidden and shown again, it stays where it was.
  list->hide();
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list, fixtures::kWindowDeadlineMs));
  EXPECT_EQ(list->frameGeometry().topLeft(), outer.topLeft());
  // Left partly below the screen, closed with its command and opened again, it comes back onto
  // the screen.
  list->move(outer.left(), area.bottom() - 40);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->frameGeometry().top() > area.bottom() - 60; }, fixtures::kWindowDeadlineMs));
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  ASSERT_FALSE(list->isVisible());
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list, fixtures::kWindowDeadlineMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(list->frameGeometry()); }, fixtures::kWindowDeadlineMs))
      << list->frameGeometry().y() << " + " << list->frameGeometry().height() << " below " << area.bottom();
  EXPECT_EQ(list->frameGeometry().left(), outer.left());
}

TEST_F(ShellTest, TheStepListShowsEveryCharacterOfLongFileNamesAtItsWidthAndWidened) {
  SKIP_WITHOUT_TEST_DATA();
  // File names without a break point, longer than the list is wide.
  const QStringList files = {fixtures::TestDataPath("mqo/bmqo_single_material_with_materialex2.mqo"),
                             fixtures::TestDataPath("fbx/ufbx_maya_textured_cube_7500_binary.fbx")};
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  for (const QString& file : files) ASSERT_TRUE(frame.Document().OpenDocumentFile(file));
  CListDialog* window = fixtures::StepListWindow(frame);
  if (!window->isVisible()) frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, fixtures::kWindowDeadlineMs));
  QListWidget* list = fixtures::Part<QListWidget>(*window, "workSteps");
  ASSERT_EQ(list->count(), 3);
  const int defaultWidth = window->width();
  for (const int width : {defaultWidth, 390}) {
    window->resize(width, window->height());
    // The list lays its rows out again a moment after a resize.
    QStringList faults;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          faults = StepListFaults(list);
          return faults.isEmpty();
        },
        fixtures::kWindowDeadlineMs))
        << "at " << window->width() << " pixels:\n"
        << faults.join('\n').toStdString();
    EXPECT_TRUE(window->grab().save(Artefact(QString("step-list-%1.png").arg(window->width()))));
  }
}

TEST_F(ShellTest, EveryInstructionWithALineBreakIsDrawnInsideItsOwnRow) {
  // Every instruction whose text breaks its line, with numbers of some length and a name.
  QStringList lines;
  for (int type = 0; type <= 600; ++type) {
    const CString text = BuildWorkStepText(StepFromNumber(type), 12.5f, -100.25f, 3, "Model1", "");
    if (text.find('\n') != std::string::npos) lines << QString::fromUtf8(kestrin::Cp932ToUtf8(text));
  }
  ASSERT_GE(lines.size(), 30);  // the move, rotate, scale, primitive, face-from-line and freeze steps
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  CListDialog* window = fixtures::StepListWindow(frame);
  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, fixtures::kWindowDeadlineMs));
  QListWidget* list = fixtures::Part<QListWidget>(*window, "workSteps");
  const int defaultWidth = window->width();
  for (const int width : {defaultWidth, defaultWidth * 3}) {
    window->resize(width, window->height());
    // A few rows at a time, so that all of them are in view.
    for (qsizetype first = 0; first < lines.size(); first += 3) {
      window->ResetContent();
      for (const QString& line : lines.mid(first, 3)) window->AddLine(kestrin::Utf8ToCp932Lossy(line.toStdString()));
      QStringList faults;
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            faults = StepListFaults(list);
            // No two rows share a pixel row.
            for (int row = 1; row < list->count(); ++row)
              if (list->visualItemRect(list->item(row - 1)).intersects(list->visualItemRect(list->item(row))))
                faults << QString("rows %1 and %2 overlap").arg(row - 1).arg(row);
            return faults.isEmpty();
          },
          fixtures::kWindowDeadlineMs))
          << "at " << window->width() << " pixels:\n"
          << faults.join('\n').toStdString();
      if (first == 0) {
        EXPECT_TRUE(window->grab().save(Artefact(QString("step-list-line-breaks-%1.png").arg(window->width()))));
      }
    }
  }
}

TEST_F(ShellTest, AtItsLeastSizeTheFrameKeepsTheDisplayBarTheListsAndTheStatusBarWhole) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  // The least size, and an 800 x 600 screen's free area less the window manager's frame.
  const QSize smallScreen = QSize(800, 600).shrunkBy(screenfit::FrameMargins(&frame));
  for (const QSize size : {QSize(1, 1), smallScreen}) {
    frame.resize(size);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.size(), size.expandedTo(frame.minimumSize()));
    const QStringList faults = fixtures::FrameWholeFaults(frame);
    EXPECT_TRUE(faults.isEmpty()) << frame.width() << "x" << frame.height() << ":\n"
                                  << faults.join('\n').toStdString();
    EXPECT_TRUE(frame.grab().save(Artefact(QString("frame-%1x%2.png").arg(frame.width()).arg(frame.height()))));
  }
  // The least size, with the window manager's frame, fits the free area of an 800 x 600 screen.
  EXPECT_TRUE(frame.minimumSize().boundedTo(smallScreen) == frame.minimumSize())
      << frame.minimumSize().width() << "x" << frame.minimumSize().height();
}

TEST_F(ShellTest, TheBarsHaveNoMenuAndCannotBeHidden) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  EXPECT_EQ(frame.createPopupMenu(), nullptr);
  for (QWidget* bar :
       std::initializer_list<QWidget*>{fixtures::MainToolBar(frame), fixtures::ToolsBar(frame), frame.menuBar()}) {
    const QPoint at(bar->width() - 4, bar->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QCoreApplication::sendEvent(bar, &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << bar->objectName().toStdString();
    EXPECT_TRUE(bar->isVisible());
  }
  for (QToolBar* bar : {fixtures::MainToolBar(frame), fixtures::ToolsBar(frame)})
    EXPECT_FALSE(bar->toggleViewAction()->isEnabled());
}

TEST_F(ShellTest, FileDialogsStartInTheDocumentsFolderAndNameTypesAsTheirFilters) {
  CMainFrame& frame = StartWithPanels();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  const ShellPrompts prompts = DefaultShellPrompts();
  const QString lesson = Path("lesson"), other = Path("other"), elsewhere = Path("elsewhere");
  for (const QString& folder : {lesson, other, elsewhere}) ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"a.velmar", "b.fbx", "c.mqo"}) {
    QFile file(lesson + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  // Opens a dialog, reads where it starts and what it shows, and leaves it in `goTo` (cancelled).
  QString started;
  QStringList filters, types;
  const auto look = [&](bool save, const QString& goTo = QString()) {
    started.clear();
    filters.clear();
    types.clear();
    WhenModal([&, goTo](QWidget* window) {
      auto* dialog = static_cast<QFileDialog*>(window);
      started = dialog->directory().absolutePath();
      filters = dialog->nameFilters();
      auto* view = dialog->findChild<QTreeView*>("treeView");
      if (view && started == QDir(lesson).absolutePath()) {
        dialog->selectNameFilter(filters.value(0));
        // The folder is read in the background: wait for its three files.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 3; },
                                    fixtures::kWindowDeadlineMs));
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
          types << view->model()->index(row, 2, view->rootIndex()).data().toString();
      }
      if (!goTo.isEmpty()) dialog->setDirectory(goTo);
      dialog->reject();
    });
    int filter = 0;
    prompts.fileName(&frame, save, QString::fromUtf8(save ? kSaveFilter : kOpenFilter), &filter);
  };

  // An untitled document: the folder the file commands went to last...
  SetCurrentDirectoryToFile(lesson + "/b.fbx");
  look(false, elsewhere);
  EXPECT_EQ(started, QDir(lesson).absolutePath());
  EXPECT_EQ(filters, QString::fromUtf8(kOpenFilter).split(";;"));
  types.sort();
  EXPECT_EQ(types, QStringList({QString::fromUtf8("Autodesk FBXファイル"), QString::fromUtf8("Metasequoiaファイル"),
                                QString::fromUtf8("Velmarファイル")}));
  // ...then the one the last dialog was left in.
  look(true);
  EXPECT_EQ(started, QDir(elsewhere).absolutePath());
  // A document with a path: its folder, whatever the dialogs did.
  frame.Document().SetPathName(other + "/lesson.velmar", false);
  look(true, elsewhere);
  EXPECT_EQ(started, QDir(other).absolutePath());
  look(false);
  EXPECT_EQ(started, QDir(other).absolutePath());
  for (const QString& filter : QString::fromUtf8(kSaveFilter).split(";;"))
    EXPECT_FALSE(filter.contains(" (")) << filter.toStdString();
}

// The edit, settings and view menus, the accelerator keys, the background colour and the
// pane keys, through the main window.
#include <QAction>
#include <QFile>
#include <QApplication>
#include <QMenuBar>
#include <QOpenGLWidget>
#include <QTest>

#include "FrameParts.h"
#include "ShellFixture.h"
#include "app/UndoCommand.h"
#include "operations/ToolCommands.h"
#include "support/DocumentBytes.h"
#include "support/Waiting.h"

using fixtures::ShellTest;

namespace {

// A menu as command ids, -1 for a separator and 0 for an entry without a command.
QList<int> MenuCommands(QMenu* menu) {
  QList<int> ids;
  // Ids follow the order of menu->actions(), so the comparison checks order as well as content. An
  // entry with no data set reads as 0 because toInt() on an empty QVariant gives 0.
  for (QAction* action : menu->actions()) ids << (action->isSeparator() ? -1 : action->data().toInt());
  return ids;
}

// The colour the 3D view shows at its corner, alpha ignored.
QColor ViewCorner(CMainFrame& frame) {
  // Converting to ARGB32 first gives plain, non-premultiplied channels. Reinterpreting the same
  // bytes as RGB32 then makes pixel() report full alpha, so the result compares equal to an opaque
  // QColor.
  QImage picture =
      fixtures::Part<QOpenGLWidget>(frame, "kestrinView")->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
  picture.reinterpretAsFormat(QImage::Format_RGB32);
  // The pixel (2,2) sits just inside the corner, where the cleared background shows.
  return QColor(picture.pixel(2, 2));
}

}  // namespace

// Compares the menu bar's top-level menus by position: the count must match exactly, then each
// title and its command list in order.
TEST_F(ShellTest, MenusHoldTheCommandsInOrder) {
  CMainFrame& frame = Start();
  struct Popup {
    const char* title;
    QList<int> commands;
  };
  const Popup expected[] = {
      {"ファイル(&F)", {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, -1, 0, -1, ID_APP_EXIT}},
      {"編集(&E)", {ID_EDIT_UNDO, -1, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}},
      {"設定(&S)", {ID_BACKGROUND_COLOR}},
      {"表示(&V)",
       {ID_VIEW_WORKSTEP_LIST, ID_VIEW_STATUS_BAR, ID_SELECTABLE_VERTEX, ID_SELECTABLE_EDGE, ID_SELECTABLE_FACE}},
      {"ヘルプ(&H)", {ID_HELP_CONTENTS, -1, ID_APP_ABOUT}},
  };
  const QList<QAction*> popups = frame.menuBar()->actions();
  // ASSERT rather than EXPECT, so the indexed loop below never reads past the end of popups.
  ASSERT_EQ(popups.size(), static_cast<qsizetype>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(popups[i]->text(), QString::fromUtf8(expected[i].title));
    // MenuCommands dereferences the menu, so a missing popup must stop the test here.
    ASSERT_NE(popups[i]->menu(), nullptr);
    EXPECT_EQ(MenuCommands(popups[i]->menu()), expected[i].commands);
  }
  // The background colour action is checked on its own for its text, enabled state, status tip and
  // tooltip.
  EXPECT_EQ(frame.Action(ID_BACKGROUND_COLOR)->text(), QString::fromUtf8("背景色(&B)"));
  EXPECT_TRUE(frame.Action(ID_BACKGROUND_COLOR)->isEnabled());
  EXPECT_EQ(frame.Action(ID_BACKGROUND_COLOR)->statusTip(), QString::fromUtf8("背景色を変更する"));
  EXPECT_EQ(frame.Action(ID_BACKGROUND_COLOR)->toolTip(), QString::fromUtf8("背景色"));
}

// For each key, collects every action in the frame that holds it. The list must be exactly one
// command: a missing owner or a second one both fail.
TEST_F(ShellTest, EveryAcceleratorBelongsToOneCommand) {
  CMainFrame& frame = Start();
  const std::pair<QKeySequence, int> table[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
      {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
      {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
      {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
      {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
      {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
      {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
      {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
      {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
      {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
      {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
      {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
      {QKeySequence(Qt::SHIFT | Qt::Key_F3), ID_VIEW_BACK},
      {QKeySequence(Qt::SHIFT | Qt::Key_F2), ID_VIEW_PITCH_MINUS90},
      {QKeySequence(Qt::Key_F3), ID_VIEW_FRONT},
      {QKeySequence(Qt::Key_F1), ID_VIEW_YAW_MINUS90},
      {QKeySequence(Qt::SHIFT | Qt::Key_F1), ID_VIEW_YAW_PLUS90},
      {QKeySequence(Qt::Key_F2), ID_VIEW_PITCH_PLUS90},
  };
  // A key held by two actions is ambiguous and triggers neither.
  const QList<QAction*> actions = frame.findChildren<QAction*>();
  for (const auto& [key, command] : table) {
    SCOPED_TRACE(key.toString().toStdString());
    QList<int> owners;
    for (QAction* action : actions)
      if (action->shortcuts().contains(key)) owners << action->data().toInt();
    EXPECT_EQ(owners, QList<int>{command});
  }
}

TEST_F(ShellTest, FunctionKeysTurnTheCameraWhereverTheFocusIs) {
  CMainFrame& frame = Start();
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, fixtures::kWindowDeadlineMs));
  // An off-centre translation lets the checks show that F2 brings y to 0 while z stays at -700.
  theScene.m_camera.m_translate = CVector(5, 6, -700);
  fixtures::Part<QWidget>(frame, "modelList")->setFocus();
  // The key goes to whichever widget has focus (here the model list, not the 3D view), or to the
  // frame if nothing does.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, Qt::Key_F2);
  EXPECT_EQ(theScene.m_camera.m_rotate.m_x, 90);
  EXPECT_EQ(theScene.m_camera.m_translate.m_y, 0);
  EXPECT_EQ(theScene.m_camera.m_translate.m_z, -700);
  // After F2 set x to 90, Shift+F1 is expected to leave x at 0 and y at 90.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(theScene.m_camera.m_rotate.m_x, 0);
  EXPECT_EQ(theScene.m_camera.m_rotate.m_y, 90);
  // Turning the camera adds no step and leaves the title unmarked.
  EXPECT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
}

// The expected cycle is 3D view, model list, material list, tool panel; ID_PREV_PANE walks it
// backwards.
TEST_F(ShellTest, F6WalksTheFocusAroundThePanes) {
  CMainFrame& frame = Start();
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, fixtures::kWindowDeadlineMs));
  auto within = [](QWidget* pane) {
    QWidget* focus = QApplication::focusWidget();
    // Focus may land on a child inside a pane, so a descendant also counts as being within it.
    return focus && (focus == pane || pane->isAncestorOf(focus));
  };
  fixtures::Part<QWidget>(frame, "kestrinView")->setFocus();
  frame.Action(ID_NEXT_PANE)->trigger();
  EXPECT_TRUE(within(fixtures::Part<QWidget>(frame, "modelList")));
  frame.Action(ID_NEXT_PANE)->trigger();
  EXPECT_TRUE(within(fixtures::Part<QWidget>(frame, "materialList")));
  frame.Action(ID_NEXT_PANE)->trigger();  // round to the tool panel
  EXPECT_TRUE(within(fixtures::PanelColumn(frame)->currentWidget()));
  frame.Action(ID_PREV_PANE)->trigger();
  EXPECT_TRUE(within(fixtures::Part<QWidget>(frame, "materialList")));
  frame.Action(ID_PREV_PANE)->trigger();
  // Two steps back from the material list pass the model list and land on the 3D view.
  frame.Action(ID_PREV_PANE)->trigger();
  EXPECT_TRUE(within(fixtures::Part<QWidget>(frame, "kestrinView")));
  EXPECT_EQ(theScene.m_steps.size(), 1u);
}

TEST_F(ShellTest, BackgroundColourIsChosenInTheDialogAndLastsAcrossDocuments) {
  const ColorRef original = theScene.m_backgroundColor;
  // The colour outlives documents, so it is put back even when a check fails midway.
  struct Restore {
    ColorRef colour;
    // The destructor runs on every exit, including the early return of a failed ASSERT.
    ~Restore() { theScene.m_backgroundColor = colour; }
  } restore{original};
  QList<QColor> offered;
  QColor answerColour;
  FrameOptions options = Options();
  // Records each colour the dialog is opened with and returns answerColour. An invalid QColor is
  // treated as a cancel, as the first trigger shows.
  options.prompts.color = [&](QWidget*, const QColor& initial) {
    offered << initial;
    return answerColour;
  };
  // The frame is built here instead of through Start(), so these options, with the replaced colour
  // prompt, take effect.
  m_frame = ProcessShellCommand(ParseCommandLine({}), options);
  ASSERT_TRUE(m_frame);
  CMainFrame& frame = *m_frame;
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));

  // Cancel changes nothing.
  frame.Action(ID_BACKGROUND_COLOR)->trigger();
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(offered[0], QColor(original.red, original.green, original.blue));
  EXPECT_EQ(theScene.m_backgroundColor, original);

  answerColour = QColor(200, 120, 10);
  frame.Action(ID_BACKGROUND_COLOR)->trigger();
  EXPECT_EQ(theScene.m_backgroundColor, (ColorRef{200, 120, 10}));
  // A colour change records no step and does not mark the document modified.
  EXPECT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
  // Reading the view's pixel confirms the 3D view was repainted in the new colour.
  EXPECT_EQ(ViewCorner(frame), QColor(200, 120, 10));
  // The dialog opens on the colour in use.
  answerColour = QColor();
  frame.Action(ID_BACKGROUND_COLOR)->trigger();
  EXPECT_EQ(offered.last(), QColor(200, 120, 10));

  frame.Action(ID_FILE_NEW)->trigger();  // File New
  EXPECT_EQ(theScene.m_backgroundColor, (ColorRef{200, 120, 10}));
  // Opening a three-step file leaves the chosen colour in place.
  frame.Document().OpenDocumentFile(WriteDocument("colour.velmar"));
  EXPECT_EQ(theScene.m_steps.size(), 3u);
  EXPECT_EQ(theScene.m_backgroundColor, (ColorRef{200, 120, 10}));
  EXPECT_EQ(ViewCorner(frame), QColor(200, 120, 10));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ShellTest, UndoOfAnOldDocumentWaitsForItsSaveOrANewDocument) {
  CMainFrame& frame = Start();
  QAction* undo = frame.Action(ID_EDIT_UNDO);
  // A three-step document written at version 0.8.
  CCentigrade old;
  old.m_steps = {COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""),
                 COperation(kStepSphereCommand, 8, 8, 0, "", kPanelSphere, ""),
                 COperation(kStepBoxCommand, 1, 1, 1, "", kPanelBox, "")};
  old.m_currentStep = 2;
  // Serialises the scene, stamping the given version into the bytes.
  const std::vector<uint8_t> bytes = fixtures::DocumentBytes(old, 0.8f);
  const QString path = Path("old.velmar");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  ASSERT_TRUE(frame.Document().OpenDocumentFile(path));
  ASSERT_EQ(theScene.m_steps.size(), 3u);
  // Enabled states are refreshed only by UpdateCommandUI, so each check of undo follows a call to
  // it.
  frame.UpdateCommandUI();
  EXPECT_FALSE(undo->isEnabled());
  undo->trigger();
  // The step count stays at 3, whether or not the trigger reaches the command.
  EXPECT_EQ(theScene.m_steps.size(), 3u);

  // Saving writes the current version: from then on the steps can be taken back.
  ASSERT_TRUE(frame.Document().OnFileSave());
  frame.UpdateCommandUI();
  EXPECT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  // Undoing the box step makes the sphere step's panel current.
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelSphere);

  // Loaded again it waits again; a new document with one tool step offers undo.
  answer = QMessageBox::Discard;
  ASSERT_TRUE(frame.Document().OpenDocumentFile(path));
  frame.UpdateCommandUI();
  EXPECT_TRUE(undo->isEnabled()) << "the saved file is of the current version";
  {
    // The old bytes are written back so the next open sees the older format again.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  ASSERT_TRUE(frame.Document().OpenDocumentFile(path));
  frame.UpdateCommandUI();
  EXPECT_FALSE(undo->isEnabled());
  frame.Action(ID_FILE_NEW)->trigger();
  frame.UpdateCommandUI();
  EXPECT_FALSE(undo->isEnabled()) << "one step only";
  // Looks up the sphere tool's command id in ToolCommands and triggers it, giving the new document
  // a second step.
  for (const ToolCommand& tool : ToolCommands())
    if (tool.stepType == kStepSphereCommand) frame.Action(tool.command)->trigger();
  EXPECT_TRUE(undo->isEnabled());
  // CanUndo must agree with the action's enabled state.
  EXPECT_TRUE(CanUndo());
}

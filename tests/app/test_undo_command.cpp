#include <QAbstractEventDispatcher>
#include <QAction>
#include <QEventLoop>
#include <QTimer>

#include "ShellFixture.h"
#include "app/ListDialog.h"
#include "app/ToolCommands.h"
#include "app/UndoCommand.h"

using fixtures::ShellTest;

namespace {

// Lets the event loop fall idle once, as it does between two user actions: runs it until it is
// about to wait for events (a timer alone need not let it get there on a busy machine).
void Idle() {
  QEventLoop loop;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  ASSERT_NE(dispatcher, nullptr);
  const QMetaObject::Connection idle =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // never reached unless the loop is stuck
  loop.exec();
  QObject::disconnect(idle);
}

int ToolCommandRecording(int stepType) {
  for (const ToolCommand& tool : ToolCommands())
    if (tool.stepType == stepType) return tool.command;
  return 0;
}

}  // namespace

TEST_F(ShellTest, UndoIsOfferedFromTheSecondStepAndShowsThePanelOfTheStepBefore) {
  CMainFrame& frame = Start();
  QAction* undo = frame.Action(57643);
  ASSERT_NE(undo, nullptr);
  ASSERT_EQ(theScene.m_steps.size(), 1u);
  Idle();
  EXPECT_FALSE(undo->isEnabled());

  const int sphere = ToolCommandRecording(251), box = ToolCommandRecording(222);
  ASSERT_NE(sphere, 0);
  ASSERT_NE(box, 0);
  frame.Action(sphere)->trigger();
  Idle();
  EXPECT_TRUE(undo->isEnabled());
  frame.Action(box)->trigger();
  ASSERT_EQ(theScene.m_steps.size(), 3u);
  ASSERT_EQ(frame.CurrentPanel(), 9);
  if (!frame.ListDialog()->isVisible()) frame.Action(32772)->trigger();
  EXPECT_EQ(frame.ListDialog()->LineCount(), 3);

  frame.Document().SetModifiedFlag(false);
  undo->trigger();
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(frame.CurrentPanel(), 10);
  EXPECT_EQ(theScene.m_toolMode, 251);
  EXPECT_EQ(frame.ListDialog()->LineCount(), 2);
  EXPECT_TRUE(frame.Document().IsModified());

  undo->trigger();
  EXPECT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_EQ(frame.CurrentPanel(), 0);
  EXPECT_EQ(frame.ListDialog()->LineCount(), 1);
  Idle();
  EXPECT_FALSE(undo->isEnabled());
  // The first step stays, whatever reaches the command.
  OnEditUndo(frame);
  EXPECT_EQ(theScene.m_steps.size(), 1u);

  // A step recorded from anywhere (here the log itself) offers undo once the loop is idle.
  theStepLog.AddWorkStep(141, 0, 0, 0, "");
  Idle();
  EXPECT_TRUE(undo->isEnabled());
}

TEST_F(ShellTest, UndoIsNotOfferedForDocumentsBeforeVersion09) {
  CMainFrame& frame = Start();
  QAction* undo = frame.Action(57643);
  frame.Action(ToolCommandRecording(251))->trigger();
  g_fileVersion = 0.8f;
  Idle();
  EXPECT_FALSE(undo->isEnabled());
  undo->trigger();
  OnEditUndo(frame);
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  g_fileVersion = 0.9f;
  frame.UpdateCommandUI();
  EXPECT_TRUE(undo->isEnabled());
  g_fileVersion = 1.0f;
}

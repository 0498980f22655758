#include <QAbstractEventDispatcher>
#include <QAction>
#include <QAbstractButton>
#include <QEventLoop>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "FrameParts.h"
#include "PanelParts.h"
#include "ShellFixture.h"
#include "WidgetFocus.h"
#include "app/ListDialog.h"
#include "app/MaterialList.h"
#include "app/UndoCommand.h"
#include "app/panels/PanelKit.h"
#include "app/panels/PrimitivePanels.h"
#include "operations/ListActions.h"
#include "operations/ToolCommands.h"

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

}  // namespace

TEST_F(ShellTest, UndoIsOfferedFromTheSecondStepAndShowsThePanelOfTheStepBefore) {
  CMainFrame& frame = Start();
  QAction* undo = frame.Action(ID_EDIT_UNDO);
  ASSERT_NE(undo, nullptr);
  ASSERT_EQ(theScene.m_steps.size(), 1u);
  Idle();
  EXPECT_FALSE(undo->isEnabled());

  const int sphere = fixtures::ToolCommandRecording(kStepSphereCommand)->command;
  const int box = fixtures::ToolCommandRecording(kStepBoxCommand)->command;
  ASSERT_NE(sphere, 0);
  ASSERT_NE(box, 0);
  frame.Action(sphere)->trigger();
  Idle();
  EXPECT_TRUE(undo->isEnabled());
  frame.Action(box)->trigger();
  ASSERT_EQ(theScene.m_steps.size(), 3u);
  ASSERT_EQ(theStepLog.m_currentPanel, kPanelBox);
  if (!fixtures::StepListWindow(frame)->isVisible()) frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();
  EXPECT_EQ(fixtures::StepListWindow(frame)->LineCount(), 3);

  frame.Document().SetModifiedFlag(false);
  undo->trigger();
  EXPECT_EQ(theScene.m_steps.size(), 2u);
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelSphere);
  EXPECT_EQ(theScene.m_toolMode, kStepSphereMove);  // the sphere command's tool
  EXPECT_EQ(fixtures::StepListWindow(frame)->LineCount(), 2);
  EXPECT_TRUE(fixtures::TitleSaysModified(frame));

  undo->trigger();
  EXPECT_EQ(theScene.m_steps.size(), 1u);
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelNone);
  EXPECT_EQ(fixtures::StepListWindow(frame)->LineCount(), 1);
  Idle();
  EXPECT_FALSE(undo->isEnabled());
  // The first step stays, whatever reaches the command.
  OnEditUndo(frame);
  EXPECT_EQ(theScene.m_steps.size(), 1u);

  // A step recorded from anywhere (here the log itself) offers undo once the loop is idle.
  theStepLog.AddWorkStep(kStepMoveCommand, 0, 0, 0, "");
  Idle();
  EXPECT_TRUE(undo->isEnabled());
}

TEST_F(ShellTest, UndoIsNotOfferedForDocumentsBeforeVersion09) {
  CMainFrame& frame = Start();
  QAction* undo = frame.Action(ID_EDIT_UNDO);
  frame.Action(fixtures::ToolCommandRecording(kStepSphereCommand)->command)->trigger();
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

// After an undo the shown panel tells what the next click or drag does: its radios show the
// tool the undo left, and a primitive panel's fields the position the next primitive takes.
TEST_F(ShellTest, AfterAnUndoTheShownPanelShowsTheToolTheNextDragUses) {
  struct Case {
    const char* name;
    int command;                // the tool's command step
    Panel panel;
    int radio;                  // the radio chosen
    int drag;                   // the step the view records for the drag or click
    int toolBack, radioBack;    // the tool and the radio once the radio's step is undone too
  };
  const Case cases[] = {
      {"each face extruded", 458, kPanelExtrude, 1, 462, 462, 1},  // undoing the radio keeps its tool
      // The command's step: the tool the command chose, with its radio.
      {"boundary deleted", 523, kPanelKnife, 2, 529, 525, 0},
      {"UV plane turned", 540, kPanelUVMapping, 1, 545, 543, 0},
  };
  CMainFrame& frame = StartWithPanels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.Action(fixtures::ToolCommandRecording(StepFromNumber(c.command))->command)->trigger();
    ASSERT_EQ(theStepLog.m_currentPanel, c.panel);
    CPropertyView* view = frame.PanelView(c.panel);
    ASSERT_NE(view, nullptr);
    QAbstractButton* radio = parts::Radio(view, c.radio);
    ASSERT_NE(radio, nullptr);
    radio->click();
    const ToolMode tool = theScene.m_toolMode;
    theStepLog.AddWorkStep(StepFromNumber(c.drag), 0, 0, 0, c.command == 540 ? "0.000000,0.000000,0.000000" : "");
    frame.Action(ID_EDIT_UNDO)->trigger();
    ASSERT_EQ(theStepLog.m_currentPanel, c.panel);
    EXPECT_EQ(theScene.m_toolMode, tool);
    EXPECT_EQ(parts::Choice(view), c.radio);
    frame.Action(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(theScene.m_toolMode, StepFromNumber(c.toolBack));
    EXPECT_EQ(parts::Choice(view), c.radioBack);
  }
}

TEST_F(ShellTest, UndoOfAMaterialStepKeepsThePrimitivePositionTheFieldShows) {
  CMainFrame& frame = StartWithPanels();
  frame.Action(fixtures::ToolCommandRecording(kStepSphereCommand)->command)->trigger();
  auto* sphere = dynamic_cast<CPrimitivePropertyView*>(frame.PanelView(kPanelSphere));
  ASSERT_NE(sphere, nullptr);
  QLineEdit* x = sphere->Field(panels::PrimitiveGroup::Position, 0);
  fixtures::Focus(x);
  x->setText(QStringLiteral("-400"));
  QTest::mouseClick(parts::Button(sphere, "球作成"), Qt::LeftButton);
  auto* materials = fixtures::Part<CMaterialView>(frame);
  ASSERT_NE(materials, nullptr);
  materials->OnMaterialCommand(lists::kMaterialAdd);
  materials->OnMaterialCommand(lists::kMaterialSettings);
  ASSERT_EQ(theStepLog.m_currentPanel, kPanelMaterial);

  frame.Action(ID_EDIT_UNDO)->trigger();
  ASSERT_EQ(theStepLog.m_currentPanel, kPanelSphere);
  EXPECT_EQ(x->text(), QStringLiteral("-400.000000"));
  EXPECT_FLOAT_EQ(theScene.m_position.m_x, -400);
  // The next sphere is made where the field says.
  frame.Action(ID_EDIT_UNDO)->trigger();  // the material too
  QTest::mouseClick(parts::Button(sphere, "球作成"), Qt::LeftButton);
  const CModel& made = theScene.m_models.back();
  float left = 1e9f, right = -1e9f;
  for (const CVector& v : made.m_vertices) {
    left = std::min(left, v.m_x);
    right = std::max(right, v.m_x);
  }
  EXPECT_NEAR((left + right) / 2, -400, 1e-3);
}

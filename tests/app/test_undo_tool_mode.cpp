// Undo gives back the tool that was in force before the undone step: for every tool chosen
// through its button (and its panel's radio), an action in the program's own view is undone
// and done again. The second action records the same step and changes the scene as the first
// did, and the buttons, the gizmo and the panel's radio show as they did before the action.
#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <cmath>

#include "BoxInTheView.h"
#include "FrameParts.h"
#include "PanelParts.h"
#include "ShellFixture.h"
#include "ViewPoint.h"
#include "WidgetFocus.h"
#include "app/KestrinView.h"
#include "operations/FaceToolActions.h"
#include "operations/PanelActions.h"
#include "operations/PickHits.h"
#include "operations/ToolCommands.h"
#include "operations/UndoRevert.h"
#include "scene/ViewMath.h"
#include "support/SceneCompare.h"
#include "viewport/SceneGL.h"

using fixtures::ShellTest;

namespace {

using fixtures::ToView;

// What the user sees of the tool in force: the pressed buttons, the gizmo and the radio.
struct ToolShown {
  ToolMode toolMode;
  std::vector<bool> pressed;
  int gizmo;
  int radio;
  bool operator==(const ToolShown& o) const {
    return toolMode == o.toolMode && pressed == o.pressed && gizmo == o.gizmo && radio == o.radio;
  }
};

std::ostream& operator<<(std::ostream& out, const ToolShown& t) {
  out << "mode " << t.toolMode << ", gizmo " << t.gizmo << ", radio " << t.radio << ", pressed";
  for (size_t i = 0; i < t.pressed.size(); ++i)
    if (t.pressed[i]) out << " " << ToolCommands()[i].stepType;
  return out;
}

ToolShown Shown(CMainFrame& frame) {
  ToolShown shown{theScene.m_toolMode, {}, -1, -2};
  for (const ToolCommand& tool : ToolCommands()) {
    QAction* action = frame.Action(tool.command);
    shown.pressed.push_back(action && action->isChecked());
  }
  shown.gizmo = ShownGizmoList(theScene);
  if (CPropertyView* panel = frame.PanelView(theStepLog.m_currentPanel)) shown.radio = parts::Choice(panel);
  return shown;
}

// Where the action presses.
enum class Where { Face, Edge, Gizmo, Empty, AcrossTheBox };
// What is selected before the tool is chosen.
enum class Selected { Nothing, FrontFace };

struct Case {
  const char* name;
  int command;        // the tool command's step
  const char* radio;  // the panel's radio chosen after it (null: none)
  Selected selected;
  Where where;        // the press and drag of the action; none for a radio that acts itself
  const char* acts;   // a radio that is the action (null: the press and drag act)
  std::vector<int> recorded;  // the steps the action records
};

}  // namespace

TEST_F(ShellTest, AfterAnUndoTheToolInForceActsAgainAsBefore) {
  const Case cases[] = {
      {"select", 105, nullptr, Selected::Nothing, Where::Face, nullptr, {106}},
      {"range", 129, nullptr, Selected::Nothing, Where::Face, nullptr, {130}},
      {"move", 141, nullptr, Selected::FrontFace, Where::Gizmo, nullptr, {142}},
      {"rotate", 159, nullptr, Selected::FrontFace, Where::Gizmo, nullptr, {160}},
      {"scale", 177, nullptr, Selected::FrontFace, Where::Gizmo, nullptr, {178}},
      {"box moved", 222, nullptr, Selected::Nothing, Where::Gizmo, nullptr, {225}},
      {"sphere sized", 251, "スケール", Selected::Nothing, Where::Gizmo, nullptr, {260}},
      {"polygon corner", 358, nullptr, Selected::Nothing, Where::Empty, nullptr, {364}},
      {"paint", 376, nullptr, Selected::Nothing, Where::Face, nullptr, {378}},
      {"delete a face", 391, nullptr, Selected::Nothing, Where::Face, nullptr, {392}},
      {"flip", 403, nullptr, Selected::Nothing, Where::Face, nullptr, {404}},
      {"flip the selection", 403, nullptr, Selected::FrontFace, Where::Empty, "選択面を反転", {406}},
      {"double-sided", 418, nullptr, Selected::FrontFace, Where::Empty, "選択した面を両面化", {419}},
      {"extrude", 458, "選択面を押し出し", Selected::FrontFace, Where::Face, nullptr, {460}},
      {"mirror", 475, nullptr, Selected::FrontFace, Where::Empty, "XYに鏡面で複製", {476}},
      {"triangulate a quad", 503, nullptr, Selected::Nothing, Where::Face, nullptr, {505}},
      {"triangulate the selection", 503, nullptr, Selected::FrontFace, Where::Empty, "選択面を全て三角形化", {512}},
      {"knife", 523, nullptr, Selected::Nothing, Where::AcrossTheBox, nullptr, {525, 525}},
      {"belt cut", 523, "ベルトで切断", Selected::Nothing, Where::Edge, nullptr, {527}},
      {"UV plane moved", 540, nullptr, Selected::FrontFace, Where::Gizmo, nullptr, {543}},
  };

  CMainFrame& frame = StartWithPanels();
  // A box in the middle of the view; every case starts from it.
  fixtures::BoxInTheView box;
  ASSERT_NO_FATAL_FAILURE(fixtures::MakeBoxInTheView(frame, box));
  CKestrinView* view = box.view;
  const QPoint onAFace = box.onAFace, onAnEdge = box.onAnEdge, corner = box.corner;
  const std::vector<CModel> models = theScene.m_models;
  QAction* undo = frame.Action(ID_EDIT_UNDO);
  ASSERT_NE(undo, nullptr);
  const int across = view->width() / 3;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box as it was made, nothing selected, the select tool.
    theScene.m_models = models;
    theScene.m_currentModel = 1;
    frame.Action(fixtures::ToolCommandRecording(kStepSelectTool)->command)->trigger();
    if (c.selected == Selected::FrontFace) {
      QTest::mouseClick(view, Qt::LeftButton, {}, onAFace);
      ASSERT_EQ(theScene.m_steps.back().m_type, kStepSelectClick);
    }
    const ToolCommand* tool = fixtures::ToolCommandRecording(StepFromNumber(c.command));
    ASSERT_NE(tool, nullptr);
    frame.Action(tool->command)->trigger();
    if (c.radio) {
      QAbstractButton* radio = parts::Button<QAbstractButton>(frame.PanelView(tool->panel), c.radio);
      ASSERT_NE(radio, nullptr);
      radio->click();
    }
    frame.UpdateCommandUI();
    const ToolShown before = Shown(frame);
    const size_t stepsBefore = theScene.m_steps.size();

    auto act = [&] {
      if (c.acts) {
        QAbstractButton* radio = parts::Button<QAbstractButton>(frame.PanelView(tool->panel), c.acts);
        ASSERT_NE(radio, nullptr);
        radio->click();
        return;
      }
      QPoint from = c.where == Where::Face    ? onAFace
                    : c.where == Where::Edge  ? onAnEdge
                    : c.where == Where::Gizmo ? ToView(*view, theScene.m_position)
                                              : corner;
      QPoint to = from + QPoint(30, 20);
      if (c.where == Where::AcrossTheBox) {
        from = onAFace - QPoint(across, 7);
        to = onAFace + QPoint(across, 9);
      }
      if (c.command == 129) {  // a band round the whole view
        from = corner;
        to = QPoint(view->width(), view->height()) - corner;
      }
      QTest::mousePress(view, Qt::LeftButton, {}, from);
      QTest::mouseMove(view, (from + to) / 2);
      QTest::mouseMove(view, to);
      QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    };
    auto recorded = [&] {
      std::vector<int> types;
      for (size_t i = stepsBefore; i < theScene.m_steps.size(); ++i) types.push_back(StepNumber(theScene.m_steps[i].m_type));
      return types;
    };

    act();
    ASSERT_EQ(recorded(), c.recorded);
    const CCentigrade first = theScene;
    undo->trigger();
    ASSERT_EQ(theScene.m_steps.size(), stepsBefore);
    EXPECT_EQ(Shown(frame), before);

    act();
    ASSERT_EQ(recorded(), c.recorded) << "the action again";
    fixtures::SceneComparison how;
    how.normals = false;
    how.lastPick = false;
    how.clipboard = false;
    fixtures::ExpectSameScene(theScene, first, how);
    if (HasFailure()) return;
  }
}

// The tool a command's or a radio's step gives back on undo is the one that command or radio
// sets, for every command and every radio that chooses a tool.
TEST(UndoToolModes, EveryCommandAndRadioStepLeavesTheToolItSets) {
  auto left = [](StepType type) {
    const std::vector<COperation> steps = {COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""),
                                           COperation(type, 0, 0, 0, "", kPanelNone, "")};
    return undo::ToolModeLeftBy(steps, 1);
  };
  for (const ToolCommand& tool : ToolCommands()) EXPECT_EQ(left(tool.stepType), tool.toolMode) << tool.stepType;
  for (const panels::RadioControl& radio : panels::RadioControls())
    if (radio.m_toolMode != kStepNone) {
      EXPECT_EQ(left(radio.m_step), radio.m_toolMode) << radio.m_step;
    }
  for (Panel panel : {kPanelPlane, kPanelBox, kPanelSphere, kPanelCylinder, kPanelCone, kPanelRing}) {
    const PrimitiveFamily& spec = *PrimitiveFamilyOfPanel(panel);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(left(spec.m_buttonSteps[g]), spec.m_toolCodes[g]) << spec.m_buttonSteps[g];
    EXPECT_EQ(left(spec.m_createStep), spec.m_toolCodes[0]);
  }
  const StepType uvSteps[3] = {kStepUVMoveCommand, kStepUVRotateCommand, kStepUVSizeCommand};
  const ToolMode uvTools[3] = {kStepUVMoveDrag, kStepUVRotateDrag, kStepUVSizeDrag};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(left(uvSteps[i]), uvTools[i]);
  // A list click or a typed turn leaves the tool the step before left.
  const std::vector<COperation> steps = {COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""),
                                         COperation(kStepRotateCommand, 0, 0, 0, "", kPanelRotate, ""),
                                         COperation(kStepModelListClick, 0, 2, 0, "", kPanelRotate, ""),
                                         COperation(kStepRotateX, 0, 0, 0, "", kPanelRotate, "")};
  EXPECT_EQ(undo::ToolModeLeftBy(steps, 3), kStepRotateDrag);
  EXPECT_EQ(undo::ToolModeLeftBy(steps, 0), kStepNone);
}

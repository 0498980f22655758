#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QStyle>

#include "FrameParts.h"
#include "ShellFixture.h"
#include "operations/ToolCommands.h"
#include "support/Waiting.h"

using fixtures::CountingPanel;
using fixtures::ShellTest;

TEST_F(ShellTest, PanelViewIdsFollowTheCreationOrder) {
  CMainFrame& frame = Start();
  // Panels are added in the order blank, scale, rotate, move, select, range select, model,
  // material, then plane to UV mapping, and numbered from 1; `expected` is by stored number.
  const int expected[kPanelCount] = {1, 7, 8, 5, 6, 4, 3, 2, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
  for (int number = 0; number < kPanelCount; ++number) {
    const Panel panel = PanelFromNumber(number);
    EXPECT_EQ(frame.PanelViewId(panel), expected[number]) << "panel " << panel;
    // The column's pages are in the order of adding too: id n is page n - 1.
    EXPECT_EQ(fixtures::PanelOnPage(frame, expected[number] - 1), frame.PanelView(panel));
    // The view found for a panel reports that same panel back, so the lookup goes both ways.
    EXPECT_EQ(frame.PanelView(panel)->PanelIndex(), panel);
  }
  // The page count equals kPanelCount, so the column holds no page beyond the panels checked
  // above.
  EXPECT_EQ(fixtures::PanelColumn(frame)->count(), kPanelCount);
}

TEST_F(ShellTest, SwitchPropertyViewRefreshesEachPanelAsItNeeds) {
  CMainFrame& frame = Start();
  struct Case {
    Panel panel;
    int initial, center, position, scale, divisions;
  };
  // Each row gives how many initial, center, position, scale and division refreshes one switch
  // causes. Plane gets all but the center refresh, box and ring get the three field refreshes
  // without an initial one, and rotate and scale get only a center refresh.
  const Case cases[] = {
      {kPanelModel, 1, 0, 0, 0, 0},       {kPanelMaterial, 1, 0, 0, 0, 0}, {kPanelSelect, 1, 0, 0, 0, 0},
      {kPanelRangeSelect, 0, 0, 0, 0, 0}, {kPanelMove, 0, 0, 0, 0, 0},     {kPanelRotate, 0, 1, 0, 0, 0},
      {kPanelScale, 0, 1, 0, 0, 0},       {kPanelPlane, 1, 0, 1, 1, 1},    {kPanelBox, 0, 0, 1, 1, 1},
      {kPanelRing, 0, 0, 1, 1, 1},        {kPanelPolygon, 1, 0, 0, 0, 0},  {kPanelFreeze, 1, 0, 0, 0, 0},
      {kPanelUVMapping, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CountingPanel* panel = Counting(c.panel);
    // Counters are zeroed for each case, so counts left by earlier switches or by Start do not add
    // in.
    panel->Clear();
    // Every switch empties the face under construction and the face-tool clicks.
    theScene.m_clicks.push_back(FaceToolClick{});
    theScene.m_polygon.m_vertices.push_back(CVector(1, 2, 3));
    frame.SwitchPropertyView(c.panel);
    EXPECT_EQ(theStepLog.m_currentPanel, c.panel);
    EXPECT_EQ(frame.CurrentPanelViewId(), frame.PanelViewId(c.panel));
    EXPECT_EQ(fixtures::ShownPanel(frame), panel);
    EXPECT_TRUE(theScene.m_clicks.empty());
    EXPECT_TRUE(theScene.m_polygon.m_vertices.empty());
    EXPECT_EQ(panel->initialUpdates, c.initial) << "panel " << c.panel;
    EXPECT_EQ(panel->centerUpdates, c.center) << "panel " << c.panel;
    EXPECT_EQ(panel->positionUpdates, c.position) << "panel " << c.panel;
    EXPECT_EQ(panel->scaleUpdates, c.scale) << "panel " << c.panel;
    EXPECT_EQ(panel->divisionUpdates, c.divisions) << "panel " << c.panel;
  }
}

TEST_F(ShellTest, SwitchPropertyViewSamePanelAndOutOfRangeRules) {
  CMainFrame& frame = Start();
  // The select and range panels set their tool's mode whatever the caller chose.
  theScene.m_toolMode = kStepSelectObject;
  frame.SwitchPropertyView(kPanelSelect);
  EXPECT_EQ(theScene.m_toolMode, kStepSelectTool);
  theScene.m_toolMode = kStepRangeSelectDrag;
  frame.SwitchPropertyView(kPanelRangeSelect);
  EXPECT_EQ(theScene.m_toolMode, kStepRangeSelectTool);

  // The model and material panels run their initial update again even when already shown.
  frame.SwitchPropertyView(kPanelModel);
  // Clearing after the first switch leaves only the second switch to the same panel counted, and
  // it still gives one initial update.
  Counting(kPanelModel)->Clear();
  frame.SwitchPropertyView(kPanelModel);
  EXPECT_EQ(Counting(kPanelModel)->initialUpdates, 1);

  // A number no panel has is stored (steps keep it) and shows nothing new.
  frame.SwitchPropertyView(PanelFromNumber(30));
  EXPECT_EQ(theStepLog.m_currentPanel, PanelFromNumber(30));
  EXPECT_EQ(frame.CurrentPanelViewId(), frame.PanelViewId(kPanelModel));
  // The new step takes whatever panel number is stored, even one with no view.
  COperation* step = frame.AddWorkStep(kStepSelectTool, 0, 0, 0);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->m_panel, PanelFromNumber(30));
  frame.SwitchPropertyView(kPanelNone);
  // kPanelNone shows the view with id 1, the first panel added.
  EXPECT_EQ(frame.CurrentPanelViewId(), 1);
  EXPECT_EQ(frame.AddWorkStep(kStepSelectTool, 0, 0, 0)->m_panel, kPanelNone);
}

TEST_F(ShellTest, ColumnsFollowTheWindowAboveTheThresholdsOnly) {
  CMainFrame& frame = Start();
  // The middle column is the window width less 370: 1000 gives 630 and 800 gives 430. The model
  // list gets half of the height less 50: (700 - 50) / 2 = 325.
  frame.resize(1000, 700);
  QCoreApplication::processEvents();
  auto widths = [&] {
    std::vector<int> w;
    for (QWidget* column : fixtures::Columns(frame)) w.push_back(column->width());
    return w;
  };
  ASSERT_EQ(widths().size(), 3u);
  EXPECT_EQ(widths()[0], 200);
  EXPECT_EQ(widths()[1], 630);
  EXPECT_EQ(fixtures::Part<QWidget>(frame, "displayBar")->height(), 25);
  EXPECT_EQ(fixtures::Part<QWidget>(frame, "modelList")->height(), (700 - 50) / 2);
  frame.resize(800, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(widths()[1], 430);
  // The window is never made narrower than its least size: there the columns still follow it.
  frame.resize(460, 600);
  QCoreApplication::processEvents();
  // The least width is above 470, so asking for 460 leaves the window at its least width.
  ASSERT_GT(frame.minimumWidth(), 470);
  EXPECT_EQ(frame.width(), frame.minimumWidth());
  EXPECT_EQ(widths()[1], frame.minimumWidth() - 370);
  EXPECT_EQ(widths()[2], 370 - 200 - 2 * 4);  // the right column beside the two bars
  // Too narrow (only a program could make it so): the middle column keeps its width as far as
  // the window has room for it (it is not made width - 370), and the right one takes what is left.
  frame.resize(800, 600);
  // The least size is removed here so that the 460 request takes effect.
  frame.setMinimumSize(0, 0);
  frame.resize(460, 600);
  QCoreApplication::processEvents();
  // Room is the splitter width less the 200-pixel left column and one 4-pixel handle, so it is
  // below the 430 the middle column had at 800.
  const int room = fixtures::Part<QWidget>(frame, "outerSplitter")->width() - 200 - 4;  // beside the left column
  ASSERT_LT(room, 430);
  EXPECT_EQ(widths()[0], 200);
  EXPECT_EQ(widths()[1], room);
  EXPECT_EQ(widths()[2], 0);
}

namespace {
// Linear search of the tool table; returns nullptr for a command that has no entry.
const ToolCommand* FindToolCommand(int command) {
  for (const ToolCommand& tool : ToolCommands())
    if (tool.command == command) return &tool;
  return nullptr;
}
}  // namespace

TEST_F(ShellTest, EveryToolCommandRecordsItsStepOnItsPanelAndChecksItsButton) {
  CMainFrame& frame = Start();
  struct Case {
    int command, toolMode;
    Panel panel;
    int stepType, toolbar, button;
  };
  // Fields: the command, the tool mode it leaves, its panel, the step type it records, its toolbar
  // (128 is the main bar) and its button index there. The mode can differ from the step type: move
  // records 141 but leaves mode 142.
  const Case cases[] = {
      {ID_TOOL_SELECT, 105, kPanelSelect, 105, 311, 0},
      {ID_TOOL_RANGE_SELECT, 129, kPanelRangeSelect, 129, 311, 1},
      {ID_TOOL_MOVE, 142, kPanelMove, 141, 311, 3},
      {ID_TOOL_ROTATE, 160, kPanelRotate, 159, 311, 4},
      {ID_TOOL_SCALE, 178, kPanelScale, 177, 311, 5},
      {ID_TOOL_PLANE, 198, kPanelPlane, 195, 311, 7},
      {ID_TOOL_BOX, 225, kPanelBox, 222, 311, 8},
      {ID_TOOL_SPHERE, 254, kPanelSphere, 251, 311, 9},
      {ID_TOOL_CYLINDER, 280, kPanelCylinder, 277, 311, 10},
      {ID_TOOL_CONE, 307, kPanelCone, 304, 311, 11},
      {ID_TOOL_RING, 334, kPanelRing, 331, 311, 12},
      {ID_TOOL_POLYGON, 364, kPanelPolygon, 358, 311, 14},
      {ID_TOOL_PAINT, 378, kPanelPaint, 376, 311, 16},
      {ID_TOOL_DELETE_FACE, 392, kPanelNone, 391, 311, 17},
      {ID_TOOL_FLIP, 404, kPanelFlip, 403, 311, 18},
      {ID_TOOL_DOUBLE_SIDED, 418, kPanelDoubleSided, 418, 311, 19},
      {ID_TOOL_WELD_SEPARATE, 432, kPanelWeldSeparate, 432, 311, 20},
      {ID_TOOL_FACE_FROM_LINE, 447, kPanelNone, 446, 311, 21},
      {ID_TOOL_EXTRUDE, 460, kPanelExtrude, 458, 311, 22},
      {ID_TOOL_MIRROR, 475, kPanelMirror, 475, 311, 23},
      {ID_TOOL_COMPLETE, 3, kPanelNone, 3, 128, 16},
      {ID_TOOL_FREEZE, 489, kPanelFreeze, 489, 311, 24},
      {ID_TOOL_DIAGONAL, 505, kPanelDiagonal, 503, 311, 25},
      {ID_TOOL_KNIFE, 525, kPanelKnife, 523, 311, 26},
      {ID_TOOL_UV_MAPPING, 543, kPanelUVMapping, 540, 311, 28},
  };
  // The table and the case list have the same size, so every tool command is covered here.
  ASSERT_EQ(ToolCommands().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QAction* action = frame.Action(c.command);
    ASSERT_NE(action, nullptr);
    // The button sits at its place on its toolbar (separators counted).
    QToolBar* bar = c.toolbar == 128 ? fixtures::MainToolBar(frame) : fixtures::ToolsBar(frame);
    ASSERT_GT(bar->actions().size(), c.button);
    EXPECT_EQ(bar->actions()[c.button], action);

    // The flag is cleared each time, so the modified title can only come from this trigger.
    frame.Document().SetModifiedFlag(false);
    const size_t before = theScene.m_steps.size();
    action->trigger();
    ASSERT_EQ(theScene.m_steps.size(), before + 1);
    const COperation& step = theScene.m_steps.back();
    EXPECT_EQ(step.m_type, StepFromNumber(c.stepType));
    EXPECT_EQ(step.m_panel, c.panel);
    // The new step becomes the current one, at the last index.
    EXPECT_EQ(theScene.m_currentStep, static_cast<int>(theScene.m_steps.size()) - 1);
    EXPECT_EQ(theScene.m_toolMode, StepFromNumber(c.toolMode));
    EXPECT_EQ(theStepLog.m_currentPanel, c.panel);
    EXPECT_EQ(fixtures::ShownPanel(frame), frame.PanelView(c.panel));
    EXPECT_TRUE(fixtures::TitleSaysModified(frame));
    // Exactly this tool's button is pressed.
    for (const Case& other : cases)
      EXPECT_EQ(frame.Action(other.command)->isChecked(), other.command == c.command) << other.command;
  }
  // Every step kept its line in the (hidden) list.
  EXPECT_EQ(theStepLog.m_list->LineCount(), static_cast<int>(std::size(cases)));
}

TEST_F(ShellTest, ToolCommandsResetTheirParametersAndRecordTheOldOnes) {
  CMainFrame& frame = Start();
  // With divisions (3, 5, 7) and scale (10, 20, 30) set first, the first box step records these
  // old values, the scale as six-decimal text.
  theScene.m_divisions = CVector(3, 5, 7);
  theScene.m_scale = CVector(10, 20, 30);
  frame.Action(ID_TOOL_BOX)->trigger();  // box
  const COperation first = theScene.m_steps.back();
  EXPECT_EQ(first.m_param1, 3);
  EXPECT_EQ(first.m_param2, 5);
  EXPECT_EQ(first.m_param3, 7);
  EXPECT_EQ(first.m_text, "10.000000,20.000000,30.000000");
  // The first trigger reset the box parameters, so the second step records divisions of 1 and
  // scales of 200.
  frame.Action(ID_TOOL_BOX)->trigger();
  const COperation second = theScene.m_steps.back();
  EXPECT_EQ(second.m_type, kStepBoxCommand);
  EXPECT_EQ(second.m_param1, 1);
  EXPECT_EQ(second.m_param3, 1);
  EXPECT_EQ(second.m_text, "200.000000,200.000000,200.000000");

  frame.Action(ID_TOOL_SPHERE)->trigger();  // sphere: the third division is 0
  EXPECT_EQ(theScene.m_divisions.m_x, 8);
  EXPECT_EQ(theScene.m_divisions.m_y, 8);
  EXPECT_EQ(theScene.m_divisions.m_z, 0);
  frame.Action(ID_TOOL_RING)->trigger();  // ring: the second size is the thickness
  EXPECT_EQ(theScene.m_scale.m_y, 100);
  EXPECT_EQ(theScene.m_divisions.m_x, 16);

  theScene.m_currentModel = 0;
  theScene.m_currentMaterial = 0;
  // A second material makes index 1 valid before it is chosen.
  theScene.m_materials.push_back(CMaterial());
  theScene.m_currentMaterial = 1;
  frame.Action(ID_TOOL_PAINT)->trigger();  // paint keeps the current material
  EXPECT_EQ(theScene.m_steps.back().m_param1, 1);
  frame.Action(ID_TOOL_SELECT)->trigger();  // select resets the select mode
  EXPECT_EQ(theScene.m_selectMode, kSelectNormal);
}

TEST_F(ShellTest, UVCommandKeepsThePlaneAndTheUVsItReplaces) {
  CMainFrame& frame = Start();
  CModel& model = theScene.m_models[0];
  model.m_vertices = {CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0)};
  CFace face(0);
  face.SetVertices({0, 1, 2});
  face.m_uvs = {CUV(0.1f, 0.2f), CUV(0.3f, 0.4f), CUV(0.5f, 0.6f)};
  face.m_isSelected = true;
  // Both faces are selected, but only the first has UVs. The step is expected to keep that face's
  // three UVs for undo and to list index 1 as the face that had none.
  model.m_faces = {face, face};
  model.m_faces[1].m_uvs.clear();
  theScene.m_position = CVector(1, 2, 3);
  theScene.m_rotation = CVector(4, 5, 6);
  theScene.m_scale = CVector(7, 8, 9);
  frame.Action(ID_TOOL_UV_MAPPING)->trigger();
  const COperation& step = theScene.m_steps.back();
  EXPECT_EQ(step.m_type, kStepUVCommand);
  EXPECT_EQ(step.m_text,
            "1.000000,2.000000,3.000000,4.000000,5.000000,6.000000,7.000000,8.000000,9.000000");
  ASSERT_EQ(step.m_undoPositions.size(), 1u);
  ASSERT_EQ(step.m_undoPositions[0].size(), 3u);
  EXPECT_EQ(step.m_undoPositions[0][2].m_vertex, 2);
  EXPECT_FLOAT_EQ(step.m_undoPositions[0][2].m_x, 0.5f);
  EXPECT_FLOAT_EQ(step.m_undoPositions[0][2].m_y, 0.6f);
  ASSERT_EQ(step.m_undoIndices.size(), 1u);
  EXPECT_EQ(step.m_undoIndices[0], std::vector<int>({1}));
  // The command also resets the plane: position z becomes 200 and rotation x becomes 90.
  EXPECT_EQ(theScene.m_position.m_z, 200);
  EXPECT_EQ(theScene.m_rotation.m_x, 90);
}

TEST(ToolTable, PressedRangesHaveTheirGaps) {
  struct Case {
    int command, toolMode;
    bool pressed;
  };
  // Each row pairs a tool mode with whether the button counts as pressed. The ranges have gaps:
  // box is pressed at 229 and 231 but not at 230 or 241.
  const Case cases[] = {
      {ID_TOOL_BOX, 230, false},         {ID_TOOL_BOX, 231, true},
      {ID_TOOL_BOX, 241, false},         {ID_TOOL_BOX, 229, true},
      {ID_TOOL_KNIFE, 525, true},        {ID_TOOL_KNIFE, 526, false},
      {ID_TOOL_KNIFE, 527, true},        {ID_TOOL_KNIFE, 528, false},
      {ID_TOOL_KNIFE, 529, true},        {ID_TOOL_UV_MAPPING, 540, true},
      {ID_TOOL_UV_MAPPING, 541, false},  {ID_TOOL_UV_MAPPING, 548, false},
      {ID_TOOL_UV_MAPPING, 556, true},   {ID_TOOL_DELETE_FACE, 391, false},
      {ID_TOOL_DELETE_FACE, 392, true},  {ID_TOOL_FACE_FROM_LINE, 446, false},
      {ID_TOOL_RANGE_SELECT, 130, true}, {ID_TOOL_SELECT, 118, true},
      {ID_TOOL_SELECT, 119, false},
  };
  for (const Case& c : cases) {
    const ToolCommand* tool = FindToolCommand(c.command);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(IsToolPressed(*tool, StepFromNumber(c.toolMode)), c.pressed) << c.command << " at " << c.toolMode;
  }
}

TEST_F(ShellTest, ButtonsFollowToolModeChangesMadeElsewhere) {
  CMainFrame& frame = Start();
  // A panel radio or an undo changes the tool mode and renders: the buttons follow.
  theScene.m_toolMode = kStepBoxSize;
  // Only the mode changes and Render is called, with no action triggered, so the check button
  // follows through the render.
  theScene.Render();
  EXPECT_TRUE(frame.Action(ID_TOOL_BOX)->isChecked());
  theScene.m_toolMode = StepFromNumber(230);
  theScene.Render();
  EXPECT_FALSE(frame.Action(ID_TOOL_BOX)->isChecked());
  // The selectability switches carry their flags and record nothing.
  const size_t steps = theScene.m_steps.size();
  // The first trigger clears the flag and unchecks the button. The second sets the flag again.
  frame.Action(ID_SELECTABLE_VERTEX)->trigger();
  EXPECT_FALSE(theScene.m_verticesSelectable);
  EXPECT_FALSE(frame.Action(ID_SELECTABLE_VERTEX)->isChecked());
  frame.Action(ID_SELECTABLE_VERTEX)->trigger();
  EXPECT_TRUE(theScene.m_verticesSelectable);
  EXPECT_EQ(theScene.m_steps.size(), steps);
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
}

TEST_F(ShellTest, ViewDragsRefreshTheFieldsOfTheToolsOwnPanel) {
  CMainFrame& frame = Start();
  for (Panel panel : {kPanelSphere, kPanelUVMapping}) Counting(panel)->Clear();
  // Counts reach the sphere panel although it is not the shown panel.
  frame.OnToolFieldsChanged(kStepSphereMove);  // sphere position drag, panel not shown
  frame.OnToolFieldsChanged(kStepSphereSize);  // sphere size drag
  frame.OnToolFieldsChanged(kStepUVRotateDrag);  // UV rotation drag
  frame.OnToolFieldsChanged(kStepSphereMoveX);  // not a drag that changes fields
  EXPECT_EQ(Counting(kPanelSphere)->positionUpdates, 1);
  EXPECT_EQ(Counting(kPanelSphere)->scaleUpdates, 1);
  EXPECT_EQ(Counting(kPanelSphere)->divisionUpdates, 0);
  EXPECT_EQ(Counting(kPanelUVMapping)->rotationUpdates, 1);
  EXPECT_EQ(Counting(kPanelUVMapping)->positionUpdates, 0);
  // No refresh switches panels: the current panel stays kPanelNone.
  EXPECT_EQ(theStepLog.m_currentPanel, kPanelNone);
}

TEST_F(ShellTest, TheProgramsOwnPanelsTakeEveryToolCommand) {
  FrameOptions options = Options();
  // With no makePanel hook, the frame builds its real panels rather than counting ones.
  options.makePanel = nullptr;  // the panels as the program builds them
  m_frame = ProcessShellCommand(CommandLineInfo{}, options);
  ASSERT_TRUE(m_frame);
  for (const ToolCommand& tool : ToolCommands()) {
    SCOPED_TRACE(tool.command);
    m_frame->Action(tool.command)->trigger();
    EXPECT_EQ(theScene.m_steps.back().m_type, tool.stepType);
    EXPECT_EQ(fixtures::ShownPanel(*m_frame), m_frame->PanelView(tool.panel));
    EXPECT_EQ(m_frame->PanelView(tool.panel)->PanelIndex(), tool.panel);
  }
  // No command caused a message with the real panels.
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ShellTest, CameraPresetsKeepTheDistanceAndRecordNothing) {
  CMainFrame& frame = Start();
  // The preset zeroes x and y, keeps the -800 distance and clears the rotation's selection.
  theScene.m_camera.m_translate = CVector(12, 34, -800);
  theScene.m_camera.m_rotate = CVector(5, 6, 7);
  theScene.m_camera.m_rotate.m_isSelected = true;
  const size_t steps = theScene.m_steps.size();
  frame.Action(ID_VIEW_PITCH_PLUS90)->trigger();  // F2: from above
  EXPECT_EQ(theScene.m_camera.m_translate.m_x, 0);
  EXPECT_EQ(theScene.m_camera.m_translate.m_y, 0);
  EXPECT_EQ(theScene.m_camera.m_translate.m_z, -800);
  EXPECT_EQ(theScene.m_camera.m_rotate.m_x, 90);
  EXPECT_FALSE(theScene.m_camera.m_rotate.m_isSelected);
  theScene.m_camera.m_translate.m_y = 50;
  // y is set to 50 first, so the check shows this preset leaves the height alone.
  frame.Action(ID_VIEW_BACK)->trigger();  // Shift+F3: from behind keeps the height
  EXPECT_EQ(theScene.m_camera.m_translate.m_y, 50);
  EXPECT_EQ(theScene.m_camera.m_rotate.m_y, 180);
  // Only the key binding is read here; nothing is triggered.
  EXPECT_EQ(frame.Action(ID_VIEW_YAW_MINUS90)->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(theScene.m_steps.size(), steps);
  EXPECT_FALSE(fixtures::TitleSaysModified(frame));
}

TEST_F(ShellTest, BothToolbarsShareOneButtonSizeThatHoldsEveryCaption) {
  CMainFrame& frame = Start();
  // Size is taken from the first button found, and every later button must match it.
  QSize size;
  int buttons = 0;
  for (QToolBar* bar : {fixtures::MainToolBar(frame), fixtures::ToolsBar(frame)}) {
    for (QAction* action : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
      if (!button) continue;
      ++buttons;
      if (size.isEmpty()) size = button->size();
      EXPECT_EQ(button->size(), size) << action->iconText().toStdString();
      // The style's frame width is taken off both sides before the caption's advance is compared.
      const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 2 * frame)
          << action->iconText().toStdString();
      EXPECT_LE(button->sizeHint().height(), button->height()) << action->iconText().toStdString();
    }
  }
  // 13 buttons on the main bar and 24 on the tools bar.
  EXPECT_EQ(buttons, 13 + 24);
}

TEST_F(ShellTest, TheToolbarsFitTheWindowAsItOpens) {
  CMainFrame& frame = Start();
  // Visibility is read only once the window is exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  for (QToolBar* bar : {fixtures::MainToolBar(frame), fixtures::ToolsBar(frame)})
    for (QAction* action : bar->actions())
      if (!action->isSeparator()) {
        EXPECT_TRUE(bar->widgetForAction(action)->isVisible()) << action->iconText().toStdString();
      }
}

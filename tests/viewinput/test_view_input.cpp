// The view's input arithmetic and the steps that button release records, with the pick
// scripted instead of drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "operations/PickHits.h"
#include "operations/ViewInput.h"
#include "platform/Host.h"
#include "scene/PrimitiveFamilies.h"
#include "scene/StepLog.h"
#include "tests/support/FakeStepList.h"
#include "tests/support/Fixtures.h"

namespace {

// Answers the view's shell calls from fields the test sets: Pick counts itself and returns
// pickResult without drawing anything. The other overrides only record what they were given, so
// tests can check which row, tool refresh or view update a press or release asked for.
class ScriptedShell : public ViewInputShell {
 public:
  explicit ScriptedShell(CCentigrade& scene) : m_scene(scene) {}
  bool Pick(int /*x*/, int /*y*/) override {
    ++picks;
    // The scene's gizmo axis is written only when a test has scripted one, so a test that leaves
    // gizmoAxis empty keeps whatever axis the scene already had, just as a real pick would report
    // its hit.
    if (gizmoAxis) m_scene.m_gizmoAxis = *gizmoAxis;
    return pickResult;
  }
  void ShowCurrentModelRow(int row) override { rows.push_back(row); }
  void RefreshToolFields(ToolMode tool) override { refreshed.push_back(tool); }
  void UpdateAllViews() override { ++viewUpdates; }

  bool pickResult = false;
  std::optional<GizmoAxis> gizmoAxis;
  int picks = 0;
  std::vector<int> rows;
  std::vector<ToolMode> refreshed;
  int viewUpdates = 0;

 private:
  // Held by reference, so the scene must outlive the shell; the fixture declares scene before
  // shell, which guarantees that.
  CCentigrade& m_scene;
};

class ViewInputTest : public ::testing::Test {
 protected:
  // Each test starts with steps going into the fake list and the Move panel current. The scene
  // holds one cube with an unrotated camera and has been rendered once before any input arrives.
  void SetUp() override {
    log.m_list = &list;
    log.m_currentPanel = kPanelMove;
    scene.m_models = {fixtures::Cube()};
    scene.m_camera.m_rotate = CVector(0, 0, 0);
    scene.Render();
  }
  // A left drag from (x, y) through the given moves, released at the last point.
  void LeftDrag(int x, int y, std::initializer_list<std::pair<int, int>> moves) {
    input.LButtonDown(x, y);
    for (auto [mx, my] : moves) input.MouseMove(mx, my, kLeftButton);
    // The release point is the last move, or the press point itself when the move list is empty,
    // so LeftDrag(x, y, {}) is a plain click.
    const auto last = moves.size() ? *(moves.end() - 1) : std::pair<int, int>(x, y);
    input.LButtonUp(last.first, last.second);
  }
  // m_steps.size() is converted to int so it compares cleanly with the int literals in the
  // assertions.
  int StepCount() const { return static_cast<int>(scene.m_steps.size()); }

  // Declaration order is construction order. host comes before hostScope, which takes its address.
  // scene comes before log, shell and input, which all hold it. SetUp points log at list only
  // after both exist.
  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  CCentigrade scene;
  StepLog log{scene};
  fixtures::FakeStepList list;
  ScriptedShell shell{scene};
  ViewInput input{scene, log, shell};
};

// Worked cases, each step a tenth of the delta: 100 with +120 gives 112, and with -120 gives 88.
// 100 with +15 gives 101.5. 5 with -120 would reach -7 and stops at 1. A delta of 1 << 20 counts
// as 32767, giving 3376.7.
TEST_F(ViewInputTest, WheelZoomsByATenthOfTheDeltaAndStopsAtOne) {
  struct Case {
    float zoom;
    int delta;
    float expected;
  } cases[] = {
      {5, -120, 1}, {100, 120, 112}, {100, -120, 88}, {1, -1200, 1}, {100, 15, 101.5f},
      {100, 1 << 20, 100 + 32767 / 10.0f},  // at most what a 16-bit wheel delta can hold
  };
  // Only m_zoom is reset between cases, so each case expects the wheel to keep no state of its own
  // from the one before.
  for (const Case& c : cases) {
    scene.m_zoom = c.zoom;
    input.MouseWheel(c.delta);
    EXPECT_FLOAT_EQ(scene.m_zoom, c.expected) << c.zoom << " " << c.delta;
  }
}

TEST_F(ViewInputTest, CameraMovesByButton) {
  // Both buttons: zoom by (dx + dy) / 10, at least 1.
  scene.m_zoom = 100;
  input.LButtonDown(0, 0);
  input.RButtonDown(0, 0);
  input.MouseMove(10, 10, kLeftButton | kRightButton);
  EXPECT_FLOAT_EQ(scene.m_zoom, 102);
  // From (10, 10) to (-2000, 10), dx + dy is -2010, a change of -201; 102 - 201 is -99, which
  // stops at 1.
  input.MouseMove(-2000, 10, kLeftButton | kRightButton);
  EXPECT_FLOAT_EQ(scene.m_zoom, 1);
  input.LButtonUp(-2000, 10);
  input.RButtonUp();

  // Right alone orbits: right turns about Y, down about X.
  input.RButtonDown(0, 0);
  // At this pixel ratio each pixel is one degree. The first move (dx 5) turns Y by 5, and the
  // second (dy 3 from the last point) turns X by 3.
  input.MouseMove(5, 0, kRightButton);
  input.MouseMove(5, 3, kRightButton);
  EXPECT_FLOAT_EQ(scene.m_camera.m_rotate.m_y, 5);
  EXPECT_FLOAT_EQ(scene.m_camera.m_rotate.m_x, 3);
  input.RButtonUp();

  // Middle pans, y upwards.
  const CVector before = scene.m_camera.m_translate;
  // From (5, 3) to (8, 7): dx 3 moves x by +3, and dy 4 moves y by -4 because screen y grows
  // downward.
  input.MButtonDown(5, 3);
  input.MouseMove(8, 7, kMiddleButton);
  EXPECT_FLOAT_EQ(scene.m_camera.m_translate.m_x, before.m_x + 3);
  EXPECT_FLOAT_EQ(scene.m_camera.m_translate.m_y, before.m_y - 4);

  // No button: only the point follows.
  input.MouseMove(100, 100, 0);
  // A move with no button flags only updates m_lastPoint; the camera keeps its earlier pan.
  EXPECT_EQ(input.m_lastPoint[0], 100);
  EXPECT_FLOAT_EQ(scene.m_camera.m_translate.m_x, before.m_x + 3);
  EXPECT_FALSE(host.modified);  // viewing is no edit
}

TEST_F(ViewInputTest, MoveDragFollowsTheHandle) {
  scene.m_toolMode = kStepMoveDrag;
  scene.m_models[0].m_vertices[6].m_isSelected = true;  // (1, 1, 1)
  shell.pickResult = true;
  shell.gizmoAxis = kGizmoZ;
  // Vertex 6 starts at z = 1. A 10-pixel drag on the Z handle ends at 11, so with this fixture's
  // view one pixel moves one unit. The recorded step carries the 10 in m_param3, the Z slot.
  LeftDrag(100, 100, {{100, 110}});  // straight down on Z
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[6].m_z, 11);
  EXPECT_FLOAT_EQ(input.m_dragTotal.m_z, 10);
  ASSERT_EQ(StepCount(), 1);
  EXPECT_EQ(scene.m_steps[0].m_type, kStepMoveDrag);
  EXPECT_FLOAT_EQ(scene.m_steps[0].m_param3, 10);
  EXPECT_TRUE(host.modified);

  // The second drag records a second step, m_steps[1]. Two 5-pixel moves on X add up to 10, moving
  // both the vertex (1 to 11) and the gizmo centre m_position by that total.
  shell.gizmoAxis = kGizmoX;
  const float x = scene.m_position.m_x;
  LeftDrag(100, 100, {{105, 100}, {110, 100}});  // right on X
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[6].m_x, 11);
  EXPECT_FLOAT_EQ(scene.m_position.m_x, x + 10);
  EXPECT_FLOAT_EQ(scene.m_steps[1].m_param1, 10);
}

TEST_F(ViewInputTest, ScaleDragOnTheCentreBoxAndItsClamp) {
  scene.m_toolMode = kStepScaleDrag;
  scene.m_position = CVector(0, 0, 0);
  scene.m_models[0].m_vertices[6].m_isSelected = true;
  shell.pickResult = true;
  shell.gizmoAxis = kGizmoFree;
  input.LButtonDown(100, 100);
  scene.m_position = CVector(0, 0, 0);  // the pick's gizmo update is not run by the script
  // 20 pixels right on the free centre box gives a factor of 1.2: the vertex x goes from 1 to 1.2.
  // All three components of m_dragTotal take the same factor, since the box scales uniformly.
  input.MouseMove(120, 100, kLeftButton);
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[6].m_x, 1.2f);
  EXPECT_FLOAT_EQ(input.m_dragTotal.m_x, 1.2f);
  EXPECT_FLOAT_EQ(input.m_dragTotal.m_y, 1.2f);
  EXPECT_FLOAT_EQ(input.m_dragTotal.m_z, 1.2f);
  // A fast drag to the left shrinks to a hundredth at most, never through the centre.
  input.MouseMove(-400, 100, kLeftButton);
  // The jump to -400 would scale through zero, so it is clamped to a factor of 0.01. m_dragTotal
  // becomes 1.2 × 0.01 = 0.012, and vertex y stays positive instead of crossing the centre.
  EXPECT_NEAR(scene.m_models[0].m_vertices[6].m_x, 0.012f, 1e-6);
  EXPECT_GT(scene.m_models[0].m_vertices[6].m_y, 0);
  EXPECT_NEAR(input.m_dragTotal.m_x, 0.012f, 1e-6);
  input.LButtonUp(-400, 100);
  ASSERT_EQ(StepCount(), 1);
  EXPECT_NEAR(scene.m_steps[0].m_param1, 0.012f, 1e-6);
}

TEST_F(ViewInputTest, PrimitiveSizeDragsChangeTheirAxes) {
  struct Case {
    int tool;
    GizmoAxis axis;
    CVector change;
  } cases[] = {
      {260, kGizmoY, CVector(7, 0, 0)}, {260, kGizmoZ, CVector(7, 0, 0)}, {260, kGizmoFree, CVector(7, 7, 7)},
      {203, kGizmoZ, CVector(7, 0, 0)}, {203, kGizmoY, CVector(0, 7, 0)}, {231, kGizmoZ, CVector(0, 0, 7)},
  };
  shell.pickResult = true;
  log.m_currentPanel = kPanelSphere;
  // The scale is reset each case but steps pile up, so only m_steps.back() is this case's step.
  // Read from the table: 260 grows only x on any single axis, 203 maps Z to x and Y to y, 231
  // grows z on Z. The free handle grows all three by the same 7-pixel drag.
  for (const Case& c : cases) {
    scene.m_toolMode = StepFromNumber(c.tool);
    scene.m_scale = CVector(200, 200, 200);
    shell.gizmoAxis = c.axis;
    shell.refreshed.clear();
    LeftDrag(50, 50, {{57, 50}});
    EXPECT_FLOAT_EQ(scene.m_scale.m_x, 200 + c.change.m_x) << c.tool << " " << GizmoAxisNumber(c.axis);
    EXPECT_FLOAT_EQ(scene.m_scale.m_y, 200 + c.change.m_y) << c.tool << " " << GizmoAxisNumber(c.axis);
    EXPECT_FLOAT_EQ(scene.m_scale.m_z, 200 + c.change.m_z) << c.tool << " " << GizmoAxisNumber(c.axis);
    EXPECT_EQ(shell.refreshed, std::vector<ToolMode>{StepFromNumber(c.tool)});
    // The step keeps the new size and, as its text, the size before the drag.
    EXPECT_EQ(scene.m_steps.back().m_type, StepFromNumber(c.tool));
    // Each component is printed with six decimals and joined by commas, so a size of 200 on every
    // axis reads "200.000000,200.000000,200.000000".
    EXPECT_EQ(scene.m_steps.back().m_text, "200.000000,200.000000,200.000000");
  }
}

TEST_F(ViewInputTest, EveryPrimitivesMoveAndSizeToolsDragAndRecordButItsDivisionToolDoesNot) {
  shell.pickResult = true;
  shell.gizmoAxis = kGizmoFree;
  const CVector position(10, 20, 30), size(200, 200, 200);
  auto moved = [](const CVector& a, const CVector& b) { return a.m_x != b.m_x || a.m_y != b.m_y || a.m_z != b.m_z; };
  for (const PrimitiveFamily& family : kPrimitiveFamilies) {
    log.m_currentPanel = family.m_panel;
    // Each family lists three tool codes by group. The move group may change only m_position and
    // the size group only m_scale. The division group must neither drag, refresh its tool fields
    // nor record a step, and DragsWithoutHit must agree on which is which.
    for (int group = 0; group < 3; ++group) {
      const ToolMode tool = family.m_toolCodes[group];
      SCOPED_TRACE(::testing::Message() << "tool " << tool);
      scene.m_toolMode = tool;
      // Steps are cleared per tool so that StepCount sees only this tool's drag.
      scene.m_steps.clear();
      scene.m_position = position;
      scene.m_scale = size;
      shell.refreshed.clear();
      const bool drags = group != kPrimitiveDivisionGroup;
      EXPECT_EQ(DragsWithoutHit(tool), drags);
      LeftDrag(50, 50, {{57, 50}});
      EXPECT_EQ(shell.refreshed, drags ? std::vector<ToolMode>{tool} : std::vector<ToolMode>{});
      EXPECT_EQ(moved(scene.m_position, position), group == kPrimitiveMoveGroup);
      EXPECT_EQ(moved(scene.m_scale, size), group == kPrimitiveSizeGroup);
      if (!drags) {
        EXPECT_EQ(StepCount(), 0);
        continue;
      }
      // The step keeps the new vector and, as its text, the one before the drag.
      ASSERT_EQ(StepCount(), 1);
      EXPECT_EQ(scene.m_steps[0].m_type, tool);
      EXPECT_EQ(scene.m_steps[0].m_text, group == kPrimitiveMoveGroup ? "10.000000,20.000000,30.000000"
                                                                      : "200.000000,200.000000,200.000000");
    }
  }
}

// expectedType 0 means no step. Read from the table: 105 on kPanelNone with a hit records type
// 106, not 105. 142 records on kPanelMove even without a hit, but nothing on kPanelNone. 378
// records only on kPanelPaint and only with a hit. A recorded step keeps the panel current at
// release and marks the host modified.
TEST_F(ViewInputTest, ReleaseRecordsTheToolPanelGroupOnlyOffPanelZero) {
  struct Case {
    int tool;
    Panel panel;
    bool pick;
    int expectedType;  // 0: nothing recorded
  } cases[] = {
      {105, kPanelNone, true, 106},       {105, kPanelSelect, false, 0},  {392, kPanelNone, true, 392},
      {142, kPanelNone, true, 0},         {142, kPanelMove, false, 142},  {160, kPanelRotate, true, 160},
      {198, kPanelNone, true, 0},         {198, kPanelSphere, true, 198}, {378, kPanelNone, true, 0},
      {378, kPanelPaint, true, 378},      {378, kPanelPaint, false, 0},   {404, kPanelFlip, true, 404},
      {543, kPanelUVMapping, false, 543}, {547, kPanelNone, false, 0},
  };
  for (const Case& c : cases) {
    scene.m_steps.clear();
    scene.m_toolMode = StepFromNumber(c.tool);
    log.m_currentPanel = c.panel;
    shell.pickResult = c.pick;
    // The flag is reset per case so that the check sees this release alone.
    host.modified = false;
    LeftDrag(10, 10, {});
    if (c.expectedType == 0) {
      EXPECT_EQ(StepCount(), 0) << c.tool << " panel " << c.panel;
    } else {
      ASSERT_EQ(StepCount(), 1) << c.tool << " panel " << c.panel;
      EXPECT_EQ(scene.m_steps[0].m_type, StepFromNumber(c.expectedType));
      EXPECT_EQ(scene.m_steps[0].m_panel, c.panel);
      EXPECT_TRUE(host.modified) << c.tool;
    }
  }
}

TEST_F(ViewInputTest, StepNumbersAndTexts) {
  shell.pickResult = true;
  scene.m_selectMode = kSelectBelt;
  scene.m_toolMode = kStepSelectTool;
  LeftDrag(1, 1, {});
  EXPECT_EQ(scene.m_steps.back().m_param1, 2);

  scene.m_toolMode = kStepRotateDrag;
  scene.m_position = CVector(1, 2, 3);
  LeftDrag(1, 1, {});
  // The rotate step's text is the pivot, taken from m_position as set just above, in six-decimal
  // comma form.
  EXPECT_EQ(scene.m_steps.back().m_text, "1.000000,2.000000,3.000000");  // the pivot

  scene.m_toolMode = kStepPaintClick;
  log.m_currentPanel = kPanelPaint;
  scene.m_currentModel = 0;
  scene.m_pickedIndex = 4;
  scene.m_pickedOldMaterial = 2;
  LeftDrag(1, 1, {});
  const COperation& paint = scene.m_steps.back();
  // The paint step carries the current model, the picked index and the material the pick replaced,
  // in m_param1 to m_param3. Its release asks the shell for exactly one view update.
  EXPECT_EQ(paint.m_param1, 0);
  EXPECT_EQ(paint.m_param2, 4);
  EXPECT_EQ(paint.m_param3, 2);
  EXPECT_EQ(shell.viewUpdates, 1);

  // The clicks that make the hit model current keep the one current before the press (for
  // their undo), and the face from an edge keeps the centre its press gave the gizmo.
  EXPECT_EQ(paint.m_text, "0");
  // The "1.000000,2.000000,3.000000" in m_text2 equals the m_position set for the rotate step
  // above, and comes after the picked index -1.
  scene.m_toolMode = kStepFaceFromLineDrag;
  scene.m_pickedIndex = -1;
  LeftDrag(1, 1, {});
  EXPECT_EQ(scene.m_steps.back().m_type, kStepFaceFromLineDrag);
  EXPECT_EQ(scene.m_steps.back().m_text, "0,0");
  EXPECT_EQ(scene.m_steps.back().m_text2, "-1,1.000000,2.000000,3.000000");
}

TEST_F(ViewInputTest, RubberBandWithoutHitRecordsNothingButResets) {
  scene.m_toolMode = kStepRangeSelectTool;
  input.LButtonDown(10, 20);
  // The rubber-band press does not pick; only the release does, exactly once.
  EXPECT_EQ(shell.picks, 0);
  input.MouseMove(50, 60, kLeftButton);
  // Slots 0 and 1 hold the press point and slots 2 and 3 the current point, so a move to (50, 60)
  // leaves 10 in slot 0 and 60 in slot 3.
  EXPECT_EQ(scene.m_rubberBand[0], 10);
  EXPECT_EQ(scene.m_rubberBand[3], 60);
  input.LButtonUp(52, 61);
  EXPECT_EQ(shell.picks, 1);
  EXPECT_EQ(StepCount(), 0);
  // With no hit nothing is recorded, and all four slots collapse to the release point: x 52 in the
  // even slots, y 61 in the odd ones.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.m_rubberBand[i], i % 2 ? 61 : 52);

  shell.pickResult = true;
  log.m_currentPanel = kPanelNone;
  LeftDrag(10, 20, {{50, 60}});
  ASSERT_EQ(StepCount(), 1);
  // With a hit, the step recorded is kStepRangeSelectDrag, not the tool's own type.
  EXPECT_EQ(scene.m_steps[0].m_type, kStepRangeSelectDrag);
}

TEST_F(ViewInputTest, ObjectSelectShowsTheModelRow) {
  scene.m_models.push_back(fixtures::Cube());
  scene.m_models[0].m_isRemoved = true;
  scene.m_currentModel = 1;
  scene.m_toolMode = kStepSelectTool;
  scene.m_selectMode = kSelectObject;
  shell.pickResult = true;
  input.LButtonDown(3, 3);
  // Model 0 is removed, so the current model 1 is the only row shown and is reported as row 0. It
  // is reported on the press, before any release.
  EXPECT_EQ(shell.rows, std::vector<int>{0});  // the only row shown
}

TEST_F(ViewInputTest, ShiftAndLostReleases) {
  input.ShiftKey(true);
  EXPECT_TRUE(scene.m_shiftDown);
  input.ShiftKey(false);
  EXPECT_FALSE(scene.m_shiftDown);
  input.ShiftKey(true);
  input.FocusLost();
  EXPECT_FALSE(scene.m_shiftDown);

  // A press whose release went to a message box: the next plain move ends the drag.
  scene.m_toolMode = kStepMoveDrag;
  scene.m_models[0].m_vertices[6].m_isSelected = true;
  shell.pickResult = true;
  shell.gizmoAxis = kGizmoX;
  input.LButtonDown(0, 0);
  // A move reporting no held button after a press ends the drag: m_leftDown drops, and the vertex
  // stays at x = 1 instead of following the 30 pixels.
  input.MouseMove(30, 0, 0);
  EXPECT_FALSE(input.m_leftDown);
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[6].m_x, 1);
}

}  // namespace

TEST_F(ViewInputTest, DragsCountLogicalPixelsOnADenseScreen) {
  // Positions arrive in device pixels; at 2x the hand moved half as far.
  scene.m_models[0].m_vertices[6].m_isSelected = true;  // (1, 1, 1)
  // d is always ten logical pixels: 10 device pixels at ratio 1 and 20 at ratio 2. Vertex x and
  // the step list carry over between ratios, which is why x is read afresh each pass and back() is
  // checked.
  for (const float ratio : {1.0f, 2.0f}) {
    SCOPED_TRACE(ratio);
    scene.m_pixelRatio = ratio;
    const int d = static_cast<int>(10 * ratio);  // ten logical pixels
    // A move on the X handle moves by the logical distance.
    scene.m_toolMode = kStepMoveDrag;
    shell.pickResult = true;
    shell.gizmoAxis = kGizmoX;
    const float x = scene.m_models[0].m_vertices[6].m_x;
    // At ratio 2 the moves are 10 and 20 device pixels, that is 5 + 5 logical, so the vertex gains
    // 10 either way.
    LeftDrag(100, 100, {{100 + d / 2, 100}, {100 + d, 100}});
    EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[6].m_x, x + 10);
    EXPECT_FLOAT_EQ(scene.m_steps.back().m_param1, 10);
    // An orbit turns a degree per logical pixel.
    scene.m_camera.m_rotate = CVector(0, 0, 0);
    input.RButtonDown(0, 0);
    // At ratio 2 this is (20, 10) device pixels, so Y turns 10 degrees and X turns 5.
    input.MouseMove(d, d / 2, kRightButton);
    input.RButtonUp();
    EXPECT_FLOAT_EQ(scene.m_camera.m_rotate.m_y, 10);
    EXPECT_FLOAT_EQ(scene.m_camera.m_rotate.m_x, 5);
    // A pan follows the pointer.
    const CVector before = scene.m_camera.m_translate;
    // At ratio 2, 20 device pixels of pan move the camera by 10.
    input.MButtonDown(0, 0);
    input.MouseMove(d, 0, kMiddleButton);
    EXPECT_FLOAT_EQ(scene.m_camera.m_translate.m_x, before.m_x + 10);
  }
}

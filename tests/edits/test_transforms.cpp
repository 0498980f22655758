/*
 * Tests the scene's selection transforms (rotate, relative move, two kinds of scale and absolute
 * set) and the rotation and screen-delta helpers. Each test builds models with Make or a fixture,
 * hands them to the scene with SetModels, sets the pivot in m_position when it matters, applies
 * one call and reads the vertices back from m_models. They check which vertices move: selected
 * ones always, marked ones under the relative transforms only, and nothing in locked or removed
 * models. They also check what the calls return and the undo data an absolute set records. Undoing
 * a rotation is shown to need the recorded pivot, and two tool modes are shown to send moves and
 * scales into m_scale.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "operations/Selection.h"
#include "operations/Transforms.h"
#include "scene/Geometry.h"
#include "tests/edits/EditFixtures.h"

using namespace edits;

namespace {

// One model with a selected vertex 0 at (1, 2, 3) and a vertex 1 at (5, 5, 5) that is only
// marked (a corner of a selected face would be).
CModel SelectedAndMarked() {
  // Vertex 2 at (9, 9, 9) is neither selected nor marked, so it is the control that no transform
  // may move.
  CModel m = Make({CVector(1, 2, 3), CVector(5, 5, 5), CVector(9, 9, 9)}, {});
  m.m_vertices[0].m_isSelected = true;
  m.m_vertices[1].m_isMarked = true;
  return m;
}

}  // namespace

TEST(Rotation, NinetyDegreesAboutEachAxisAroundTheCentre) {
  struct Case {
    int axis;
    CVector offset;
    CVector expected;
  };
  // Each row gives the axis, the vertex's offset from the centre and its offset after +90°: about
  // X, +y goes to -z; about Y, +x goes to -z; about Z, +x goes to +y.
  const Case cases[] = {
      {0, CVector(0, 1, 0), CVector(0, 0, -1)},
      {1, CVector(1, 0, 0), CVector(0, 0, -1)},
      {2, CVector(1, 0, 0), CVector(0, 1, 0)},
  };
  for (const Case& c : cases) {
    CCentigrade scene;
    const CVector centre(10, -20, 30);
    CModel m = Make({centre + c.offset}, {});
    m.m_vertices[0].m_isSelected = true;
    SetModels(scene, {m});
    // Rotations called without a pivot turn about m_position, so setting it to the centre makes
    // the expected offsets hold wherever the centre lies.
    scene.m_position = centre;
    if (c.axis == 0) scene.RotateSelectionX(90);
    if (c.axis == 1) scene.RotateSelectionY(90);
    if (c.axis == 2) scene.RotateSelectionZ(90);
    // Offsets are measured from the centre, so the test compares only the rotation, not the
    // translation.
    const CVector moved = scene.m_models[0].m_vertices[0] - centre;
    fixtures::ExpectVector(moved, c.expected.m_x, c.expected.m_y, c.expected.m_z, "axis");
  }
}

TEST(Rotation, UndoAboutTheRecordedPivotRestoresAfterTheGizmoMoved) {
  CCentigrade scene;
  CModel m = TwoQuads();
  m.m_faces[0].m_isSelected = true;
  m.m_vertices[2].m_isSelected = true;
  SetModels(scene, {m});
  // UpdateGizmoCenter derives m_position from the selection; for face 0 plus vertex 2 of TwoQuads
  // it comes out at (1, 0.5, 0).
  scene.UpdateGizmoCenter();
  const CVector pivot = scene.m_position;
  const CString text = FormatPivot(pivot);
  // FormatPivot writes each coordinate with six decimals, separated by commas.
  EXPECT_EQ(text, "1.000000,0.500000,0.000000");

  scene.RotateSelectionZ(30, pivot);
  // Undo first rebuilds the gizmo centre from the selection, which the rotation moved.
  scene.UpdateGizmoCenter();
  // The rebuilt centre is more than 1e-3 away in x plus y, so undoing about it would not bring the
  // vertices back.
  EXPECT_GT(std::fabs(scene.m_position.m_x - pivot.m_x) + std::fabs(scene.m_position.m_y - pivot.m_y), 1e-3f);
  // Turning -30 about the recorded pivot must return every vertex to its TwoQuads position.
  scene.RotateSelectionZ(-30, pivot);
  const CModel original = TwoQuads();
  for (size_t v = 0; v < original.m_vertices.size(); ++v) {
    const CVector& p = original.m_vertices[v];
    fixtures::ExpectVector(scene.m_models[0].m_vertices[v], p.m_x, p.m_y, p.m_z, "vertex back");
  }
}

TEST(Rotation, SineAndCosineAsThePanelConvertsThem) {
  float s, c;
  RotationSinCos(90, 2, s, c);
  // The sign of s depends on the axis: 90 about axis 2 gives s = -1, while 30 about axis 0 below
  // keeps +0.5.
  EXPECT_NEAR(s, -1.0f, 1e-6f);
  EXPECT_NEAR(c, 0.0f, 1e-6f);
  RotationSinCos(30, 0, s, c);
  EXPECT_NEAR(s, 0.5f, 1e-6f);
}

TEST(Transforms, MarkedVerticesFollowEverythingButTheAbsoluteEntry) {
  struct Case {
    const char* name;
    void (*apply)(CCentigrade&);
    bool markedMoves;
  };
  // markedMoves is false only for the absolute entry, which moves selected vertices alone.
  const Case cases[] = {
      {"move", [](CCentigrade& s) { s.MoveSelection(1, 0, 0); }, true},
      {"rotate", [](CCentigrade& s) { s.RotateSelectionY(45); }, true},
      {"scale drag", [](CCentigrade& s) { s.ScaleSelectionByDrag(0.5f, 0.5f, 0.5f); }, true},
      {"scale axis", [](CCentigrade& s) { s.ScaleSelectionX(2); }, true},
      {"absolute", [](CCentigrade& s) { s.SetSelectionX(-7, nullptr); }, false},
  };
  for (const Case& c : cases) {
    CCentigrade scene;
    SetModels(scene, {SelectedAndMarked()});
    // With the pivot at the origin, each relative transform moves vertex 0 off x = 1; for example
    // ScaleSelectionX(2) takes it to 2.
    scene.m_position = CVector(0, 0, 0);
    c.apply(scene);
    const CModel& m = scene.m_models[0];
    EXPECT_NE(m.m_vertices[0].m_x, 1.0f) << c.name;
    // The marked vertex counts as moved when its x leaves 5, which must happen exactly when
    // markedMoves is true.
    EXPECT_EQ(m.m_vertices[1].m_x != 5.0f, c.markedMoves) << c.name;
    EXPECT_EQ(m.m_vertices[2].m_x, 9.0f) << c.name;
  }
}

TEST(Transforms, LockedAndRemovedModelsStayPut) {
  CCentigrade scene;
  CModel locked = SelectedAndMarked();
  locked.m_state = kModelLocked;
  CModel removed = SelectedAndMarked();
  removed.m_isRemoved = true;
  SetModels(scene, {locked, removed});
  // A zero return means nothing moved; elsewhere in these tests the return equals the number of
  // vertices moved.
  EXPECT_EQ(scene.MoveSelection(3, 3, 3), 0);
  EXPECT_EQ(scene.RotateSelectionX(90), 0);
  EXPECT_EQ(scene.ScaleSelectionByDrag(1, 1, 1), 0);
  EXPECT_EQ(scene.SetSelectionY(4, nullptr), 0);
  // Vertex 0 of both models keeps x = 1 after all four calls.
  for (const CModel& m : scene.m_models) EXPECT_EQ(m.m_vertices[0].m_x, 1.0f);
}

TEST(Transforms, ScalingFractionsAndFactors) {
  CCentigrade scene;
  CModel m = Make({CVector(20, 0, 0)}, {});
  m.m_vertices[0].m_isSelected = true;
  SetModels(scene, {m});
  // The pivot sits at x = 10, so the vertex starts 10 from it.
  scene.m_position = CVector(10, 0, 0);
  scene.ScaleSelectionByDrag(0.5f, 0, 0);  // 10 from the centre becomes 15
  // The drag scales by 1 plus the fraction: 10 × 1.5 = 15 from the pivot, so x = 25.
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[0].m_x, 25.0f);
  scene.m_models[0].m_vertices[0].m_x = 20;
  scene.ScaleSelectionX(0.5f);  // the scale panel: 20 about 10 becomes 15
  // The panel's call takes the factor itself: 10 × 0.5 = 5 from the pivot, so x = 15.
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[0].m_x, 15.0f);
  scene.m_models[0].ScaleSelected(2, 1, 1, scene.m_position);  // undo's absolute form
  // Factor 2 on a distance of 5 gives 10, so x = 20, reversing the panel's halving.
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[0].m_x, 20.0f);
}

TEST(Transforms, PrimitiveAndUvToolsChangeTheSizeInsteadOfTheModels) {
  for (StepType tool : {kStepBoxSize, kStepUVSizeDrag}) {
    CCentigrade scene;
    SetModels(scene, {SelectedAndMarked()});
    scene.m_toolMode = tool;
    scene.m_scale = CVector(200, 200, 200);
    // Under these tools a move and an absolute set return 0 and leave the models alone.
    EXPECT_EQ(scene.MoveSelection(5, 5, 5), 0);
    EXPECT_EQ(scene.SetSelectionZ(1, nullptr), 0);
    scene.ScaleSelectionX(3);
    scene.ScaleSelectionByDrag(1, 2, 0);
    // Starting from 200, the totals match 3 then 1 added to x and 2 added to y, with z untouched.
    EXPECT_FLOAT_EQ(scene.m_scale.m_x, 204.0f) << tool;
    EXPECT_FLOAT_EQ(scene.m_scale.m_y, 202.0f) << tool;
    EXPECT_FLOAT_EQ(scene.m_scale.m_z, 200.0f) << tool;
    EXPECT_EQ(scene.m_models[0].m_vertices[0].m_x, 1.0f) << tool;
    // Rotations make no such test.
    scene.RotateSelectionZ(90);
    // The rotation is not redirected, so vertex 0 still leaves x = 1.
    EXPECT_NE(scene.m_models[0].m_vertices[0].m_x, 1.0f) << tool;
  }
}

TEST(Transforms, ARelativeMoveReportsWhetherAnythingMoved) {
  CCentigrade scene;
  SetModels(scene, {SelectedAndMarked()});
  EXPECT_EQ(scene.MoveSelection(0, 0, 0), 0);
  // Two vertices move: selected vertex 0 and marked vertex 1.
  EXPECT_EQ(scene.MoveSelection(0, 2, 0), 2);
  scene.ClearSelection();
  scene.ClearMarks();
  // With neither flag left, no vertex takes part and the call returns 0.
  EXPECT_EQ(scene.MoveSelection(0, 2, 0), 0);
}

TEST(AbsoluteMove, StoresOldPositionsPerModelInTheGivenStep) {
  CCentigrade scene;
  CModel a = Make({CVector(1, 2, 3), CVector(4, 5, 6), CVector(7, 8, 9)}, {});
  a.m_vertices[0].m_isSelected = true;
  a.m_vertices[2].m_isSelected = true;
  a.m_vertices[1].m_isMarked = true;
  CModel b = Make({CVector(0, 0, 0)}, {});
  CModel locked = a;
  locked.m_state = kModelLocked;
  SetModels(scene, {a, b, locked});
  COperation step(kStepMoveAbsoluteX, 5, 0, 0, "", kPanelMove, "");
  // Only the two selected vertices of model a move; marked vertex 1 is left alone by an absolute
  // set.
  EXPECT_EQ(scene.SetSelectionX(5, &step), 2);
  // The step gets one list per model, including models that record nothing.
  ASSERT_EQ(step.m_undoPositions.size(), 3u);
  ASSERT_EQ(step.m_undoPositions[0].size(), 2u);
  // Each entry holds the vertex index and its position before the set, in vertex order.
  EXPECT_EQ(step.m_undoPositions[0][0].m_vertex, 0);
  EXPECT_EQ(step.m_undoPositions[0][0].m_x, 1.0f);
  EXPECT_EQ(step.m_undoPositions[0][0].m_y, 2.0f);
  EXPECT_EQ(step.m_undoPositions[0][0].m_z, 3.0f);
  EXPECT_EQ(step.m_undoPositions[0][1].m_vertex, 2);
  EXPECT_EQ(step.m_undoPositions[0][1].m_x, 7.0f);
  // Model b has no selection and the locked model takes no part, so both lists are empty.
  EXPECT_TRUE(step.m_undoPositions[1].empty());
  EXPECT_TRUE(step.m_undoPositions[2].empty());
  EXPECT_EQ(scene.m_models[0].m_vertices[0].m_x, 5.0f);
  EXPECT_EQ(scene.m_models[0].m_vertices[1].m_x, 4.0f);
  EXPECT_EQ(scene.m_models[0].m_vertices[2].m_x, 5.0f);
  EXPECT_EQ(scene.m_models[2].m_vertices[0].m_x, 1.0f);
}

TEST(ScreenDelta, UsesTheFirstTwoColumnsOfTheSavedModelview) {
  CCentigrade scene;
  const float m[16] = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 1, 0, 0, 0, 0, 1};
  std::copy(m, m + 16, scene.m_modelview);
  // Each world coordinate k is 10·m[4k] − m[4k+1]; for x that is 10·1 − 2 = 8.
  const CVector d = scene.ScreenDeltaToWorld(10, -1);
  EXPECT_FLOAT_EQ(d.m_x, 10 * 1 - 2);
  EXPECT_FLOAT_EQ(d.m_y, 10 * 3 - 4);
  EXPECT_FLOAT_EQ(d.m_z, 10 * 5 - 6);
  // The returned vector carries none of the vertex flags.
  EXPECT_FALSE(d.m_isSelected || d.m_isMarked || d.m_isRemoved || d.m_isHidden);
}

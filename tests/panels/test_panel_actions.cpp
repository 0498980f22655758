/*
 * Exercises the primitive, move/rotate/scale and select panel actions against a scene fixture with
 * a recording log. Each test sets scene fields, calls one action, then checks the scene and the
 * last entry of scene.m_steps: its step type, three parameters and text. The fixture installs a
 * RecordingHost for its lifetime, so host.modified shows whether an action marked the document
 * changed; tests clear it before the call they check. Step and tool codes in the tables are plain
 * numbers turned into step types by StepFromNumber.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "operations/PanelActions.h"
#include "platform/Host.h"
#include "platform/Numbers.h"
#include "support/FakeStepList.h"
#include "support/Fixtures.h"

using panels::FieldResult;
using panels::PrimitiveGroup;

namespace {

// A scene of its own with a recording log and host, as the panels see them.
class PanelTest : public ::testing::Test, protected fixtures::LoggedScene {
 protected:
  // hostScope is built from the address of host, which is declared before it and so is constructed
  // first; swapping the two member declarations would hand the scope a host not yet built.
  PanelTest() : hostScope(&host) {}

  const COperation& Last() const { return scene.m_steps.back(); }
  // ASSERT_FALSE returns from this void helper when no step exists, so Last never reads back() of
  // an empty list.
  void ExpectStep(StepType type, float p1, float p2, float p3, const std::string& text) const {
    ASSERT_FALSE(scene.m_steps.empty());
    fixtures::ExpectStep(Last(), type, p1, p2, p3, text, "");
  }
  // PrimitiveFamilyOfPanel gives null for panels without primitives, such as the scale and polygon
  // panels, so only primitive panels may be passed here.
  panels::PrimitivePanelActions Primitive(Panel panel) {
    return panels::PrimitivePanelActions(*PrimitiveFamilyOfPanel(panel), scene, log);
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope;
};

// Gives the six-decimal, comma-separated text that steps carry, e.g.
// "10.000000,20.000000,30.000000".
std::string F3(const CVector& v) { return kestrin::FormatF3(v.m_x, v.m_y, v.m_z); }

}  // namespace

// ---- primitive panels ----

TEST_F(PanelTest, PrimitiveFieldsApplyMinimaAndRewriteOnlyWhenCorrected) {
  // One field edit: the typed text, the value expected in the scene, whether and how the field
  // text is rewritten, and the expected step number and tool mode number.
  struct Case {
    Panel panel;
    PrimitiveGroup group;
    int axis;
    const char* text;
    float stored;
    bool rewrite;
    const char* shown;
    int step;
    int tool;
  };
  // Worked cases: box divisions axis 1 "5000" is cut to 408; "0.5" in divisions becomes 3 on the
  // sphere's first axis and 1 on the box. Texts such as "nan", "inf", "0x10" and "1e39" store 0 in
  // a position, while "12abc" keeps its leading 12. Cone size "1e39" first reads as 0 and then
  // rises to the minimum 1.
  const Case cases[] = {
      {kPanelSphere, PrimitiveGroup::Size, 0, "0.5", 1, true, "1", 261, 260},          // sphere size
      {kPanelSphere, PrimitiveGroup::Divisions, 0, "2", 3, true, "3", 264, 263},       // around: at least 3
      {kPanelSphere, PrimitiveGroup::Divisions, 1, "1", 2, true, "2", 265, 263},       // pole to pole: 2
      {kPanelSphere, PrimitiveGroup::Divisions, 0, "0.5", 3, true, "3", 264, 263},
      {kPanelCylinder, PrimitiveGroup::Divisions, 1, "1", 1, false, "", 292, 290},     // cylinder bands accept 1
      {kPanelCone, PrimitiveGroup::Divisions, 1, "1", 1, false, "", 319, 317},         // cone rings accept 1
      {kPanelBox, PrimitiveGroup::Divisions, 2, "0.5", 1, true, "1", 239, 236},        // box: 0.5 gives 1
      {kPanelBox, PrimitiveGroup::Divisions, 0, "7", 7, false, "", 237, 236},          // not rewritten
      {kPanelBox, PrimitiveGroup::Divisions, 1, "5000", 408, true, "408", 238, 236},   // the box's maximum
      {kPanelRing, PrimitiveGroup::Divisions, 1, "2", 3, true, "3", 346, 344},
      {kPanelPlane, PrimitiveGroup::Size, 1, "1", 1, false, "", 205, 203},             // equal to the minimum
      {kPanelPlane, PrimitiveGroup::Size, 0, "-5", 1, true, "1", 204, 203},
      {kPanelBox, PrimitiveGroup::Position, 1, "-12.5", -12.5f, false, "", 227, 225},  // no limits
      {kPanelBox, PrimitiveGroup::Position, 2, "", 0, false, "", 228, 225},            // empty: 0
      {kPanelBox, PrimitiveGroup::Position, 0, "abc", 0, false, "", 226, 225},         // letters: 0
      {kPanelBox, PrimitiveGroup::Position, 0, "12abc", 12, false, "", 226, 225},      // leading number
      {kPanelCone, PrimitiveGroup::Position, 0, "nan", 0, false, "", 308, 307},
      {kPanelCone, PrimitiveGroup::Position, 1, "inf", 0, false, "", 309, 307},
      {kPanelCone, PrimitiveGroup::Position, 2, "0x10", 0, false, "", 310, 307},
      {kPanelCone, PrimitiveGroup::Position, 0, "1e39", 0, false, "", 308, 307},
      {kPanelCone, PrimitiveGroup::Size, 0, "1e39", 1, true, "1", 314, 313},           // 0 first, then the bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "panel " << c.panel << " text " << c.text);
    // Reset for each case, so every edit starts from the same values and the before text is
    // predictable.
    scene.m_divisions = CVector(8, 8, 8);
    scene.m_scale = CVector(200, 100, 200);
    scene.m_position = CVector(1, 2, 3);
    auto panel = Primitive(c.panel);
    // A reference into the scene, so reading it after the edit sees the stored value.
    const CVector& group = c.group == PrimitiveGroup::Position ? scene.m_position
                           : c.group == PrimitiveGroup::Size   ? scene.m_scale
                                                               : scene.m_divisions;
    const std::string before = F3(group);
    // Cleared so the final check proves this very edit set it.
    host.modified = false;
    const FieldResult r = panel.OnFieldEdit(c.group, c.axis, c.text);
    const float value = c.axis == 0 ? group.m_x : c.axis == 1 ? group.m_y : group.m_z;
    EXPECT_FLOAT_EQ(value, c.stored);
    EXPECT_EQ(r.rewrite, c.rewrite);
    if (c.rewrite) {
      EXPECT_EQ(r.text, c.shown);
    }
    EXPECT_EQ(scene.m_toolMode, StepFromNumber(c.tool));
    // The step carries the stored value only in the edited axis and 0 elsewhere; sphere divisions
    // axis 1 with "1" expects (0, 2, 0).
    float slots[3] = {0, 0, 0};
    slots[c.axis] = c.stored;
    ExpectStep(StepFromNumber(c.step), slots[0], slots[1], slots[2], before);
    EXPECT_EQ(r.step, &Last());
    EXPECT_TRUE(host.modified);
  }
}

TEST_F(PanelTest, LeavingAnUnchangedFieldRecordsAgainAndKeepsTheOldTextPerGroup) {
  auto sphere = Primitive(kPanelSphere);
  scene.m_divisions = CVector(8, 8, 0);
  sphere.OnFieldEdit(PrimitiveGroup::Divisions, 0, "8");
  sphere.OnFieldEdit(PrimitiveGroup::Divisions, 0, "8");
  // The list already held one step, so three means each of the two identical edits recorded its
  // own.
  ASSERT_EQ(scene.m_steps.size(), 3u);
  EXPECT_EQ(scene.m_steps[1].m_type, kStepSphereDivisionX);
  EXPECT_EQ(scene.m_steps[2].m_type, kStepSphereDivisionX);
  // The old text is kept per group: the divisions edits filled m_oldDivisions with all three
  // components and left m_oldPosition empty.
  EXPECT_EQ(sphere.m_oldDivisions, "8.000000,8.000000,0.000000");
  EXPECT_TRUE(sphere.m_oldPosition.empty());
  // The text holds all three components, and the preview follows the new counts at once.
  scene.m_divisions = CVector(8, 8, 0);
  sphere.OnFieldEdit(PrimitiveGroup::Divisions, 1, "4");
  // The old text is the value before this edit, (8, 8, 0), not the "4" just typed.
  EXPECT_EQ(sphere.m_oldDivisions, "8.000000,8.000000,0.000000");
  // With 8 around and the new 4, the preview holds 8 * (4 + 1) = 40 vertices.
  EXPECT_EQ(scene.m_preview.m_vertices.size(), static_cast<size_t>(8 * (4 + 1)));
}

TEST_F(PanelTest, RingSizeNeverBelowThicknessThenMinimumOne) {
  auto ring = Primitive(kPanelRing);
  struct Case {
    CVector size;
    int axis;
    const char* text;
    CVector expected;
    const char* shown;  // null: not rewritten
    int step;
  };
  // Width (x) may not go below thickness (y), and thickness may not exceed width: 50 under 100
  // becomes 100, 300 over 200 becomes 200, both rewritten with six decimals. After that, 1 is the
  // minimum: "0.5" thickness becomes 1, and "0" width first rises to 0.25, then to 1. 150 needs no
  // change and is not rewritten.
  const Case cases[] = {
      {CVector(200, 100, 200), 0, "50", CVector(100, 100, 200), "100.000000", 341},
      {CVector(200, 100, 200), 1, "300", CVector(200, 200, 200), "200.000000", 342},
      {CVector(200, 100, 200), 1, "0.5", CVector(200, 1, 200), "1", 342},
      {CVector(200, 100, 200), 0, "150", CVector(150, 100, 200), nullptr, 341},
      {CVector(0.5f, 0.25f, 1), 0, "0", CVector(1, 0.25f, 1), "1", 341},  // pair rule, then the minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    scene.m_scale = c.size;
    const std::string before = F3(c.size);
    const FieldResult r = ring.OnFieldEdit(PrimitiveGroup::Size, c.axis, c.text);
    EXPECT_FLOAT_EQ(scene.m_scale.m_x, c.expected.m_x);
    EXPECT_FLOAT_EQ(scene.m_scale.m_y, c.expected.m_y);
    EXPECT_EQ(r.rewrite, c.shown != nullptr);
    if (c.shown) {
      EXPECT_EQ(r.text, c.shown);
    }
    const float v = c.axis == 0 ? c.expected.m_x : c.expected.m_y;
    // The step records the corrected value in the edited axis and 0 in the others.
    ExpectStep(StepFromNumber(c.step), c.axis == 0 ? v : 0, c.axis == 1 ? v : 0, 0, before);
  }
}

TEST_F(PanelTest, FieldsThePanelDoesNotShowDoNothing) {
  // The sphere has one size field (X) and no Z divisions; the plane no Z size.
  auto sphere = Primitive(kPanelSphere);
  const size_t steps = scene.m_steps.size();
  EXPECT_EQ(sphere.OnFieldEdit(PrimitiveGroup::Size, 1, "5").step, nullptr);
  EXPECT_EQ(sphere.OnFieldEdit(PrimitiveGroup::Divisions, 2, "5").step, nullptr);
  EXPECT_EQ(Primitive(kPanelPlane).OnFieldEdit(PrimitiveGroup::Size, 2, "5").step, nullptr);
  // Axis 3 lies outside the three position fields and is ignored too.
  EXPECT_EQ(sphere.OnFieldEdit(PrimitiveGroup::Position, 3, "5").step, nullptr);
  EXPECT_EQ(scene.m_steps.size(), steps);
  EXPECT_EQ(PrimitiveFamilyOfPanel(kPanelScale), nullptr);
  EXPECT_EQ(PrimitiveFamilyOfPanel(kPanelPolygon), nullptr);
}

TEST_F(PanelTest, ToolButtonsSetTheirCodeAndRecordWithoutChangingParameters) {
  // Codes and steps are indexed by group in the order Position, Size, Divisions, as the casts in
  // the loop use them; e.g. box Size uses tool 231 and step 229.
  const struct {
    Panel panel;
    int codes[3];
    int steps[3];
  } cases[] = {{kPanelPlane, {198, 203, 207}, {196, 202, 206}},    {kPanelBox, {225, 231, 236}, {223, 229, 235}},
               {kPanelSphere, {254, 260, 263}, {252, 258, 262}},   {kPanelCylinder, {280, 286, 290}, {278, 284, 289}},
               {kPanelCone, {307, 313, 317}, {305, 311, 316}},     {kPanelRing, {334, 340, 344}, {332, 338, 343}}};
  for (const auto& c : cases) {
    auto panel = Primitive(c.panel);
    for (int g = 0; g < 3; ++g) {
      const CVector size = scene.m_scale;
      panel.OnToolButton(static_cast<PrimitiveGroup>(g));
      EXPECT_EQ(scene.m_toolMode, StepFromNumber(c.codes[g]));
      // A button records its step with zero parameters and empty text and leaves the size as it
      // was.
      ExpectStep(StepFromNumber(c.steps[g]), 0, 0, 0, "");
      EXPECT_EQ(F3(scene.m_scale), F3(size));
    }
  }
}

TEST_F(PanelTest, FillTextsAreFloatsForPositionsAndTruncatedCountsForDivisions) {
  auto sphere = Primitive(kPanelSphere);
  scene.m_position = CVector(1.5f, -2, 200);
  scene.m_divisions = CVector(7.9f, -2.5f, 1e30f);
  EXPECT_EQ(sphere.FieldText(PrimitiveGroup::Position, 0), "1.500000");
  EXPECT_EQ(sphere.FieldText(PrimitiveGroup::Position, 2), "200.000000");
  // Divisions are truncated toward zero, 7.9 to 7 and -2.5 to -2, and 1e30 ends at the int maximum
  // 2147483647.
  EXPECT_EQ(sphere.FieldText(PrimitiveGroup::Divisions, 0), "7");
  EXPECT_EQ(sphere.FieldText(PrimitiveGroup::Divisions, 1), "-2");
  EXPECT_EQ(sphere.FieldText(PrimitiveGroup::Divisions, 2), "2147483647");
}

TEST_F(PanelTest, CreateWithThreeModelsAppendsMakesCurrentAndRecordsThePreviousIndex) {
  scene.m_models.assign(3, fixtures::Cube());
  scene.m_models[0].m_name = "Model1";
  scene.m_models[1].m_name = "Model2";
  scene.m_models[2].m_name = "Model3";
  // Model 1 is current, so the create step must record 1 as the index before the new model; the
  // second press records 3.
  scene.m_currentModel = 1;
  scene.m_position = CVector(10, 20, 30);
  scene.m_scale = CVector(200, 200, 200);
  scene.m_divisions = CVector(8, 8, 0);
  scene.m_toolMode = kStepSphereDivide;
  auto sphere = Primitive(kPanelSphere);
  int refreshed = 0;
  sphere.OnCreate([&] { ++refreshed; });
  ASSERT_EQ(scene.m_models.size(), 4u);
  EXPECT_EQ(scene.m_currentModel, 3);
  EXPECT_EQ(scene.m_toolMode, kStepSphereMove);
  EXPECT_EQ(refreshed, 1);
  ExpectStep(kStepSphereCreate, 1, 0, 0, "10.000000,20.000000,30.000000");
  EXPECT_EQ(sphere.m_oldPosition, "10.000000,20.000000,30.000000");
  EXPECT_TRUE(host.modified);
  const CModel& made = scene.m_models[3];
  EXPECT_NE(made.m_name, "Model1");
  EXPECT_NE(made.m_name, "Model2");
  EXPECT_NE(made.m_name, "Model3");
  // Divisions (8, 8, 0) give 8 * (8 + 1) = 72 vertices.
  EXPECT_EQ(made.m_vertices.size(), static_cast<size_t>(8 * (8 + 1)));
  // Normals and default UVs come with the copy; the position stays for a second press.
  ASSERT_FALSE(made.m_faces.empty());
  EXPECT_EQ(made.m_faces[0].m_uvs.size(), made.m_faces[0].m_vertices.size());
  EXPECT_NEAR(std::hypot(made.m_faces[0].m_normal.m_x, made.m_faces[0].m_normal.m_y, made.m_faces[0].m_normal.m_z),
              1, 1e-4);
  EXPECT_EQ(made.m_vertexInfo.size(), made.m_vertices.size());
  sphere.OnCreate();
  ASSERT_EQ(scene.m_models.size(), 5u);
  ExpectStep(kStepSphereCreate, 3, 0, 0, "10.000000,20.000000,30.000000");
  // Each press names its model apart from every existing one.
  EXPECT_NE(scene.m_models[4].m_name, scene.m_models[3].m_name);
}

TEST_F(PanelTest, CreateBuildsThePreviewOfItsOwnParametersWhateverTheToolMode) {
  // After an undo the tool mode can be a button's step type, which regenerates nothing.
  scene.m_toolMode = kStepBoxMove;
  scene.m_divisions = CVector(1, 1, 1);
  // Renders a one-division box preview, so a create that reused the current preview would produce
  // a box.
  scene.Render();  // the preview is a box now
  scene.m_toolMode = kStepSphereMoveCommand;
  scene.m_divisions = CVector(4, 4, 0);
  Primitive(kPanelSphere).OnCreate();
  // 4 * (4 + 1) = 20 vertices shows the sphere was built from its own divisions.
  EXPECT_EQ(scene.m_models.back().m_vertices.size(), static_cast<size_t>(4 * (4 + 1)));
  EXPECT_EQ(Last().m_type, kStepSphereCreate);
}

TEST_F(PanelTest, PlaneRadioActsOnEveryClickAndRecordsNewAndOld) {
  auto plane = Primitive(kPanelPlane);
  scene.m_planeOrientation = 0;
  scene.m_toolMode = kStepPlaneDivide;
  // Parameters are the new and the old orientation: (1, 0) on the first click, (1, 1) on a
  // repeated click, which still records.
  plane.OnOrientation(1);
  EXPECT_EQ(scene.m_planeOrientation, 1);
  EXPECT_EQ(scene.m_toolMode, kStepPlaneMove);
  ExpectStep(kStepPlaneOrientation, 1, 0, 0, "");
  plane.OnOrientation(1);
  ExpectStep(kStepPlaneOrientation, 1, 1, 0, "");
}

// ---- move, rotate and scale panels ----

namespace {

// Model 0: vertex 0 selected at (1, 0, 0), vertex 1 only marked at (0, 1, 0), vertex 2 neither.
CModel SelectedMarkedAndFree() {
  CModel m;
  m.m_vertices = {CVector(1, 0, 0), CVector(0, 1, 0), CVector(5, 5, 5)};
  m.m_vertices[0].m_isSelected = true;
  m.m_vertices[1].m_isMarked = true;
  m.m_faces.push_back(fixtures::Face({0, 1, 2}));
  return m;
}

}  // namespace

TEST_F(PanelTest, RelativeMoveMovesSelectedAndMarkedAndRecordsOnlyWhenSomethingMoved) {
  scene.m_models = {SelectedMarkedAndFree()};
  scene.m_toolMode = kStepMoveDrag;
  scene.m_position = CVector(7, 7, 7);
  panels::TransformPanelActions move(scene, log);
  // Vertex 0 (selected) goes from y 0 to 5 and vertex 1 (marked) from 1 to 6; vertex 2 already had
  // y 5 and is not moved. The field text is rewritten to "0" after the move.
  FieldResult r = move.OnRelativeMove(1, "5");
  EXPECT_TRUE(r.rewrite);
  EXPECT_EQ(r.text, "0");
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[0].m_y, 5);
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[1].m_y, 6);
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[2].m_y, 5);
  EXPECT_EQ(F3(scene.m_position), "7.000000,7.000000,7.000000");  // the centre stays
  ExpectStep(kStepMoveRelativeY, 0, 5, 0, "");
  EXPECT_EQ(scene.m_models[0].m_vertexInfo.size(), 3u);  // normals rebuilt

  const size_t steps = scene.m_steps.size();
  host.modified = false;
  r = move.OnRelativeMove(0, "0");  // moves nothing: no step
  EXPECT_EQ(r.text, "0");
  EXPECT_EQ(r.step, nullptr);
  r = move.OnRelativeMove(0, "nan");
  EXPECT_EQ(r.step, nullptr);
  scene.m_toolMode = kStepSphereMove;  // the gizmo belongs to the preview: nothing moves
  r = move.OnRelativeMove(0, "3");
  EXPECT_EQ(r.step, nullptr);
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[0].m_x, 1);
  EXPECT_EQ(scene.m_steps.size(), steps);
  EXPECT_FALSE(host.modified);
}

TEST_F(PanelTest, AbsoluteMoveSetsSelectedOnlyRecordsFirstAndIgnoresEmpty) {
  scene.m_models = {SelectedMarkedAndFree()};
  scene.m_toolMode = kStepMoveDrag;
  panels::TransformPanelActions move(scene, log);
  const size_t steps = scene.m_steps.size();
  // Empty text rewrites the field to "" and records nothing.
  FieldResult r = move.OnAbsoluteMove(0, "");
  EXPECT_TRUE(r.rewrite);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(scene.m_steps.size(), steps);

  // Unreadable text "abc" counts as 0 and, unlike empty text, still moves and records.
  r = move.OnAbsoluteMove(2, "abc");
  EXPECT_EQ(r.text, "");
  ExpectStep(kStepMoveAbsoluteZ, 0, 0, 0, "");
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[0].m_z, 0);
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[1].m_z, 0);
  r = move.OnAbsoluteMove(0, "-4");
  ExpectStep(kStepMoveAbsoluteX, -4, 0, 0, "");
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[0].m_x, -4);
  EXPECT_FLOAT_EQ(scene.m_models[0].m_vertices[1].m_x, 0);  // marked only: not set
  // The old position went into the step recorded for it.
  ASSERT_EQ(Last().m_undoPositions.size(), 1u);
  // One list per model, holding only vertex 0 with its old x of 1.
  ASSERT_EQ(Last().m_undoPositions[0].size(), 1u);
  EXPECT_EQ(Last().m_undoPositions[0][0].m_vertex, 0);
  EXPECT_FLOAT_EQ(Last().m_undoPositions[0][0].m_x, 1);
  EXPECT_EQ(r.step, &Last());
  // "1e39" also reads as 0, as the recorded parameters show.
  r = move.OnAbsoluteMove(1, "1e39");
  ExpectStep(kStepMoveAbsoluteY, 0, 0, 0, "");
}

TEST_F(PanelTest, RotateAboutTheCentreRecordsDegreesAndThePivot) {
  struct Case {
    int axis;
    CVector offset, expected;
    int step;
  };
  // Each rotation turns by 90: about z, offset (1, 0, 0) ends at (0, 1, 0); about x, (0, 1, 0)
  // ends at (0, 0, -1); about y, (1, 0, 0) ends at (0, 0, -1). The step holds 90 in its axis slot
  // and the centre as text.
  const Case cases[] = {{2, CVector(1, 0, 0), CVector(0, 1, 0), 163},
                        {0, CVector(0, 1, 0), CVector(0, 0, -1), 161},
                        {1, CVector(1, 0, 0), CVector(0, 0, -1), 162}};
  for (const Case& c : cases) {
    const CVector centre(10, 0, -3);
    CModel m;
    m.m_vertices = {centre + c.offset};
    m.m_vertices[0].m_isMarked = true;  // marked only still turns
    scene.m_models = {m};
    scene.m_position = centre;
    panels::TransformPanelActions rotate(scene, log);
    const FieldResult r = rotate.OnRotate(c.axis, "90");
    EXPECT_EQ(r.text, "0");
    const CVector v = scene.m_models[0].m_vertices[0] - centre;
    EXPECT_NEAR(v.m_x, c.expected.m_x, 1e-5);
    EXPECT_NEAR(v.m_y, c.expected.m_y, 1e-5);
    EXPECT_NEAR(v.m_z, c.expected.m_z, 1e-5);
    ExpectStep(StepFromNumber(c.step), c.axis == 0 ? 90 : 0, c.axis == 1 ? 90 : 0, c.axis == 2 ? 90 : 0,
               "10.000000,0.000000,-3.000000");
  }
}

TEST_F(PanelTest, CentreFieldsMoveThePivotOfTheNextRotationWithoutAStep) {
  CModel m;
  m.m_vertices = {CVector(2, 0, 0)};
  m.m_vertices[0].m_isSelected = true;
  scene.m_models = {m};
  scene.m_position = CVector(0, 0, 0);
  panels::TransformPanelActions panel(scene, log);
  const size_t steps = scene.m_steps.size();
  // Setting the centre records no step and keeps the typed text.
  const FieldResult r = panel.OnCenter(0, "1");
  EXPECT_FALSE(r.rewrite);
  EXPECT_EQ(scene.m_steps.size(), steps);
  EXPECT_FLOAT_EQ(scene.m_position.m_x, 1);
  EXPECT_EQ(panel.CenterText(0), "1.000000");
  // Half a turn about (1, 0, 0) sends x 2 to 1 - (2 - 1) = 0, and the step text carries the new
  // centre.
  panel.OnRotate(2, "180");
  EXPECT_NEAR(scene.m_models[0].m_vertices[0].m_x, 0, 1e-5);
  EXPECT_EQ(Last().m_text, "1.000000,0.000000,0.000000");
}

// A scaling changes geometry, so it records its step first: the factor on its axis and 1 on
// the others, the centre as its text and the positions it replaces; its undo puts them back
// bit for bit. A factor that is not above 0 counts as 1, which changes nothing and records
// nothing.
TEST_F(PanelTest, ScaleRecordsItsStepAndUndoPutsThePositionsBack) {
  struct Case {
    int axis;
    const char* text;
    float x, z;  // the selected vertex afterwards (it starts at (20.1, 0, 7.3))
    bool step;
  };
  // With centre x 10, factor 0.5 gives 10 + (20.1 - 10) * 0.5 = 15.05 and 3 gives 40.3; on z with
  // centre 0, 7.3 * 0.3 = 2.19. "-2", "0", "abc", "inf" and a plain "1" leave the vertex where it
  // was and record nothing.
  const Case cases[] = {{0, "0.5", 15.05f, 7.3f, true}, {0, "3", 40.3f, 7.3f, true},   {2, "0.3", 20.1f, 2.19f, true},
                        {0, "-2", 20.1f, 7.3f, false},  {0, "0", 20.1f, 7.3f, false}, {0, "abc", 20.1f, 7.3f, false},
                        {0, "inf", 20.1f, 7.3f, false}, {1, "1", 20.1f, 7.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CModel m;
    m.m_vertices = {CVector(20.1f, 0, 7.3f), CVector(20.1f, 1, -3.7f), CVector(5, 5, 5)};
    m.m_vertices[0].m_isSelected = true;
    m.m_vertices[1].m_isMarked = true;
    scene.m_models = {m};
    scene.m_toolMode = kStepScaleDrag;
    scene.m_position = CVector(10, 0, 0);
    // A copy taken before scaling, for the exact comparison after undo.
    const CModel original = scene.m_models[0];
    const size_t steps = scene.m_steps.size();
    host.modified = false;
    panels::TransformPanelActions scale(scene, log);
    const FieldResult r = scale.OnScale(c.axis, c.text);
    // The field text always goes back to "1", whether or not anything scaled.
    EXPECT_EQ(r.text, "1");
    const CModel& now = scene.m_models[0];
    EXPECT_NEAR(now.m_vertices[0].m_x, c.x, 1e-4f);
    EXPECT_NEAR(now.m_vertices[0].m_z, c.z, 1e-4f);
    EXPECT_FLOAT_EQ(now.m_vertices[2].m_x, 5);  // neither selected nor marked
    EXPECT_EQ(now.m_vertexInfo.size(), 3u);      // normals rebuilt
    EXPECT_EQ(host.modified, c.step);
    if (!c.step) {
      EXPECT_EQ(scene.m_steps.size(), steps);
      continue;
    }
    ASSERT_EQ(scene.m_steps.size(), steps + 1);
    EXPECT_EQ(r.step, &Last());
    const float k = static_cast<float>(std::atof(c.text));
    ExpectStep(kStepScaleDrag, c.axis == 0 ? k : 1, 1, c.axis == 2 ? k : 1, "10.000000,0.000000,0.000000");
    ASSERT_EQ(Last().m_undoPositions.size(), 1u);
    EXPECT_EQ(Last().m_undoPositions[0].size(), 2u);  // the selected and the marked vertex

    // EXPECT_EQ on floats rather than EXPECT_FLOAT_EQ: undo must restore the exact bits, including
    // those of the free vertex.
    scene.UndoStep();
    EXPECT_EQ(scene.m_steps.size(), steps);
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(scene.m_models[0].m_vertices[v].m_x, original.m_vertices[v].m_x) << v;
      EXPECT_EQ(scene.m_models[0].m_vertices[v].m_y, original.m_vertices[v].m_y) << v;
      EXPECT_EQ(scene.m_models[0].m_vertices[v].m_z, original.m_vertices[v].m_z) << v;
    }
  }
}

// Under a primitive's or the UV plane's tools the factor grows the size: recorded as that
// tool's size drag records it, and undone to the size before.
TEST_F(PanelTest, ScaleUnderAPrimitiveOrUVToolRecordsTheSizeStep) {
  const struct {
    int tool, step;
  } cases[] = {{225, 231}, {231, 231}, {236, 231}, {254, 260}, {334, 340}, {543, 547}, {545, 547}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    scene.m_toolMode = StepFromNumber(c.tool);
    scene.m_scale = CVector(200, 100, 50);
    const size_t steps = scene.m_steps.size();
    panels::TransformPanelActions(scene, log).OnScale(2, "5");
    // Factor text "5" on a z size of 50 gives 55; the step holds the full new size and the old
    // size as text.
    EXPECT_FLOAT_EQ(scene.m_scale.m_z, 55);
    ASSERT_EQ(scene.m_steps.size(), steps + 1);
    ExpectStep(StepFromNumber(c.step), 200, 100, 55, "200.000000,100.000000,50.000000");
    scene.UndoStep();
    EXPECT_FLOAT_EQ(scene.m_scale.m_z, 50);
    // Undo restores the size and leaves the tool mode at the step's type, not at the tool it
    // started from.
    EXPECT_EQ(scene.m_toolMode, StepFromNumber(c.step));
  }
}

// ---- select panel ----

TEST_F(PanelTest, SelectModeRadiosRecordTheOldModeThenSetTheNew) {
  panels::SelectPanelActions select(scene, log);
  scene.m_selectMode = kSelectNormal;
  select.OnSelectMode(kSelectBelt);
  // The first parameter follows the mode before the change: 0 from normal, 2 from belt, 4 from the
  // no-radio mode.
  ExpectStep(kStepSelectBelt, 0, 0, 0, "");
  EXPECT_EQ(scene.m_selectMode, kSelectBelt);
  select.OnSelectMode(kSelectBelt);  // already chosen: recorded again
  ExpectStep(kStepSelectBelt, 2, 0, 0, "");
  scene.m_selectMode = kSelectNoRadio;  // an undone select-mode step can set it
  EXPECT_EQ(select.RadioForMode(1), 4);  // no radio of the group
  select.OnSelectMode(kSelectNormal);
  ExpectStep(kStepSelectNormal, 4, 0, 0, "");
  // Modes no radio stands for, the no-radio mode and 7, record nothing and return null; mode 9
  // maps to radio 1.
  EXPECT_EQ(select.OnSelectMode(kSelectNoRadio), nullptr);  // no radio chooses it
  scene.m_selectMode = SelectModeFromNumber(9);
  EXPECT_EQ(select.RadioForMode(1), 1);
  EXPECT_EQ(select.OnSelectMode(SelectModeFromNumber(7)), nullptr);
}

TEST_F(PanelTest, SelectCommandsActRecordWithTheModeAndMarkModified) {
  CModel m = fixtures::Cube();
  m.m_faces[0].m_isSelected = true;
  m.m_faces[1].m_isSelected = true;
  for (int v : m.m_faces[0].m_vertices) m.m_vertices[v].m_isMarked = true;
  scene.m_models = {m};
  // Every command below records 1 as its first parameter under this mode.
  scene.m_selectMode = kSelectConnected;
  panels::SelectPanelActions select(scene, log);

  host.modified = false;
  select.OnCommand(panels::SelectCommand::Hide);
  ExpectStep(kStepHideFaces, 1, 0, 0, "");
  EXPECT_TRUE(host.modified);
  EXPECT_TRUE(scene.m_hasHiddenFaces);
  const CModel& model = scene.m_models[0];
  EXPECT_TRUE(model.m_faces[0].m_isHidden);
  EXPECT_TRUE(model.m_faces[1].m_isHidden);
  EXPECT_FALSE(model.m_faces[0].m_isSelected);
  EXPECT_FALSE(model.m_vertices[model.m_faces[0].m_vertices[0]].m_isMarked);
  // The step's snapshot is the selection after hiding: nothing the user cannot see.
  ASSERT_EQ(Last().m_selectedFaces.size(), 1u);
  EXPECT_TRUE(Last().m_selectedFaces[0].empty());

  // Showing hidden faces selects again exactly the two faces that were hidden.
  select.OnCommand(panels::SelectCommand::Show);
  ExpectStep(kStepShowHiddenFaces, 1, 0, 0, "");
  EXPECT_FALSE(scene.m_hasHiddenFaces);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(model.m_faces[f].m_isSelected, f < 2) << f;

  select.OnCommand(panels::SelectCommand::Fix);
  ExpectStep(kStepFixFaces, 1, 0, 0, "");
  EXPECT_TRUE(scene.m_selectionFixed);
  EXPECT_TRUE(model.m_faces[0].m_isSelected);  // the selection itself stays
  select.OnCommand(panels::SelectCommand::Unfix);
  ExpectStep(kStepUnfixFaces, 1, 0, 0, "");
  EXPECT_FALSE(scene.m_selectionFixed);

  select.OnCommand(panels::SelectCommand::DeselectAll);
  ExpectStep(kStepSelectNone, 1, 0, 0, "");
  EXPECT_FALSE(model.m_faces[0].m_isSelected);
  select.OnCommand(panels::SelectCommand::SelectAll);
  ExpectStep(kStepSelectAll, 1, 0, 0, "");
  EXPECT_TRUE(model.m_faces[5].m_isSelected);
  EXPECT_TRUE(model.m_vertices[7].m_isSelected);
  select.OnCommand(panels::SelectCommand::DeselectAll);
  scene.m_currentModel = 0;
  select.OnCommand(panels::SelectCommand::CurrentModel);
  ExpectStep(kStepSelectModel, 1, 0, 0, "");
  EXPECT_TRUE(model.m_faces[3].m_isSelected);
  select.OnCommand(panels::SelectCommand::DeselectAll);
  scene.m_currentMaterial = 0;
  select.OnCommand(panels::SelectCommand::CurrentMaterial);
  ExpectStep(kStepSelectMaterial, 1, 0, 0, "");
  EXPECT_TRUE(model.m_faces[2].m_isSelected);
}

// The face-tool and subdivision radios without widgets: the step each records, the tool mode
// it sets and the operation it runs.
#include <gtest/gtest.h>

#include <set>

#include "operations/FaceToolActions.h"
#include "platform/Cp932.h"
#include "tests/facetools/FaceToolFixture.h"

using namespace facetools;
using panels::RadioControl;

namespace {

// Every test starts from one TwoQuads model with two materials and material 1 current.
class RadioPanelTest : public SceneTest {
 protected:
  RadioPanelTest() {
    SetModels({TwoQuads()});
    scene.m_materials.resize(2);
    scene.m_currentMaterial = 1;
  }
  // Sets the log's current panel to the clicked one before dispatching. Returns the recorded step,
  // or nullptr when the radio does nothing.
  COperation* Click(Panel panel, int index) {
    log.m_currentPanel = panel;
    return actions.OnRadio(panel, index);
  }

  panels::RadioPanelActions actions{scene, log};
};

}  // namespace

TEST_F(RadioPanelTest, EveryRadioRecordsItsStepWithThePanelAndSetsItsToolMode) {
  for (const RadioControl& c : panels::RadioControls()) {
    SCOPED_TRACE(c.m_text);
    SetModels({TwoQuads()});
    scene.m_currentModel = 0;
    // A starting mode that a radio with no tool mode of its own must leave in place.
    scene.m_toolMode = StepFromNumber(7);
    scene.m_verticesPerFace = 4;
    const COperation* step = Click(c.m_panel, c.m_index);
    ASSERT_NE(step, nullptr);
    // The returned step is the one just appended to the log.
    EXPECT_EQ(step, &Last());
    EXPECT_EQ(step->m_type, c.m_step);
    EXPECT_EQ(step->m_panel, c.m_panel);
    // The freezes keep the subdivision levels they replace (one model, level 0).
    EXPECT_EQ(step->m_text, c.m_step == kStepFreezeCurrent || c.m_step == kStepFreezeAll ? "0" : "");
    // The weld and the mirror copies centre the gizmo: they keep the centre they left and the
    // one before (nothing selected here: the origin, both times).
    const bool centres = c.m_step == kStepWeldSelected || (c.m_step >= kStepMirrorXY && c.m_step <= kStepMirrorZX);
    // Both centres are written as three "%f" coordinates each, so the origin twice becomes six
    // "0.000000" fields.
    EXPECT_EQ(step->m_text2, centres ? "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000" : "");
    EXPECT_EQ(scene.m_toolMode, c.m_toolMode != kStepNone ? c.m_toolMode : StepFromNumber(7));
    // The recorded numbers come from the fixture: current material 1 and 4 vertices per face.
    const float material = 1, corners = 4;
    switch (c.m_numbers) {
      case panels::StepNumbers::Zero: EXPECT_FLOAT_EQ(step->m_param1, 0); break;
      case panels::StepNumbers::Material: EXPECT_FLOAT_EQ(step->m_param1, material); break;
      case panels::StepNumbers::Model: EXPECT_FLOAT_EQ(step->m_param1, 0); break;
      case panels::StepNumbers::ModelAndCorners: EXPECT_FLOAT_EQ(step->m_param2, corners); break;
    }
    EXPECT_TRUE(host.modified);
  }
}

TEST_F(RadioPanelTest, TheTableHoldsEachPanelsRadiosOnceInDialogOrder) {
  std::set<Panel> panelsSeen;
  for (const panels::RadioPanelSpec& spec : panels::RadioPanels()) {
    panelsSeen.insert(spec.m_panel);
    const auto controls = panels::RadioControlsOf(spec.m_panel);
    ASSERT_FALSE(controls.empty()) << spec.m_className;
    // Radios are numbered 0, 1, 2, … in table order with no gaps, so an index is a control's
    // position.
    for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i]->m_index, static_cast<int>(i));
  }
  EXPECT_EQ(panelsSeen, (std::set<Panel>{kPanelPolygon, kPanelPaint, kPanelFlip, kPanelDoubleSided, kPanelWeldSeparate,
                                         kPanelExtrude, kPanelMirror, kPanelFreeze, kPanelDiagonal, kPanelKnife}));
  // Index 5 is past the diagonal panel's radios, and the select panel is not in the table. Both
  // record nothing.
  EXPECT_EQ(Click(kPanelDiagonal, 5), nullptr);
  EXPECT_EQ(Click(kPanelSelect, 0), nullptr);
}

TEST_F(RadioPanelTest, OrderOfRecordingAndOperation) {
  // Flipping the selection records after the flip, double-siding before its operation: the
  // snapshot of the first sees the flipped faces, the second's undo data sit in its own step.
  scene.m_models[0].m_faces[0].m_isSelected = true;
  const COperation* flip = Click(kPanelFlip, 1);
  ASSERT_NE(flip, nullptr);
  // Face 0 (0, 1, 4, 3) is reversed to (3, 4, 1, 0) before the flip step is recorded.
  EXPECT_EQ(Corners(scene.m_models[0].m_faces[0]), (std::vector<int>{3, 4, 1, 0}));
  const COperation* doubled = Click(kPanelDoubleSided, 0);
  ASSERT_NE(doubled, nullptr);
  // The face count 2 before double-siding, after which the selected face has a back face appended.
  EXPECT_EQ(doubled->m_undoIndices, (std::vector<std::vector<int>>{{2}}));
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 3u);
}

TEST_F(RadioPanelTest, PaintingKeepsTheOldMaterialsInItsStep) {
  CModel& m = scene.m_models[0];
  m.m_faces[1].m_isSelected = true;
  const COperation* selected = Click(kPanelPaint, 1);
  ASSERT_NE(selected, nullptr);
  // One list per model holding each face's old material. Only the selected face 1 changes, from 0
  // to 1.
  EXPECT_EQ(selected->m_undoIndices, (std::vector<std::vector<int>>{{0, 0}}));
  EXPECT_EQ(scene.m_models[0].m_faces[0].m_material, 0);
  EXPECT_EQ(scene.m_models[0].m_faces[1].m_material, 1);

  // The whole model: hidden and removed faces keep their material.
  scene.m_materials.resize(3);
  scene.m_currentMaterial = 2;
  scene.m_models[0].m_faces[0].m_isHidden = true;
  // Radio 2 paints the whole model, but hidden face 0 keeps material 0. The old materials {0, 1}
  // are recorded.
  const COperation* model = Click(kPanelPaint, 2);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->m_undoIndices, (std::vector<std::vector<int>>{{0, 1}}));
  EXPECT_EQ(scene.m_models[0].m_faces[0].m_material, 0);
  EXPECT_EQ(scene.m_models[0].m_faces[1].m_material, 2);

  const int steps = StepCount();
  // With no current model, radios that need one return nullptr and append no step.
  scene.m_currentModel = -1;
  EXPECT_EQ(Click(kPanelPaint, 2), nullptr);
  EXPECT_EQ(Click(kPanelFlip, 2), nullptr);
  EXPECT_EQ(Click(kPanelFreeze, 0), nullptr);
  EXPECT_EQ(StepCount(), steps);
}

TEST_F(RadioPanelTest, MirrorAndTriangulateWriteIntoTheirOwnSteps) {
  scene.m_models[0].m_faces[0].m_isSelected = true;
  const int steps = StepCount();
  Click(kPanelMirror, 0);
  const COperation* second = Click(kPanelMirror, 0);  // each click makes one more copy and one more step
  ASSERT_NE(second, nullptr);
  // The first click copies face 0, making 3 faces, and the copy is selected. The second click
  // copies both selected faces, making 5.
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 5u);  // the first copy is selected too
  EXPECT_EQ(second->m_undoIndexLists, (std::vector<std::vector<std::vector<int>>>{{{3}}}));
  EXPECT_EQ(StepCount(), steps + 2);

  const COperation* triangulated = Click(kPanelDiagonal, 4);
  ASSERT_NE(triangulated, nullptr);
  ASSERT_EQ(triangulated->m_undoIndexLists.size(), 1u);
  // Radio 4 triangulates. The step holds the corner lists of all 5 faces before the split.
  EXPECT_EQ(triangulated->m_undoIndexLists[0].size(), 5u);
  ASSERT_EQ(triangulated->m_selectedFaces.size(), 1u);
  EXPECT_FALSE(triangulated->m_selectedFaces[0].empty()) << "the snapshot holds the quads before the split";
}

TEST_F(RadioPanelTest, PolygonKindsRecordThePreviousCornersPerFace) {
  scene.m_verticesPerFace = 4;
  const COperation* quad = Click(kPanelPolygon, 2);
  ASSERT_NE(quad, nullptr);
  // The step records the previous count of 4 even though the count does not change.
  EXPECT_FLOAT_EQ(quad->m_param2, 4) << "choosing the chosen kind again still records";
  Click(kPanelPolygon, 0);
  // Radio 0 sets 2 corners per face and switches to line clicking.
  EXPECT_EQ(scene.m_verticesPerFace, 2);
  EXPECT_EQ(scene.m_toolMode, kStepLineClick);
  const COperation* triangle = Click(kPanelPolygon, 1);
  EXPECT_FLOAT_EQ(triangle->m_param2, 2);
  EXPECT_EQ(scene.m_verticesPerFace, 3);
}

TEST_F(RadioPanelTest, UnfreezeKeepsTheOldLevelOfEditableModelsOnly) {
  CModel locked = TwoQuads();
  locked.m_state = kModelLocked;
  locked.m_subdivisionLevel = 4;
  SetModels({TwoQuads(), locked});
  scene.m_models[0].m_subdivisionLevel = 8;
  const COperation* step = Click(kPanelFreeze, 2);
  ASSERT_NE(step, nullptr);
  // The editable model's old level 8 is recorded and reset to 0. The locked model gets an empty
  // entry and keeps level 4.
  EXPECT_EQ(step->m_undoIndices, (std::vector<std::vector<int>>{{8}, {}}));
  EXPECT_EQ(scene.m_models[0].m_subdivisionLevel, 0);
  EXPECT_EQ(scene.m_models[1].m_subdivisionLevel, 4);
}

TEST_F(RadioPanelTest, FreezingALevelPastTheFaceBudgetChangesNothingAndSaysSo) {
  // 520 × 520 = 270,400 faces, and 270,400 × 64 = 17,305,600, the figure in the comment.
  CModel big = fixtures::Grid(520, 520);  // 17.3 million faces after three steps
  big.m_subdivisionLevel = 8;
  CModel small = TwoQuads();
  small.m_subdivisionLevel = 2;
  // The expected message converted to CP932, the encoding in which the host's messages are
  // compared.
  const std::string said = kestrin::Cp932("分割後の面の数が多すぎるため、この分割数ではフリーズできません。");
  for (int radio : {0, 1}) {  // the current model, every model
    SCOPED_TRACE(radio);
    SetModels({big, small});
    scene.m_currentModel = 0;
    host.messages.clear();
    ASSERT_NE(Click(kPanelFreeze, radio), nullptr);
    EXPECT_EQ(scene.m_models[0].m_faces.size(), big.m_faces.size());
    EXPECT_EQ(scene.m_models[0].m_subdivisionLevel, 8);
    EXPECT_EQ(host.messages, std::vector<std::string>{said});
    // Freezing every model still freezes the small one, giving 2 + 8 faces. Freezing the current
    // model leaves it untouched.
    EXPECT_EQ(scene.m_models[1].m_faces.size(), radio == 1 ? 2u + 8u : 2u) << "the other model is frozen";
  }
  SetModels({small});
  scene.m_currentModel = 0;
  host.messages.clear();
  Click(kPanelFreeze, 0);
  // A model within the budget freezes without any message.
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(RadioPanelTest, InitialRadioFollowsEachPanelsRule) {
  struct Case {
    Panel panel;
    int toolMode, verticesPerFace, previous, expected;
  };
  const Case cases[] = {
      {kPanelPaint, 0, 4, 2, 0},        {kPanelFlip, 0, 4, 2, 0},          {kPanelKnife, 0, 4, 1, 0},
      {kPanelDoubleSided, 0, 4, 1, -1}, {kPanelWeldSeparate, 0, 4, 0, -1}, {kPanelExtrude, 0, 4, 2, -1},
      {kPanelMirror, 0, 4, 2, -1},      {kPanelFreeze, 0, 4, 0, -1},       {kPanelDiagonal, 505, 4, 3, 0},
      {kPanelDiagonal, 507, 4, 3, 1},   {kPanelDiagonal, 509, 4, 3, 2},    {kPanelDiagonal, 511, 4, 3, 3},
      {kPanelDiagonal, 0, 4, 4, 4},     {kPanelPolygon, 364, 2, 2, 0},     {kPanelPolygon, 364, 4, 0, 2},
  };
  for (const Case& c : cases) {
    scene.m_toolMode = StepFromNumber(c.toolMode);
    scene.m_verticesPerFace = c.verticesPerFace;
    // InitialRadio picks from the tool mode, the vertices per face or the previous radio. Panels
    // that return -1 start with no radio chosen.
    EXPECT_EQ(actions.InitialRadio(c.panel, c.previous), c.expected) << "panel " << c.panel;
  }
}

TEST_F(RadioPanelTest, SwitchingTheFaceKindCommitsPendingCornersIntoTheLastClickStep) {
  struct Case {
    int radio;
    int clicks;
    bool commits;
  };
  // Lines take 2 or 3 pending corners, triangles 3; quads never commit.
  const Case cases[] = {{0, 2, true}, {0, 3, true}, {1, 3, true}, {1, 2, false}, {2, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radio " << c.radio << ", " << c.clicks << " clicks");
    SetModels({CModel()});
    scene.m_currentModel = 0;
    scene.m_polygon = CModel();
    scene.m_clicks.clear();
    // A fixed camera and view size, so the three screen points map to the same places every run.
    scene.m_camera.m_translate = CVector(0, 0, -1000);
    scene.m_camera.m_rotate = CVector(0, 0, 0);
    scene.m_viewWidth = 800;
    scene.m_viewHeight = 600;
    scene.m_toolMode = kStepQuadClick;
    scene.m_verticesPerFace = 4;
    log.m_currentPanel = kPanelPolygon;
    scene.Render();
    const int points[3][2] = {{300, 300}, {500, 300}, {400, 150}};
    for (int k = 0; k < c.clicks; ++k) {
      int model = -1, vertex = 0;
      CVector p;
      // ClickFaceTool returns "-1" for a click that places nothing. Each placed corner is logged
      // as a quad-click step.
      ASSERT_NE(scene.ClickFaceTool(static_cast<float>(points[k][0]), static_cast<float>(points[k][1]), model, vertex, p),
                "-1");
      log.AddWorkStep(kStepQuadClick, p.m_x, p.m_y, p.m_z, CString());
      scene.Render();
    }
    // The last click step, since the radio appends its own step after it.
    const size_t clickIndex = scene.m_steps.size() - 1;
    const COperation* step = Click(kPanelPolygon, c.radio);
    ASSERT_NE(step, nullptr);
    // The radio records the previous 4 corners per face, whichever kind it chooses.
    EXPECT_FLOAT_EQ(step->m_param2, 4);
    const COperation* clickStep = &scene.m_steps[clickIndex];
    if (c.commits) {
      ASSERT_EQ(scene.m_models[0].m_faces.size(), 1u);
      EXPECT_EQ(scene.m_models[0].m_faces[0].CornerCount(), c.clicks);
      // The committed face's undo data, the corner count, go into the last click step and not into
      // the radio's step.
      EXPECT_EQ(clickStep->m_undoIndices, (std::vector<std::vector<int>>{{c.clicks}}));
      EXPECT_TRUE(scene.m_clicks.empty());
    } else {
      EXPECT_TRUE(scene.m_models[0].m_faces.empty());
      EXPECT_TRUE(clickStep->m_undoIndices.empty());
    }
  }
}

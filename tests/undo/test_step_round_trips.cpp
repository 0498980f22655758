// Do, undo, compare: every step type whose operation exists, run as the program runs it
// (its recorder, its undo data), then undone.
#include <functional>

#include "UndoFixture.h"
#include "operations/MeshEdits.h"
#include "operations/PanelActions.h"
#include "operations/Selection.h"
#include "operations/Transforms.h"

using namespace undo;

namespace {

struct RoundTrip {
  const char* name;
  int priorTool;   // the tool step recorded before the edit (its type is the tool mode after undo)
  Panel priorPanel;
  std::function<void(CCentigrade&)> setUp;  // models and selection
  std::function<void(CCentigrade&, StepLog&)> edit;  // the edit, with its step
  int recordedType;  // the type the edit records
  // Passed on as the third argument of ExpectSameScene; every case here leaves it at true.
  bool selection = true;  // whether undo also gives back the exact selection
  // When true, the expected scene takes the centre (m_position) as it stood just before the undo,
  // not the one from before the edit.
  bool centreTypedAfter = false;  // a centre typed after the step, which its undo leaves alone
};

// Replaces the scene's whole model list, so a case starts from exactly the models it names and
// nothing the fixture left.
void Models(CCentigrade& s, std::vector<CModel> models) { s.m_models = std::move(models); }

// The result is dereferenced at once, so only panels that have a primitive family may be passed
// here.
const PrimitiveFamily& Spec(Panel panel) { return *PrimitiveFamilyOfPanel(panel); }

// Builds the table afresh on each call. No lambda captures anything, so each acts only on the
// scene and log it is given. Cases with a null setUp run on the scene exactly as SetUp left it.
std::vector<RoundTrip> Cases() {
  return {
      // ---- primitives ----
      {"sphere create", 254, kPanelSphere, [](CCentigrade& s) { s.m_position = CVector(50, 6, 7); },
       [](CCentigrade& s, StepLog& log) { panels::PrimitivePanelActions(Spec(kPanelSphere), s, log).OnCreate(); },
       266},
      {"box size field", 231, kPanelBox, nullptr,
       [](CCentigrade& s, StepLog& log) {
         // The panel actions record their own step, so the edit lambda adds nothing to the log by
         // hand.
         panels::PrimitivePanelActions(Spec(kPanelBox), s, log).OnFieldEdit(panels::PrimitiveGroup::Size, 0, "350");
       },
       232},
      {"cylinder division field", 290, kPanelCylinder, nullptr,
       [](CCentigrade& s, StepLog& log) {
         panels::PrimitivePanelActions(Spec(kPanelCylinder), s, log)
             .OnFieldEdit(panels::PrimitiveGroup::Divisions, 1, "7");
       },
       292},
      {"ring position field", 334, kPanelRing, nullptr,
       [](CCentigrade& s, StepLog& log) {
         panels::PrimitivePanelActions(Spec(kPanelRing), s, log).OnFieldEdit(panels::PrimitiveGroup::Position, 2, "-40");
       },
       337},
      {"plane orientation", 198, kPanelPlane, nullptr,
       [](CCentigrade& s, StepLog& log) { panels::PrimitivePanelActions(Spec(kPanelPlane), s, log).OnOrientation(2); },
       210},

      // ---- selection ----
      {"select mode", 105, kPanelSelect, nullptr,
       [](CCentigrade& s, StepLog& log) { panels::SelectPanelActions(s, log).OnSelectMode(kSelectBelt); }, 109},
      {"select all", 105, kPanelSelect, [](CCentigrade& s) { Models(s, {TwoQuads()}); },
       [](CCentigrade& s, StepLog& log) { panels::SelectPanelActions(s, log).OnCommand(panels::SelectCommand::SelectAll); },
       111},
      {"hide selected faces", 105, kPanelSelect,
       [](CCentigrade& s) {
         Models(s, {TwoQuads()});
         // A selected face, so the hide command has something to hide and undo has a selection to
         // give back.
         SelectFace(s.m_models[0], 1);
       },
       [](CCentigrade& s, StepLog& log) { panels::SelectPanelActions(s, log).OnCommand(panels::SelectCommand::Hide); },
       115},
      // Undoing the show hides the shown faces again, unselected: the selection is the one from
      // before the show.
      {"show hidden faces", 105, kPanelSelect,
       [](CCentigrade& s) {
         // Hidden faces in both models and a mixed selection (a face of model 1, vertex 2 of model
         // 0). The undo must then restore the hidden flags of two models and a selection of two
         // kinds.
         Models(s, {TwoQuads(), Cube("Model2")});
         s.m_models[0].m_faces[1].m_isHidden = true;
         s.m_models[1].m_faces[2].m_isHidden = true;
         s.m_models[1].m_faces[3].m_isHidden = true;
         s.m_hasHiddenFaces = true;
         SelectFace(s.m_models[1], 0);
         SelectVertices(s.m_models[0], {2});
       },
       [](CCentigrade& s, StepLog& log) { panels::SelectPanelActions(s, log).OnCommand(panels::SelectCommand::Show); },
       116},
      {"fix selection", 105, kPanelSelect, nullptr,
       [](CCentigrade& s, StepLog& log) { panels::SelectPanelActions(s, log).OnCommand(panels::SelectCommand::Fix); }, 117},
      {"unfix selection", 105, kPanelSelect, [](CCentigrade& s) { s.m_selectionFixed = true; },
       [](CCentigrade& s, StepLog& log) { panels::SelectPanelActions(s, log).OnCommand(panels::SelectCommand::Unfix); },
       118},

      // ---- transforms ----
      {"move drag", 142, kPanelMove,
       [](CCentigrade& s) {
         Models(s, {TwoQuads()});
         SelectFace(s.m_models[0], 0);
       },
       [](CCentigrade& s, StepLog& log) {
         // Plays the view's drag by hand: tool mode, gizmo centre, the move, then a step recorded
         // with the same offsets (10, 0, -5), which the undo reads back.
         s.m_toolMode = kStepMoveDrag;
         s.UpdateGizmoCenter();
         s.MoveSelection(10, 0, -5);
         log.AddWorkStep(kStepMoveDrag, 10, 0, -5, "");
       },
       142},
      {"relative move field", 142, kPanelMove,
       [](CCentigrade& s) {
         Models(s, {TwoQuads()});
         SelectVertices(s.m_models[0], {0, 2});
       },
       [](CCentigrade& s, StepLog& log) { panels::TransformPanelActions(s, log).OnRelativeMove(1, "12.5"); }, 144},
      {"absolute move field", 142, kPanelMove,
       [](CCentigrade& s) {
         // Vertices selected in two models, so the absolute move and its undo must span both.
         Models(s, {TwoQuads(), TwoQuads("Model2")});
         SelectVertices(s.m_models[0], {1, 4});
         SelectVertices(s.m_models[1], {5});
       },
       [](CCentigrade& s, StepLog& log) { panels::TransformPanelActions(s, log).OnAbsoluteMove(0, "7"); }, 146},
      {"rotate field about its centre", 159, kPanelRotate,
       [](CCentigrade& s) {
         Models(s, {Cube()});
         SelectFace(s.m_models[0], 4);
         // A centre set before the tool step, so the snapshot taken after UpdateGizmoCenter holds
         // whatever centre that call leaves.
         s.m_position = CVector(3, -2, 1);
       },
       [](CCentigrade& s, StepLog& log) {
         panels::TransformPanelActions(s, log).OnRotate(2, "33");
         // A centre typed afterwards: undo still turns back about the step's pivot, and leaves
         // the typed centre, which the rotation never moved.
         panels::TransformPanelActions(s, log).OnCenter(0, "100");
       },
       163, true, true},

      // ---- face edits ----
      {"flip selected faces", 405, kPanelFlip,
       [](CCentigrade& s) {
         Models(s, {TwoQuads()});
         SelectFace(s.m_models[0], 1);
       },
       [](CCentigrade& s, StepLog& log) {
         // The flip happens first and its step is recorded afterwards with zero parameters; the
         // undo relies on the scene's selection, not on numbers in the step.
         s.FlipSelectedFaces();
         log.AddWorkStep(kStepFlipSelected, 0, 0, 0, "");
       },
       406},
      {"flip all faces of the current model", 405, kPanelFlip,
       [](CCentigrade& s) {
         Models(s, {TwoQuads(), Cube()});
         s.m_currentModel = 1;
       },
       [](CCentigrade& s, StepLog& log) {
         // The step's first parameter, 1, names the same model that setUp made current and that is
         // flipped here.
         s.m_models[1].FlipAllFaces();
         s.m_models[1].UpdateNormals();
         log.AddWorkStep(kStepFlipAll, 1, 0, 0, "");
       },
       407},
      {"flip one face by a click", 404, kPanelFlip, [](CCentigrade& s) { Models(s, {TwoQuads()}); },
       [](CCentigrade& s, StepLog& log) {
         // The step's parameters (0, 1) name model 0, face 1: the face flipped on the line above.
         s.m_models[0].m_faces[1].Flip();
         log.AddWorkStep(kStepFlipClick, 0, 1, 0, "");
       },
       404},
      {"delete one face by a click", 392, kPanelNone, [](CCentigrade& s) { Models(s, {TwoQuads()}); },
       [](CCentigrade& s, StepLog& log) {
         s.m_models[0].RemoveFace(1);
         log.AddWorkStep(kStepDeleteFaceClick, 0, 1, 0, "");
       },
       392},
      {"paint one face by a click", 378, kPanelPaint,
       [](CCentigrade& s) {
         // A second material with a name, so face 1 can be painted with index 1 and the undo has a
         // different material to restore.
         Models(s, {TwoQuads()});
         s.m_materials.emplace_back();
         s.m_materials[1].m_name = "Material2";
       },
       [](CCentigrade& s, StepLog& log) {
         s.m_models[0].m_faces[1].m_material = 1;
         log.AddWorkStep(kStepPaintClick, 0, 1, 0, "");
       },
       378},
      {"face from an edge", 447, kPanelNone, [](CCentigrade& s) { Models(s, {TwoQuads()}); },
       [](CCentigrade& s, StepLog& log) {
         // Clears the selection, adds a face from edge (0, 0, 0) and moves it by 3. The step
         // carries that 3 and the texts "0" and "-1". It is recorded before EndFaceFromEdgeDrag,
         // so the drag ends with its step already in the log.
         s.ClearSelection();
         s.AddFaceFromEdge(0, 0, 0);
         s.MoveSelection(0, 0, 3);
         log.AddWorkStep(kStepFaceFromLineDrag, 0, 0, 3, "0", "-1");
         s.EndFaceFromEdgeDrag();
       },
       447},
      {"double-sided, with a removed model between", 418, kPanelDoubleSided,
       [](CCentigrade& s) {
         // Model 1 is removed yet still holds a selected face. It sits between two live models, so
         // the undo must keep each model's undo data with its own model.
         Models(s, {TwoQuads(), TwoQuads("Model2"), Cube("Model3")});
         s.m_models[1].m_isRemoved = true;
         SelectFace(s.m_models[0], 0);
         SelectFace(s.m_models[1], 0);
         SelectFace(s.m_models[2], 3);
         SelectFace(s.m_models[2], 5);
       },
       [](CCentigrade& s, StepLog& log) { s.DoubleSideSelected(log.AddWorkStep(kStepDoubleSide, 0, 0, 0, "")); }, 419},
      {"single-sided", 418, kPanelDoubleSided,
       [](CCentigrade& s) {
         // One quad and the same four vertices in reverse order: a back-facing duplicate pair for
         // RemoveBackFacingDuplicates.
         Models(s, {Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0)},
                         {{0, 1, 2, 3}, {3, 2, 1, 0}})});
       },
       [](CCentigrade& s, StepLog& log) { s.RemoveBackFacingDuplicates(log.AddWorkStep(kStepSingleSide, 0, 0, 0, "")); }, 420},
      {"overlap removal", 418, kPanelDoubleSided,
       [](CCentigrade& s) {
         // The same quad twice with the same winding: two overlapping faces.
         Models(s, {Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0)},
                         {{0, 1, 2, 3}, {0, 1, 2, 3}})});
       },
       [](CCentigrade& s, StepLog& log) { s.RemoveOverlappingFaces(log.AddWorkStep(kStepRemoveOverlapping, 0, 0, 0, "")); }, 421},
      {"weld", 432, kPanelWeldSeparate,
       [](CCentigrade& s) {
         Models(s, {TwoQuads()});
         // Vertices 1 and 2 selected; the normals are updated after the weld, as the program does,
         // so the scene matches it before the undo.
         SelectVertices(s.m_models[0], {1, 2});
       },
       [](CCentigrade& s, StepLog& log) {
         s.WeldSelectedVertices(log.AddWorkStep(kStepWeldSelected, 0, 0, 0, ""));
         s.UpdateAllNormals();
       },
       433},
      {"near weld", 432, kPanelWeldSeparate,
       [](CCentigrade& s) {
         CModel m = TwoQuads();
         m.m_vertices.push_back(CVector(2.2f, 0.1f, 0));
         m.m_faces.push_back(Face({2, 6, 5}));
         Models(s, {m});
       },
       [](CCentigrade& s, StepLog& log) {
         s.WeldNearVertices(log.AddWorkStep(kStepWeldNear, 0, 0, 0, ""));
         s.UpdateAllNormals();
       },
       434},
      {"separate", 432, kPanelWeldSeparate,
       [](CCentigrade& s) {
         Models(s, {TwoQuads()});
         SelectVertices(s.m_models[0], {1, 4});
       },
       [](CCentigrade& s, StepLog& log) {
         s.SeparateSelectedVertices(log.AddWorkStep(kStepSeparate, 0, 0, 0, ""));
         s.UpdateAllNormals();
       },
       435},

      // ---- subdivision ----
      {"release all subdivision surfaces", 489, kPanelFreeze,
       [](CCentigrade& s) {
         // Three subdivided cubes at different levels, one of them locked. The undo must give each
         // model its own level back.
         Models(s, {Cube(), Cube("Model2"), Cube("Model3")});
         s.m_models[0].m_subdivisionLevel = 4;
         s.m_models[1].m_subdivisionLevel = 8;
         s.m_models[1].m_state = kModelLocked;
         s.m_models[2].m_subdivisionLevel = 2;
       },
       [](CCentigrade& s, StepLog& log) { s.UnfreezeAllModels(log.AddWorkStep(kStepUnfreeze, 0, 0, 0, "")); }, 492},

      // ---- model and material lists ----
      {"model merge", 27, kPanelModel,
       [](CCentigrade& s) { Models(s, {TwoQuads(), Cube("Model2"), TwoQuads("Model3")}); },
       [](CCentigrade& s, StepLog& log) {
         // Ctrl+click on row 2 while model 0 is current: model 2 absorbs model 0.
         COperation* step = log.AddWorkStep(kStepModelMerge, 2, 2, 0, "");
         // Model 2 absorbs model 0 through the step just recorded. Making model 2 current
         // afterwards is what the click does, and the undo must reverse that too.
         s.MergeModels(2, 0, step);
         s.m_currentModel = 2;
       },
       32},
      {"material merge", 59, kPanelMaterial,
       [](CCentigrade& s) {
         Models(s, {TwoQuads()});
         // Three materials, with face 1 using material 2, which is also the current one. After
         // material 2 is merged into 0, the current material becomes 0.
         s.m_materials.resize(3);
         s.m_materials[1].m_name = "Material2";
         s.m_materials[2].m_name = "Material3";
         s.m_models[0].m_faces[1].m_material = 2;
         s.m_currentMaterial = 2;
       },
       [](CCentigrade& s, StepLog& log) {
         COperation* step = log.AddWorkStep(kStepMaterialMerge, 0, 2, 0, "");
         s.MergeMaterials(0, 2, step);
         s.m_currentMaterial = 0;
       },
       63},
  };
}

class StepRoundTrip : public UndoTest {};

TEST_F(StepRoundTrip, EveryEditComesBackAsItWas) {
  for (const RoundTrip& c : Cases()) {
    SCOPED_TRACE(c.name);
    // SetUp runs again for each case, so every case starts from a fresh scene and step log, not
    // from the state the previous case left.
    SetUp();
    if (c.setUp) c.setUp(theScene);
    // The tool step is recorded before the snapshot, so `before` already holds it and the undo is
    // expected to remove only the edit's step.
    RecordTool(StepFromNumber(c.priorTool), c.priorPanel);
    theScene.UpdateGizmoCenter();
    const CCentigrade before = theScene;

    c.edit(theScene, theStepLog);
    // The edit must add exactly one step; a second step would make a single undo fall short.
    ASSERT_EQ(theScene.m_steps.size(), before.m_steps.size() + 1);
    ASSERT_EQ(theScene.m_steps.back().m_type, StepFromNumber(c.recordedType));

    // Taken before the undo, for the cases whose centre was typed after the step and is left alone
    // by the undo.
    const CVector centreAtUndo = theScene.m_position;
    // UndoStep returns the panel to show next, and that must be the panel of the tool step
    // recorded before the edit.
    EXPECT_EQ(theScene.UndoStep(), c.priorPanel);
    CCentigrade expected = before;
    if (c.centreTypedAfter) expected.m_position = centreAtUndo;
    ExpectSameScene(theScene, expected, c.selection);
    EXPECT_TRUE(CornersInside(theScene));
  }
}

// The freeze removes the old faces and vertices and sets the level to 0; its undo brings the
// old geometry back and the level each frozen model had. A step of an older document keeps no
// level: its model stays at level 0.
TEST_F(StepRoundTrip, FreezeOfTheCurrentModelAndOfAllModels) {
  // Four runs in all: each freeze type, with and without the levels stored in the step's text.
  for (StepType type : {kStepFreezeCurrent, kStepFreezeAll})
    for (bool olderStep : {false, true}) {
      SCOPED_TRACE(std::to_string(StepNumber(type)) + (olderStep ? ", a step without levels" : ""));
      SetUp();
      theScene.m_models = {Cube(), Cube("Model2"), Cube("Model3")};
      theScene.m_models[0].m_subdivisionLevel = 4;
      theScene.m_models[1].m_subdivisionLevel = 2;
      theScene.m_models[2].m_subdivisionLevel = 8;
      // A removed model and a removed face, so the freeze must skip them and its undo must bring
      // back the removed face's geometry as it was.
      theScene.m_models[1].m_isRemoved = true;
      theScene.m_models[2].m_faces[0].m_isRemoved = true;
      theScene.m_currentModel = 2;
      RecordTool(kStepFreezeTool, kPanelFreeze);
      CCentigrade before = theScene;

      COperation* step = Record(type);
      if (type == kStepFreezeCurrent)
        theScene.FreezeCurrentModel(step);
      else
        theScene.FreezeAllModels(step);
      // A cube has 6 faces; more than that after the freeze shows that model 2's subdivided
      // geometry was really baked in.
      ASSERT_GT(theScene.m_models[2].m_faces.size(), 6u);
      EXPECT_EQ(theScene.m_models[2].m_subdivisionLevel, 0);
      if (olderStep) {
        // With the step's text cleared, the undo finds no stored levels. Model 2, and for
        // freeze-all model 0 as well, is then expected at level 0, while removed model 1 keeps its
        // level 2.
        theScene.m_steps.back().m_text.clear();
        before.m_models[2].m_subdivisionLevel = 0;
        if (type == kStepFreezeAll) before.m_models[0].m_subdivisionLevel = 0;
      }
      // The current model changes before the undo: the freeze's own model is given back.
      theScene.m_currentModel = 0;
      // Both scenes get the same current model, so the comparison checks the geometry the undo
      // gives back to model 2, not the current-model field.
      before.m_currentModel = 0;

      theScene.UndoStep();
      ExpectSameScene(theScene, before);
    }
}

// A tool step's undo goes back to the panel of the step before and takes exactly its line.
TEST_F(StepRoundTrip, ToolCommandStepsGoBackToThePreviousPanel) {
  RecordTool(kStepSphereCommand, kPanelSphere);
  RecordTool(kStepMoveCommand, kPanelMove);
  // Three lines: the document's first step and the two tool steps.
  EXPECT_EQ(m_list.LineCount(), 3);
  EXPECT_EQ(theScene.UndoStep(), kPanelSphere);
  // The undo removes the step itself; TrimToStepCount then drops the list line, leaving two.
  theStepLog.TrimToStepCount();
  EXPECT_EQ(m_list.LineCount(), 2);
  EXPECT_EQ(theScene.m_toolMode, kStepSphereMove);  // the sphere command's tool
  EXPECT_EQ(theScene.m_currentStep, 1);
  // Undoing the sphere tool leaves only the first step, and there is no earlier panel to return
  // to.
  EXPECT_EQ(theScene.UndoStep(), kPanelNone);
  // The first step is never undone.
  EXPECT_EQ(theScene.UndoStep(), kPanelNone);
  // The repeated undo of the first step removed nothing.
  EXPECT_EQ(theScene.m_steps.size(), 1u);
}

}  // namespace

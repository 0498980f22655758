// Do, undo, compare through the face-tool panels' radios, the view's clicks and the clipboard
// commands: each edit runs its own road to its step and its undo data.
#include <functional>

#include "UndoFixture.h"
#include "operations/Clipboard.h"
#include "operations/FaceToolActions.h"
#include "operations/PickHits.h"
#include "operations/ViewInput.h"

using namespace undo;

namespace {

// Answers every pick with one hit record (block, model 0, element).
class OneHitShell : public ViewInputShell {
 public:
  // The click position is ignored, so every click in a case hits the same record; the result is
  // whatever ProcessHits reports for that one six-word hit, logged into theStepLog.
  bool Pick(int, int) override {
    const unsigned int words[6] = {3u, 1000u, 1000u, block, 0u, element};
    return theScene.ProcessHits(1, words, 6, &theStepLog);
  }
  // Click overwrites block and element before each button press, so each case chooses whether a
  // face or an edge is hit, and which one.
  unsigned int block = PICK_FACE;
  unsigned int element = 0;
};

// A unit square split into two triangles that share the edge between vertices 1 and 2, so the
// diagonal swap, delete and vertex cases have a shared edge to click.
CModel TwoTriangles() {
  return Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 0, 0), CVector(1, 1, 0)}, {{0, 1, 2}, {2, 1, 3}});
}

// One do-undo-compare case: priorTool and recordedType are step numbers mapped through
// StepFromNumber, the first recorded before the edit and the second the type the edit must append;
// setUp may be null.
struct ToolCase {
  const char* name;
  std::function<void(CCentigrade&)> setUp;
  int priorTool;
  Panel priorPanel;
  std::function<void()> edit;
  int recordedType;
  // Forwarded to ExpectSameScene as its third argument; the triangulate, diagonal-click,
  // paint-click, delete-click and cut cases set it false.
  bool selection = true;
  int priorMode = 0;  // the tool mode the step before leaves (0: the one its command or radio leaves)
};

class UndoTools : public UndoTest {
 protected:
  // Runs in a loop inside one test, so SetUp is called again here to start each case from a fresh
  // scene and step log; an ASSERT failure returns only from Run, and the next case still runs.
  void Run(const ToolCase& c) {
    SCOPED_TRACE(c.name);
    SetUp();
    theScene.m_models = {TwoQuads(), Cube("Model2")};
    // Two materials make index 1 valid for the cases that set m_currentMaterial to 1.
    theScene.m_materials.resize(2);
    theScene.m_materials[1].m_name = "Material2";
    if (c.setUp) c.setUp(theScene);
    RecordTool(StepFromNumber(c.priorTool), c.priorPanel);
    // A nonzero priorMode overrides the tool mode RecordTool left, which is how the view-click
    // cases start in their click mode.
    if (c.priorMode) theScene.m_toolMode = StepFromNumber(c.priorMode);
    // The gizmo centre is computed before the snapshot, so the copy holds the centre that matches
    // the selection the case set up.
    theScene.UpdateGizmoCenter();
    const CCentigrade before = theScene;
    c.edit();
    // The edit must append exactly one step, no more and no fewer, and its type must match
    // recordedType.
    ASSERT_EQ(theScene.m_steps.size(), before.m_steps.size() + 1);
    ASSERT_EQ(theScene.m_steps.back().m_type, StepFromNumber(c.recordedType));
    // Undoing must hand back the prior step's panel, then restore the scene copied before the
    // edit.
    EXPECT_EQ(theScene.UndoStep(), c.priorPanel);
    ExpectSameScene(theScene, before, c.selection);
    EXPECT_TRUE(CornersInside(theScene));
  }

  void Radio(Panel panel, int index) {
    // The panel is made current before OnRadio, so the action runs as if chosen from an open
    // panel.
    theStepLog.m_currentPanel = panel;
    panels::RadioPanelActions().OnRadio(panel, index);
  }
  void Click(ToolMode tool, unsigned int block, unsigned int element) {
    theStepLog.m_currentPanel = m_panelOfTool;
    theScene.m_toolMode = tool;
    m_shell.block = block;
    m_shell.element = element;
    // Down and up at the same point, with no movement between them, so the input is handled as a
    // single click.
    m_input.LButtonDown(10, 10);
    m_input.LButtonUp(10, 10);
  }

  Panel m_panelOfTool = kPanelNone;
  OneHitShell m_shell;
  // Declared after m_shell, so the shell is already built when its reference is taken here.
  ViewInput m_input{theScene, theStepLog, m_shell};
};

// The vector is taken by value; each listed face of that model is selected in turn.
void SelectFaces(CCentigrade& s, int model, std::vector<int> faces) {
  for (int f : faces) SelectFace(s.m_models[model], f);
}

TEST_F(UndoTools, PanelRadios) {
  const ToolCase cases[] = {
      {"paint the selection", [](CCentigrade& s) { SelectFaces(s, 0, {1}); SelectFaces(s, 1, {0, 2}); s.m_currentMaterial = 1; },
       377, kPanelPaint, [&] { Radio(kPanelPaint, 1); }, 379},
      {"paint the current model", [](CCentigrade& s) { s.m_currentModel = 1; s.m_currentMaterial = 1; }, 377, kPanelPaint,
       [&] { Radio(kPanelPaint, 2); }, 380},
      {"flip the selection", [](CCentigrade& s) { SelectFaces(s, 1, {3}); }, 405, kPanelFlip,
       [&] { Radio(kPanelFlip, 1); }, 406},
      {"flip the current model", [](CCentigrade& s) { s.m_currentModel = 1; }, 405, kPanelFlip,
       [&] { Radio(kPanelFlip, 2); }, 407},
      {"double-sided", [](CCentigrade& s) { SelectFaces(s, 0, {0, 1}); }, 418, kPanelDoubleSided,
       [&] { Radio(kPanelDoubleSided, 0); }, 419},
      {"weld", [](CCentigrade& s) { SelectVertices(s.m_models[0], {0, 1}); }, 432, kPanelWeldSeparate,
       [&] { Radio(kPanelWeldSeparate, 0); }, 433},
      {"separate", [](CCentigrade& s) { SelectVertices(s.m_models[1], {2, 6}); }, 432, kPanelWeldSeparate,
       [&] { Radio(kPanelWeldSeparate, 2); }, 435},
      {"mirror XY", [](CCentigrade& s) { SelectFaces(s, 1, {1, 4}); }, 475, kPanelMirror,
       [&] { Radio(kPanelMirror, 0); }, 476},
      {"mirror YZ of a locked model",
       [](CCentigrade& s) {
         // The mirror is still expected to record step 477 and undo on a locked model.
         s.m_models[1].m_state = kModelLocked;
         SelectFaces(s, 1, {2});
       },
       475, kPanelMirror, [&] { Radio(kPanelMirror, 1); }, 477},
      {"mirror ZX", [](CCentigrade& s) { SelectFaces(s, 0, {0}); }, 475, kPanelMirror,
       [&] { Radio(kPanelMirror, 2); }, 478},
      {"triangulate the selection",
       [](CCentigrade& s) {
         SelectFaces(s, 0, {1});
         SelectFaces(s, 1, {0, 5});
         // Face 3 is marked removed and then selected, so the triangulation sees a removed face
         // inside the selection.
         s.m_models[1].m_faces[3].m_isRemoved = true;  // removed earlier, still selected
         SelectFaces(s, 1, {3});
       },
       503, kPanelDiagonal, [&] { Radio(kPanelDiagonal, 4); }, 512, false},
      {"freeze the current model", [](CCentigrade& s) { s.m_models[1].m_subdivisionLevel = 0; s.m_currentModel = 1; },
       489, kPanelFreeze, [&] { Radio(kPanelFreeze, 0); }, 490},
      {"diagonal sub-tool", nullptr, 503, kPanelDiagonal, [&] { Radio(kPanelDiagonal, 3); }, 510},
      {"triangle kind with pending corners", nullptr, 358, kPanelPolygon, [&] { Radio(kPanelPolygon, 1); }, 361},
  };
  for (const ToolCase& c : cases) Run(c);
}

TEST_F(UndoTools, ViewClicks) {
  // In the diagonal cases priorMode equals recordedType, because the sub-tool radios leave the
  // click's tool mode; the paint and flip clicks record the same step number as their prior tool
  // step.
  const ToolCase cases[] = {
      // The sub-tool radios record 504..510 and leave the tool mode of the click.
      {"triangulate a clicked quad", nullptr, 504, kPanelDiagonal,
       [&] { Click(kStepTriangulateQuadClick, PICK_FACE, 1); }, 505, false, 505},
      {"swap a diagonal", [](CCentigrade& s) { s.m_models[0] = TwoTriangles(); }, 506, kPanelDiagonal,
       [&] { Click(kStepSwapDiagonalClick, PICK_EDGE, 1); }, 507, false, 507},
      {"delete a diagonal", [](CCentigrade& s) { s.m_models[0] = TwoTriangles(); }, 508, kPanelDiagonal,
       [&] { Click(kStepDeleteDiagonalClick, PICK_EDGE, 1); }, 509, false, 509},
      {"add a vertex on a diagonal", [](CCentigrade& s) { s.m_models[0] = TwoTriangles(); }, 510, kPanelDiagonal,
       [&] { Click(kStepDiagonalVertexClick, PICK_EDGE, 1); }, 511, false, 511},
      {"paint a clicked face", [](CCentigrade& s) { s.m_currentMaterial = 1; }, 378, kPanelPaint,
       [&] { Click(kStepPaintClick, PICK_FACE, 1); }, 378, false},
      {"flip a clicked face", nullptr, 404, kPanelFlip, [&] { Click(kStepFlipClick, PICK_FACE, 0); }, 404},
      {"delete a clicked face", nullptr, 392, kPanelNone,
       [&] { Click(kStepDeleteFaceClick, PICK_FACE, 1); }, 392, false},
  };
  for (const ToolCase& c : cases) {
    // Click reads m_panelOfTool, so it must be set before Run calls the case's edit.
    m_panelOfTool = c.priorPanel;
    Run(c);
  }
}

TEST_F(UndoTools, ClipboardCommands) {
  const ToolCase cases[] = {
      // The cut widens the selection to whole faces and leaves it so in its step.
      {"cut", [](CCentigrade& s) { SelectFaces(s, 0, {1}); SelectFaces(s, 1, {2, 3}); }, 0, kPanelNone,
       [&] {
         // The step is recorded after Cut and before the selection and marks are cleared, so it
         // holds the widened selection, while the undo must still bring back the scene as it was
         // before the cut.
         theScene.Cut();
         Record(kStepCut);
         theScene.ClearSelection();
         theScene.ClearMarks();
       },
       14, false},
      {"paste",
       [](CCentigrade& s) {
         SelectFaces(s, 1, {0});
         // The copy runs during setup, so the clipboard is full before the snapshot and the paste
         // has something to insert.
         s.Copy();
       },
       0, kPanelNone,
       [&] { EditPaste(theScene, theStepLog); },
       16},
  };
  for (const ToolCase& c : cases) Run(c);
}

}  // namespace

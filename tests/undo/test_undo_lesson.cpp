// A whole lesson that records every kind of step the program records, each through its own
// road (the tool commands, the panels, the lists, the view's presses and drags, the edit
// menu), then taken back step by step. After every undo the scene is, by value, what it was
// when the step that is now current had just been done: in memory, and when the document is
// saved and read back before every undo.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "UndoFixture.h"
#include "support/ImageFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/MqoReader.h"
#include "operations/Clipboard.h"
#include "operations/Extrude.h"
#include "operations/FaceToolActions.h"
#include "operations/ListActions.h"
#include "operations/ModelMaterialPanels.h"
#include "operations/PanelActions.h"
#include "operations/PickHits.h"
#include "operations/ToolCommands.h"
#include "operations/UndoRevert.h"
#include "operations/UvProjection.h"
#include "operations/ViewInput.h"
#include "support/DocumentBytes.h"
#include "support/TestData.h"

using namespace undo;

namespace {

// The view's pick without GL: the hits given for the next press, applied as the pick applies
// them (the extrude tools build first, the gizmo follows the selection after hits that did
// something).
class ScriptedPick : public ViewInputShell {
 public:
  bool Pick(int, int) override {
    CCentigrade& s = theScene;
    const bool extruded = BuildExtrudeForPick(s, theStepLog);
    s.m_gizmoAxis = kGizmoNone;
    if (hits.empty()) return DragsWithoutHit(s.m_toolMode) || extruded;
    std::vector<unsigned int> words;
    for (const auto& h : hits) words.insert(words.end(), {3u, 1000u, 1000u, h[0], h[1], h[2]});
    const int count = static_cast<int>(hits.size());
    hits.clear();
    const bool handled = s.ProcessHits(count, words.data(), words.size(), &theStepLog) || extruded;
    if (handled) s.UpdateGizmoCenter();
    return handled;
  }
  std::vector<std::array<unsigned int, 3>> hits;  // block, model, element
};

class NoFrame : public lists::ListShell {
 public:
  bool IsPanelShown(Panel) const override { return false; }
  void SwitchPropertyView(Panel panel) override { theStepLog.m_currentPanel = panel; }
  void UpdateAllViews() override {}
};

// The primitive panels, plane to ring.
const Panel kPrimitivePanels[6] = {kPanelPlane, kPanelBox, kPanelSphere, kPanelCylinder, kPanelCone, kPanelRing};

// The tool command of the frame's table whose button is `command`, or the one that shows `panel`.
const ToolCommand* FindTool(int command) {
  for (const ToolCommand& tool : ToolCommands())
    if (tool.command == command) return &tool;
  return nullptr;
}
const ToolCommand& ToolShowing(Panel panel) {
  for (const ToolCommand& tool : ToolCommands())
    if (tool.panel == panel) return tool;
  throw std::logic_error("no tool command shows that panel");
}

// The number the pick gives edge `edge` of face `face` (counted over the live visible faces).
unsigned int EdgeNumber(const CModel& model, int face, int edge) {
  int number = 0;
  for (int f = 0; f < face; ++f)
    if (!model.m_faces[f].m_isRemoved && !model.m_faces[f].m_isHidden) number += EdgeNumberCount(model.m_faces[f]);
  return static_cast<unsigned int>(number + edge);
}

// The number of the edge the model's last two faces share (a diagonal the tools just made).
unsigned int DiagonalOfLastTwo(const CModel& model) {
  const int a = static_cast<int>(model.m_faces.size()) - 2;
  const CFace &x = model.m_faces[a], &y = model.m_faces[a + 1];
  for (int e = 0; e < x.CornerCount(); ++e) {
    const int p = x.m_vertices[e], q = x.m_vertices[(e + 1) % x.CornerCount()];
    bool hasP = false, hasQ = false;
    for (int v : y.m_vertices) {
      hasP = hasP || v == p;
      hasQ = hasQ || v == q;
    }
    if (hasP && hasQ) return EdgeNumber(model, a, e);
  }
  ADD_FAILURE() << "the last two faces share no edge";
  return 0;
}

class UndoLesson : public UndoTest {
 protected:
  // ---- recording ----

  // After each action: the scene as it stands, for every step the action recorded.
  void Done() {
    ASSERT_GT(theScene.m_steps.size(), after.size())
        << "the action after a step of type " << theScene.m_steps.back().m_type << " recorded nothing";
    while (after.size() < theScene.m_steps.size()) {
      after.push_back(theScene);
      types.insert(StepNumber(theScene.m_steps[after.size() - 1].m_type));
    }
  }

  // After an action that records no step (a typed centre): the scene before the next step
  // is the one it left.
  void Unrecorded() { after.back() = theScene; }

  // A tool command as the frame runs it; the frame shows the panel, making it the current
  // one, and renders.
  void Tool(int command) {
    const ToolCommand* tool = FindTool(command);
    ASSERT_NE(tool, nullptr) << command;
    const COperation* step = RunToolCommand(*tool, [&](Panel panel) {
      frame.SwitchPropertyView(panel);
      theScene.Render();
    });
    ASSERT_NE(step, nullptr);
    toolsRun.insert(command);
    Done();
  }

  // A press with the given hits, a drag by (dx, dy) and the release.
  void Press(std::vector<std::array<unsigned int, 3>> hits, int dx = 0, int dy = 0) {
    pick.hits = std::move(hits);
    input.LButtonDown(100, 100);
    if (dx || dy) input.MouseMove(100 + dx, 100 + dy, kLeftButton);
    input.LButtonUp(100 + dx, 100 + dy);
    Done();
  }
  void GizmoDrag(unsigned int axis, int dx, int dy = 0) { Press({{PICK_GIZMO, 0, axis}}, dx, dy); }

  void Radio(Panel panel, int index) {
    theStepLog.m_currentPanel = panel;
    ASSERT_NE(panels::RadioPanelActions().OnRadio(panel, index), nullptr);
    Done();
  }
  void Select(panels::SelectCommand command) {
    panels::SelectPanelActions().OnCommand(command);
    Done();
  }

  void PlayLesson();

  // ---- undoing ----

  // What the Undo command does around the scene's undo.
  void UndoLikeTheCommand() {
    theStepLog.m_currentPanel = theScene.UndoStep();
    theStepLog.TrimToStepCount();
    theScene.Render();
  }

  // Writes the document and reads it into a fresh scene, as saving and opening it later does.
  void SaveAndReload() {
    const std::vector<uint8_t> bytes = fixtures::DocumentBytes(theScene);
    theScene = CCentigrade();
    std::string error;
    ASSERT_TRUE(fixtures::LoadBytes(bytes, theScene, nullptr, &error)) << error;
    // What opening a document does after reading it (textures aside: their files are not here).
    theScene.UpdateMaterialColors();
    theScene.UpdateAllNormals();
    theStepLog.RebuildWorkStepList(static_cast<int>(theScene.m_steps.size()));
  }

  // A scene as a document holds it: written and read back.
  static CCentigrade Saved(const CCentigrade& scene) {
    CCentigrade copy = scene;
    const std::vector<uint8_t> bytes = fixtures::DocumentBytes(copy);
    CCentigrade read;
    std::string error;
    EXPECT_TRUE(fixtures::LoadBytes(bytes, read, nullptr, &error)) << error;
    read.UpdateMaterialColors();
    read.UpdateAllNormals();
    return read;
  }

  // Undoes every step. After each undo the scene equals the one the step now current left,
  // field by field (the centre the primitives and the gizmo share, the tool mode and every
  // step's data included), but for what undo sets by rule: the tool mode where the undone
  // step's revert names one, the last press's pick, and the vertex marks after a
  // step that rebuilt or cleared them (rebuilt from the data of the step before, which cannot
  // always tell them: see RestoreMarksLeftBy).
  // Copying is no edit, so the clipboard stays as the last copy left it. Rotating back leaves
  // float drift, inside the tolerance.
  // With `reloadEachTime` the document is saved and opened before every undo, and the saved
  // scene after it is compared with the one saved before the step.
  void UndoToTheFirstStep(bool reloadEachTime) {
    fixtures::SceneComparison how = UndoComparison();
    how.toolMode = false;
    how.stepData = true;
    while (theScene.m_steps.size() > 1) {
      if (reloadEachTime) SaveAndReload();
      const size_t count = theScene.m_steps.size();
      const StepType type = theScene.m_steps.back().m_type;
      SCOPED_TRACE("undo of step " + std::to_string(count - 1) + ", type " + std::to_string(StepNumber(type)));
      UndoLikeTheCommand();
      ASSERT_LT(theScene.m_steps.size(), count);
      const CCentigrade& expected = after[theScene.m_steps.size() - 1];
      const ToolMode named = RevertToolMode(type);
      EXPECT_EQ(theScene.m_toolMode, named != kNoRevertToolMode ? named : expected.m_toolMode) << "the tool mode";
      if (reloadEachTime)
        ExpectSameScene(Saved(theScene), Saved(expected), how);
      else
        ExpectSameScene(theScene, expected, how);
      EXPECT_TRUE(CornersInside(theScene));
      if (HasFailure()) return;  // one undo's faults, not their echo in every later one
    }
  }

  std::vector<CCentigrade> after;  // the scene after each step
  std::set<int> types;             // the step types the lesson recorded
  std::set<int> toolsRun;          // the tool commands the lesson ran
  NoFrame frame;
  ScriptedPick pick;
  ViewInput input{theScene, theStepLog, pick};
};

void UndoLesson::PlayLesson() {
  CCentigrade& s = theScene;
  s.m_viewWidth = 640;
  s.m_viewHeight = 480;
  s.Render();
  Done();  // the new document's first step

  // ---- primitives: every family, its buttons, drags and fields, then the model ----
  Tool(ID_TOOL_COMPLETE);
  for (int i = 0; i < 6; ++i) {
    const Panel panel = kPrimitivePanels[i];
    SCOPED_TRACE(testing::Message() << "primitive panel " << panel);
    const PrimitiveFamily& spec = *PrimitiveFamilyOfPanel(panel);
    panels::PrimitivePanelActions actions(spec);
    Tool(ToolShowing(panel).command);
    const panels::PrimitiveGroup groups[] = {panels::PrimitiveGroup::Position, panels::PrimitiveGroup::Size,
                                             panels::PrimitiveGroup::Divisions};
    for (panels::PrimitiveGroup group : groups) {
      const int g = static_cast<int>(group);
      actions.OnToolButton(group);
      Done();
      if (group != panels::PrimitiveGroup::Divisions) GizmoDrag(0, 110 + 10 * i);
      for (int axis = 0; axis < 3; ++axis) {
        if (spec.m_fieldSteps[g][axis] == kStepNone) continue;
        const char* value = g == 0 ? "-35.5" : g == 1 ? "120" : "3";
        actions.OnFieldEdit(group, axis, value);
        Done();
      }
    }
    if (panel == kPanelPlane) {
      actions.OnOrientation(2);
      Done();
    }
    actions.OnCreate();
    Done();
  }
  // A primitive placed by a field, then another tool: its undo keeps the placed position.
  Tool(ID_TOOL_BOX);
  panels::PrimitivePanelActions(*PrimitiveFamilyOfPanel(kPanelBox))
      .OnFieldEdit(panels::PrimitiveGroup::Position, 0, "300");
  Done();
  Tool(ID_TOOL_SELECT);

  // ---- an imported file ----
  {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kestrin_undo_lesson.mqo";
    {
      std::ofstream out(path);
      out << "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n"
             "\t\"red\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\n}\n"
             "Object \"imported\" {\n\tvertex 4 {\n\t\t0 0 0\n\t\t100 0 0\n\t\t100 100 0\n\t\t0 100 0\n\t}\n"
             "\tface 1 {\n\t\t4 V(0 1 2 3) M(0) UV(0 0 1 0 1 1 0 1)\n\t}\n}\nEof\n";
    }
    const bool read = OpenMqoFile(s, theStepLog, path.string(), true).Succeeded();
    std::filesystem::remove(path);
    ASSERT_TRUE(read);
    Done();
  }
  // Models now: 0 the first (empty), 1 plane, 2 box, 3 sphere, 4 cylinder, 5 cone, 6 ring,
  // 7 the imported quad.
  ASSERT_EQ(s.m_models.size(), 8u);
  const int plane = 1, box = 2, sphere = 3, cylinder = 4, cone = 5, ring = 6, imported = 7;

  // A face of the cone hidden, and left hidden while the steps below are recorded: the
  // document's hidden-faces flag stays set through them.
  Tool(ID_TOOL_SELECT);
  Press({{PICK_FACE, static_cast<unsigned int>(cone), 0}});
  Select(panels::SelectCommand::Hide);
  ASSERT_TRUE(s.m_hasHiddenFaces);

  // ---- the model list and the model panel ----
  lists::ModelListActions models(frame);
  auto modelRow = [&](int model) {
    const std::vector<lists::ListRow> rows = lists::ModelRows(s);
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].index == model) return static_cast<int>(r);
    return -1;
  };
  models.OnModelCommand(lists::kModelSettings);
  Done();
  models.OnLButtonDown(modelRow(sphere), 100, false);  // a name: the sphere is current
  Done();
  models.OnLButtonDown(modelRow(ring), 10, false);  // the eye: the ring hides
  Done();
  models.OnLButtonDown(modelRow(ring), 10, false);  // and shows again
  Done();
  models.OnLButtonDown(modelRow(ring), 30, false);  // the key: the ring is locked
  Done();
  models.OnLButtonDown(modelRow(ring), 30, false);  // and free again
  Done();
  models.OnModelCommand(lists::kModelAdd);
  Done();
  models.OnModelCommand(lists::kModelDuplicate);
  Done();
  models.OnModelCommand(lists::kModelDelete);
  Done();
  models.OnLButtonDown(modelRow(0), 100, false);
  Done();
  models.OnLButtonDown(modelRow(8), 100, true);  // Ctrl: the added model absorbs the first
  Done();
  models.OnLButtonDown(modelRow(box), 100, false);
  Done();
  {
    panels::ModelPanelActions panel;
    panel.OnKillFocusName("Lesson box");
    Done();
    panel.OnKillFocusSmoothingAngle("30");
    Done();
    for (int radio : {1, 2, 3, 0, 1}) {
      panel.OnSubdivision(radio);
      Done();
    }
  }

  // ---- the material list and the material panel ----
  lists::MaterialListActions materials(frame);
  materials.OnMaterialCommand(lists::kMaterialSettings);
  Done();
  materials.OnMaterialCommand(lists::kMaterialAdd);
  Done();
  materials.OnMaterialCommand(lists::kMaterialDuplicate);
  Done();
  materials.OnLButtonDown(1, false);
  Done();
  materials.OnLButtonDown(3, true);  // Ctrl: the duplicate absorbs the imported material
  Done();
  materials.OnLButtonDown(0, false);
  Done();
  {
    panels::MaterialPanelActions panel;
    for (int v = 0; v < panels::kMaterialValueCount; ++v) {
      const auto value = static_cast<panels::MaterialValue>(v);
      panel.OnValueEdit(value, "0.25");
      Done();
      panel.OnTrackbarReleased(value, 60);
      Done();
    }
    panel.OnKillFocusName("Lesson material");
    Done();
    // Textures that load (one that does not changes nothing and records nothing).
    // The file dialog makes the chosen file's folder the current one.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(fixtures::TestDataFolder() + "/images/bmp");
    panel.OnTextureChosen(fixtures::TestDataFile("images/bmp/suite_g_rgb24.bmp"));
    std::filesystem::current_path(here);
    Done();
    panel.OnKillFocusTextureName(fixtures::TestDataFile("images/bmp/suite_g_pal8.bmp"));
    Done();
  }

  // ---- selection ----
  Tool(ID_TOOL_SELECT);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 0}});
  Press({{PICK_FACE, static_cast<unsigned int>(box), 1}});
  for (SelectMode mode : {kSelectConnected, kSelectBelt, kSelectObject, kSelectNormal}) {
    panels::SelectPanelActions().OnSelectMode(mode);
    Done();
  }
  Select(panels::SelectCommand::SelectAll);
  Select(panels::SelectCommand::DeselectAll);
  models.OnLButtonDown(modelRow(imported), 100, false);
  Done();
  Select(panels::SelectCommand::CurrentModel);
  Select(panels::SelectCommand::DeselectAll);
  Select(panels::SelectCommand::CurrentMaterial);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 2}});
  Select(panels::SelectCommand::Hide);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 3}});
  Select(panels::SelectCommand::Show);
  Select(panels::SelectCommand::Fix);
  Select(panels::SelectCommand::Unfix);
  Tool(ID_TOOL_RANGE_SELECT);
  Press({{PICK_VERTEX, static_cast<unsigned int>(sphere), 0}, {PICK_VERTEX, static_cast<unsigned int>(sphere), 1}},
        40, 30);

  // A face of the cylinder selected, the cylinder merged into the plane, then another row
  // clicked: undoing the click leaves the centre where the merge left it.
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(cylinder), 0}});
  models.OnLButtonDown(modelRow(cylinder), 100, false);
  Done();
  models.OnLButtonDown(modelRow(plane), 100, true);  // Ctrl: the plane absorbs the cylinder
  Done();
  ASSERT_TRUE(s.m_models[cylinder].m_isRemoved);
  models.OnLButtonDown(modelRow(box), 100, false);
  Done();

  // ---- move, rotate and scale ----
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 0}});
  Tool(ID_TOOL_MOVE);
  GizmoDrag(1, 0, -25);
  {
    panels::TransformPanelActions panel;
    for (int axis = 0; axis < 3; ++axis) {
      panel.OnRelativeMove(axis, "7.5");
      Done();
    }
    for (int axis = 0; axis < 3; ++axis) {
      panel.OnAbsoluteMove(axis, "12");
      Done();
    }
  }
  Tool(ID_TOOL_ROTATE);
  GizmoDrag(0, 15);
  {
    panels::TransformPanelActions panel;
    panel.OnCenter(1, "40");  // a typed centre: no step of its own
    Unrecorded();
    for (int axis = 0; axis < 3; ++axis) {
      panel.OnRotate(axis, "33");
      Done();
    }
  }
  Tool(ID_TOOL_SCALE);
  GizmoDrag(3, 20);
  {
    panels::TransformPanelActions panel;
    panel.OnCenter(0, "-50");
    Unrecorded();
    panel.OnScale(0, "1.5");
    Done();
    panel.OnScale(2, "0.75");
    Done();
  }

  // ---- the face tools ----
  models.OnLButtonDown(modelRow(imported), 100, false);
  Done();
  Tool(ID_TOOL_POLYGON);
  Radio(kPanelPolygon, 1);  // triangles
  const unsigned int im = static_cast<unsigned int>(imported);
  for (unsigned int v : {0u, 1u, 2u}) Press({{PICK_VERTEX, im, v}});
  Radio(kPanelPolygon, 2);  // quads
  for (unsigned int v : {0u, 2u}) Press({{PICK_VERTEX, im, v}});
  Radio(kPanelPolygon, 0);  // lines: the two corners placed become a line
  Press({{PICK_VERTEX, im, 1}});
  Press({{PICK_VERTEX, im, 3}});

  Tool(ID_TOOL_PAINT);
  Radio(kPanelPaint, 0);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 4}});
  Tool(ID_TOOL_SELECT);
  Press({{PICK_FACE, static_cast<unsigned int>(sphere), 0}});
  Press({{PICK_FACE, static_cast<unsigned int>(sphere), 1}});
  Tool(ID_TOOL_PAINT);
  Radio(kPanelPaint, 1);
  Radio(kPanelPaint, 2);
  Tool(ID_TOOL_DELETE_FACE);
  Press({{PICK_FACE, static_cast<unsigned int>(sphere), 5}});
  Tool(ID_TOOL_FLIP);
  Press({{PICK_FACE, static_cast<unsigned int>(sphere), 6}});
  Radio(kPanelFlip, 0);
  Radio(kPanelFlip, 1);
  Radio(kPanelFlip, 2);

  // ---- mesh edits ----
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 5}});
  Tool(ID_TOOL_DOUBLE_SIDED);
  Radio(kPanelDoubleSided, 0);
  Radio(kPanelDoubleSided, 1);
  Radio(kPanelDoubleSided, 2);
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_VERTEX, static_cast<unsigned int>(sphere), 10}});
  Press({{PICK_VERTEX, static_cast<unsigned int>(sphere), 11}});
  Tool(ID_TOOL_WELD_SEPARATE);
  Radio(kPanelWeldSeparate, 0);
  Radio(kPanelWeldSeparate, 1);
  Radio(kPanelWeldSeparate, 2);

  // A face from a selected edge of the imported quad, dragged out.
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_EDGE, im, 0}});
  Tool(ID_TOOL_FACE_FROM_LINE);
  Press({{PICK_EDGE, im, 0}}, 20, -10);

  // Extrusions: each press builds, the drag pulls, the release records.
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 1}});
  Tool(ID_TOOL_EXTRUDE);
  Radio(kPanelExtrude, 0);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 1}}, 0, 12);
  Tool(ID_TOOL_SELECT);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 3}});
  Tool(ID_TOOL_EXTRUDE);
  Radio(kPanelExtrude, 1);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 3}}, 0, 8);
  Tool(ID_TOOL_SELECT);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 4}});
  Tool(ID_TOOL_EXTRUDE);
  Radio(kPanelExtrude, 2);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 4}}, 0, 3);

  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(sphere), 2}});
  Tool(ID_TOOL_MIRROR);
  Radio(kPanelMirror, 0);
  Radio(kPanelMirror, 1);
  Radio(kPanelMirror, 2);

  // Subdivision: levels set in the model panel, then frozen and released.
  models.OnLButtonDown(modelRow(box), 100, false);
  Done();
  panels::ModelPanelActions().OnSubdivision(1);
  Done();
  Tool(ID_TOOL_FREEZE);
  Radio(kPanelFreeze, 0);
  panels::ModelPanelActions().OnSubdivision(2);
  Done();
  models.OnLButtonDown(modelRow(sphere), 100, false);
  Done();
  panels::ModelPanelActions().OnSubdivision(1);
  Done();
  Tool(ID_TOOL_FREEZE);
  Radio(kPanelFreeze, 1);
  panels::ModelPanelActions().OnSubdivision(3);
  Done();
  Tool(ID_TOOL_FREEZE);
  Radio(kPanelFreeze, 2);

  // The diagonal tools: a quad split, its diagonal swapped and deleted; another quad split
  // and a vertex added on its diagonal.
  Tool(ID_TOOL_DIAGONAL);
  Press({{PICK_FACE, im, 0}});
  Radio(kPanelDiagonal, 1);
  Press({{PICK_EDGE, im, DiagonalOfLastTwo(s.m_models[imported])}});
  Radio(kPanelDiagonal, 2);
  Press({{PICK_EDGE, im, DiagonalOfLastTwo(s.m_models[imported])}});
  Radio(kPanelDiagonal, 0);
  Press({{PICK_FACE, static_cast<unsigned int>(ring), 3}});
  Radio(kPanelDiagonal, 3);
  Press({{PICK_EDGE, static_cast<unsigned int>(ring), DiagonalOfLastTwo(s.m_models[ring])}});
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 2}});
  Tool(ID_TOOL_DIAGONAL);
  Radio(kPanelDiagonal, 4);

  // The knife and the belt tools.
  Tool(ID_TOOL_KNIFE);
  Radio(kPanelKnife, 0);
  Press({}, 200, 150);  // a knife drag: its begin and end steps
  Radio(kPanelKnife, 1);
  Press({{PICK_EDGE, static_cast<unsigned int>(ring), 5}});
  Radio(kPanelKnife, 2);
  Press({{PICK_EDGE, static_cast<unsigned int>(ring), 40}});

  // ---- an FBX file, imported while a model other than the last one is current ----
  models.OnLButtonDown(modelRow(sphere), 100, false);
  Done();
  materials.OnLButtonDown(1, false);
  Done();
  {
    const std::string path = fixtures::TestDataFile("fbx/ufbx_maya_cube_7100_ascii.fbx");
    CFbxLoader loader;
    const int code = loader.Load(path);
    const size_t modelsBefore = s.m_models.size();
    ASSERT_EQ(OpenLoadedFbx(s, theStepLog, path, true, loader, code), FBX_OK);
    ASSERT_GT(s.m_models.size(), modelsBefore);
    ASSERT_NE(s.m_currentModel, sphere) << "the file's model is current after the import";
    Done();
  }

  // ---- the edit menu ----
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(sphere), 3}});
  EditCopy();
  Done();
  EditCut();
  Done();
  EditPaste();
  Done();

  // ---- the UV plane ----
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::DeselectAll);
  Press({{PICK_FACE, static_cast<unsigned int>(box), 0}});
  Press({{PICK_FACE, static_cast<unsigned int>(box), 1}});
  Tool(ID_TOOL_UV_MAPPING);
  {
    panels::UVPanelActions panel;
    const int radios[] = {1, 2, 0};
    for (int radio : radios) {
      panel.m_nRadio = radio;
      panel.OnRadio(radio);
      Done();
      GizmoDrag(static_cast<unsigned int>(radio == 1 ? 1 : 0), 25);
    }
    using G = panels::UVPanelActions;
    const std::pair<G::Group, int> fields[] = {{G::Position, 0}, {G::Position, 1}, {G::Position, 2},
                                               {G::Rotation, 0}, {G::Rotation, 1}, {G::Rotation, 2},
                                               {G::Size, 0},     {G::Size, 2}};
    for (const auto& [group, axis] : fields) {
      panel.OnFieldEdit(group, axis, "45");
      Done();
    }
  }
  // Another tool after the plane: undoing it keeps the plane where the fields put it.
  Tool(ID_TOOL_SELECT);
  Select(panels::SelectCommand::SelectAll);
}

TEST_F(UndoLesson, EveryStepUndoneGivesBackTheSceneBeforeIt) {
  SKIP_WITHOUT_TEST_DATA();  // the lesson picks its textures and imports from there
  PlayLesson();
  if (HasFatalFailure()) return;
  // Every type the program records is in the lesson.
  std::set<int> missing;
  for (int t : {1,   2,   3,   14,  15,  16,  27,  28,  29,  30,  31,  32,  43,  44,  45,  46,  47,  48,  59,  60,
                61,  62,  63,  74,  105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 129, 130,
                141, 142, 143, 144, 145, 146, 147, 148, 159, 160, 161, 162, 163, 177, 178, 210, 358, 359, 361, 362,
                363, 360, 364, 376, 377, 378, 379, 380, 391, 392, 403, 404, 405, 406, 407, 418, 419, 420, 421, 432,
                433, 434, 435, 446, 447, 458, 459, 460, 461, 462, 463, 464, 475, 476, 477, 478, 489, 490, 491, 492,
                503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 523, 524, 525, 526, 527, 528, 529, 540, 542, 543,
                544, 545, 546, 547, 549, 550, 551, 552, 553, 554, 555, 556})
    if (!types.count(t)) missing.insert(t);
  for (int t = 75; t <= 94; ++t)
    if (!types.count(t)) missing.insert(t);
  for (int i = 0; i < 6; ++i) {
    const PrimitiveFamily& spec = *PrimitiveFamilyOfPanel(kPrimitivePanels[i]);
    std::vector<int> family = {StepNumber(spec.m_toolCodes[0]), StepNumber(spec.m_toolCodes[1]),
                               StepNumber(spec.m_createStep), StepNumber(ToolShowing(kPrimitivePanels[i]).stepType)};
    for (int g = 0; g < 3; ++g) {
      family.push_back(StepNumber(spec.m_buttonSteps[g]));
      for (int axis = 0; axis < 3; ++axis)
        if (spec.m_fieldSteps[g][axis] != kStepNone) family.push_back(StepNumber(spec.m_fieldSteps[g][axis]));
    }
    for (int t : family)
      if (!types.count(t)) missing.insert(t);
  }
  ASSERT_TRUE(missing.empty()) << "not in the lesson: " << ::testing::PrintToString(missing);
  for (const ToolCommand& tool : ToolCommands())
    EXPECT_TRUE(toolsRun.count(tool.command)) << "tool command " << tool.command << " is not in the lesson";
  UndoToTheFirstStep(false);
}

TEST_F(UndoLesson, EveryStepUndoneAfterTheDocumentWasSavedAndReadBack) {
  SKIP_WITHOUT_TEST_DATA();
  PlayLesson();
  if (HasFatalFailure()) return;
  UndoToTheFirstStep(true);
}

}  // namespace

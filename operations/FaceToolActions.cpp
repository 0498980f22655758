/*
 * Turns clicks on the face tools' radio panels into scene edits and recorded steps. Two tables
 * drive it: kPanels says how each panel picks its radio when shown, and kControls gives each
 * radio's panel, index, tool mode, act and step; the lookups search both by panel and index.
 * RadioPanelActions::OnRadio finds the clicked row and runs its act on the scene in the row's
 * order. It records through Record, which takes the step's numbers from the row and marks the
 * document modified, and then keeps the selection snapshot. InitialRadio and RadioForToolMode
 * choose the radio a panel shows, either from its spec or from the scene's tool mode.
 */
#include "operations/FaceToolActions.h"

#include "operations/Subdivision.h"
#include "operations/Undo.h"
#include "platform/Cp932.h"
#include "platform/Host.h"

namespace panels {

const char* const kPolygonBackText = "1つ戻す";

namespace {

// A live, shown model whose subdivision level asks for a surface past the face budget: a freeze
// leaves it as it is.
bool IsPastFaceBudget(const CModel& model) {
  // This is tested before the freeze runs, while the model still has its subdivision level: a
  // level that asks for refinement but leaves none usable is the case the freeze skips.
  return !model.m_isRemoved && model.IsShown() &&
         RefinementCountFromLevel(model.m_subdivisionLevel) > 0 && UsableRefinementCount(model) == 0;
}

void SayFreezeTooLarge() {
  kestrin::CurrentHost().ShowMessage(
      kestrin::Cp932("分割後の面の数が多すぎるため、この分割数ではフリーズできません。"));
}

using A = RadioAct;
using N = StepNumbers;

// One row per panel: its panel, view class name, dialog resource, group-box caption, and how the
// radio is chosen when the panel is shown.
const std::vector<RadioPanelSpec> kPanels = {
    {kPanelPolygon, "CPolygonPropertyView", 335, "ポリゴンを作成", InitialChoice::FromCornersPerFace},
    {kPanelPaint, "CPaintPropertyView", 326, "材質で塗る", InitialChoice::First},
    {kPanelFlip, "CFlipPropertyView", 327, "面を反転", InitialChoice::First},
    {kPanelDoubleSided, "CDoublePropertyView", 329, "両面化・片面化", InitialChoice::None},
    {kPanelWeldSeparate, "CSeparatePropertyView", 328, "分離・結合", InitialChoice::None},
    {kPanelExtrude, "CExtrudePropertyView", 340, "押し出し・ベベル", InitialChoice::None},
    {kPanelMirror, "CMirrorPropertyView", 337, "鏡面複製", InitialChoice::None},
    {kPanelFreeze, "COpenSubdivPropertyView", 338, "OpenSubdiv曲面のフリーズ", InitialChoice::None},
    {kPanelDiagonal, "CDiagonalPropertyView", 339, "対角線", InitialChoice::FromDiagonalTool},
    {kPanelKnife, "CKnifePropertyView", 342, "ナイフ", InitialChoice::First},
};

// Rows are found by panel and index, never by control id, so the same id may appear on more than
// one panel. The quad row keeps the default commit range 0 to -1, which no click count fits, so
// switching to quads never commits.
const std::vector<RadioControl> kControls = {
    // Switching the face kind turns pending corners into a face when the new kind cannot
    // take more of them: lines with 2 or 3 corners, triangles with 3.
    {kPanelPolygon, 1050, "ライン", 0, kStepLineClick, A::PolygonKind, kStepLineCommand, N::ModelAndCorners, 2, 3},
    {kPanelPolygon, 1051, "三角形", 1, kStepTriangleClick, A::PolygonKind, kStepTriangleCommand, N::ModelAndCorners, 3, 3},
    {kPanelPolygon, 1052, "四角形", 2, kStepQuadClick, A::PolygonKind, kStepQuadCommand, N::ModelAndCorners},
    {kPanelPaint, 1002, "クリックした面に材質を塗る", 0, kStepPaintClick, A::SubTool, kStepPaintClickedCommand, N::Material},
    {kPanelPaint, 1004, "選択面に材質を塗る", 1, kStepNone, A::PaintSelected, kStepPaintSelectedFaces, N::Material},
    {kPanelPaint, 1003, "現在のモデルに材質を塗る", 2, kStepNone, A::PaintModel, kStepPaintSelectedModel, N::Material},
    {kPanelFlip, 1005, "クリックした面を反転", 0, kStepNone, A::RecordOnly, kStepFlipClickedCommand, N::Zero},
    {kPanelFlip, 1006, "選択面を反転", 1, kStepNone, A::FlipSelected, kStepFlipSelected, N::Zero},
    {kPanelFlip, 1007, "現在のモデルを反転", 2, kStepNone, A::FlipModel, kStepFlipAll, N::Model},
    {kPanelDoubleSided, 1008, "選択した面を両面化", 0, kStepNone, A::DoubleSide, kStepDoubleSide, N::Zero},
    {kPanelDoubleSided, 1009, "両面ポリゴンを片面化", 1, kStepNone, A::SingleSide, kStepSingleSide, N::Zero},
    {kPanelDoubleSided, 1011, "重なる面を削除", 2, kStepNone, A::RemoveOverlaps, kStepRemoveOverlapping, N::Zero},
    {kPanelWeldSeparate, 1001, "選択した頂点を結合", 0, kStepNone, A::WeldSelected, kStepWeldSelected, N::Zero},
    {kPanelWeldSeparate, 1005, "近くの頂点を結合", 1, kStepNone, A::WeldNear, kStepWeldNear, N::Zero},
    {kPanelWeldSeparate, 1003, "選択した頂点を分離", 2, kStepNone, A::Separate, kStepSeparate, N::Zero},
    {kPanelExtrude, 1080, "選択面を押し出し", 0, kStepExtrudeRegionDrag, A::SubTool, kStepExtrudeRegionCommand, N::Zero},
    {kPanelExtrude, 1081, "選択面を1面ずつ押し出し", 1, kStepExtrudeEachDrag, A::SubTool, kStepExtrudeEachCommand, N::Zero},
    {kPanelExtrude, 1079, "選択面を1面ずつベベル", 2, kStepBevelDrag, A::SubTool, kStepBevelCommand, N::Zero},
    {kPanelMirror, 1069, "XYに鏡面で複製", 0, kStepNone, A::MirrorXY, kStepMirrorXY, N::Zero},
    {kPanelMirror, 1070, "YZに鏡面で複製", 1, kStepNone, A::MirrorYZ, kStepMirrorYZ, N::Zero},
    {kPanelMirror, 1071, "ZXに鏡面で複製", 2, kStepNone, A::MirrorZX, kStepMirrorZX, N::Zero},
    {kPanelFreeze, 1073, "現在モデルを曲面フリーズ", 0, kStepNone, A::FreezeCurrent, kStepFreezeCurrent, N::Zero},
    {kPanelFreeze, 1074, "全モデルを曲面フリーズ", 1, kStepNone, A::FreezeAll, kStepFreezeAll, N::Zero},
    {kPanelFreeze, 1075, "全モデルを曲面化解除", 2, kStepNone, A::UnfreezeAll, kStepUnfreeze, N::Zero},
    {kPanelDiagonal, 1076, "クリックした面を三角形化", 0, kStepTriangulateQuadClick, A::SubTool, kStepTriangulateQuadCommand, N::Zero},
    {kPanelDiagonal, 1077, "対角線を交換", 1, kStepSwapDiagonalClick, A::SubTool, kStepSwapDiagonalCommand, N::Zero},
    {kPanelDiagonal, 1078, "対角線を削除", 2, kStepDeleteDiagonalClick, A::SubTool, kStepDeleteDiagonalCommand, N::Zero},
    {kPanelDiagonal, 1079, "対角線に頂点追加", 3, kStepDiagonalVertexClick, A::SubTool, kStepDiagonalVertexCommand, N::Zero},
    {kPanelDiagonal, 1080, "選択面を全て三角形化", 4, kStepNone, A::TriangulateAll, kStepTriangulateSelected, N::Zero},
    {kPanelKnife, 1085, "ナイフで切断", 0, kStepKnifeDrag, A::SubTool, kStepKnifeCutCommand, N::Zero},
    {kPanelKnife, 1086, "ベルトで切断", 1, kStepBeltCutClick, A::SubTool, kStepBeltCutCommand, N::Zero},
    {kPanelKnife, 1087, "境界線を連続削除", 2, kStepBoundaryDeleteClick, A::SubTool, kStepBoundaryDeleteCommand, N::Zero},
};

void MarkModified() { kestrin::CurrentHost().SetModified(true); }

}  // namespace

const std::vector<RadioPanelSpec>& RadioPanels() { return kPanels; }

// A linear search that returns null for a panel the table does not hold; InitialRadio answers that
// by keeping the previous radio.
const RadioPanelSpec* RadioPanelSpecFor(Panel panel) {
  for (const RadioPanelSpec& spec : kPanels)
    if (spec.m_panel == panel) return &spec;
  return nullptr;
}

const std::vector<RadioControl>& RadioControls() { return kControls; }

std::vector<const RadioControl*> RadioControlsOf(Panel panel) {
  std::vector<const RadioControl*> out;
  for (const RadioControl& control : kControls)
    if (control.m_panel == panel) out.push_back(&control);
  return out;
}

// Returns null for an index the panel lacks, such as -1; OnRadio then does nothing and returns
// null.
const RadioControl* RadioControlFor(Panel panel, int index) {
  for (const RadioControl& control : kControls)
    if (control.m_panel == panel && control.m_index == index) return &control;
  return nullptr;
}

int RadioPanelActions::InitialRadio(Panel panel, int previous) const {
  const RadioPanelSpec* spec = RadioPanelSpecFor(panel);
  if (!spec) return previous;
  switch (spec->m_initial) {
    case InitialChoice::First:
      return 0;
    case InitialChoice::None:
      return -1;
    case InitialChoice::FromDiagonalTool:
      // Only the first three diagonal sub-tools map back to a radio; any other tool mode,
      // including the vertex-adding one, keeps the previous radio.
      switch (m_scene.m_toolMode) {
        case kStepTriangulateQuadClick: return 0;
        case kStepSwapDiagonalClick: return 1;
        case kStepDeleteDiagonalClick: return 2;
        default: return previous;
      }
    case InitialChoice::FromCornersPerFace:
      // Example: with three corners per face the polygon panel shows radio 1 (triangles), with
      // four radio 2, and with two radio 0.
      return m_scene.m_verticesPerFace - 2;
  }
  return previous;
}

int RadioPanelActions::RadioForToolMode(Panel panel, int previous) const {
  const RadioPanelSpec* spec = RadioPanelSpecFor(panel);
  // A panel counts as choosing tools only if one of its rows is a SubTool; the others, the polygon
  // panel among them, fall back to InitialRadio.
  bool choosesTools = false;
  for (const RadioControl& control : kControls)
    choosesTools = choosesTools || (control.m_panel == panel && control.m_act == A::SubTool);
  if (!spec || !choosesTools) return InitialRadio(panel, previous);
  const ToolMode tool = m_scene.m_toolMode;
  // The flip panel's first radio only records: the click tool it stands for is the command's.
  if (panel == kPanelFlip && tool == kStepFlipClick) return 0;
  // The first row of the panel whose tool mode equals the scene's wins; rows that set no tool mode
  // are skipped, and no match gives -1, meaning no radio.
  for (const RadioControl& control : kControls)
    if (control.m_panel == panel && control.m_toolMode != kStepNone && control.m_toolMode == tool) return control.m_index;
  return -1;
}

COperation* RadioPanelActions::Record(const RadioControl& control, int cornersBefore) {
  // Example: switching model 2 from quads to triangles records p1 = 2 and p2 = 4 (cornersBefore),
  // with 0 as the third number.
  float p1 = 0, p2 = 0;
  switch (control.m_numbers) {
    case N::Zero: break;
    case N::ModelAndCorners:
      p1 = static_cast<float>(m_scene.m_currentModel);
      p2 = static_cast<float>(cornersBefore);
      break;
    case N::Material: p1 = static_cast<float>(m_scene.m_currentMaterial); break;
    case N::Model: p1 = static_cast<float>(m_scene.m_currentModel); break;
  }
  COperation* step = m_log.AddWorkStep(control.m_step, p1, p2, 0, CString(), CString());
  MarkModified();
  return step;
}

void RadioPanelActions::CommitPendingCorners(const RadioControl& control) {
  const int clicks = static_cast<int>(m_scene.m_clicks.size());
  // Example: the line row's range 2 to 3 commits two or three pending corners when switching to
  // lines; one pending corner, or four, are left as they are.
  if (clicks < control.m_commitMin || clicks > control.m_commitMax) return;
  const int committed = m_scene.CommitPartialPolygon();
  // The count goes with the last corner's click step, whose undo then takes the whole face
  // back; a step of another kind (none while corners are pending) is left alone.
  if (committed <= 0 || m_scene.m_steps.empty()) return;
  COperation& last = m_scene.m_steps.back();
  if (!IsFaceToolClick(last.m_type)) return;
  // Only the first undo list is kept, and the committed count goes at its end.
  last.m_undoIndices.resize(1);
  last.m_undoIndices[0].push_back(committed);
}

COperation* RadioPanelActions::OnRadio(Panel panel, int index) {
  const RadioControl* found = RadioControlFor(panel, index);
  if (!found) return nullptr;
  const RadioControl& c = *found;
  CCentigrade& s = m_scene;
  // Checked once up front; only PaintModel, FlipModel and FreezeCurrent refuse with null on a bad
  // index.
  const bool validModel = IsIndex(s.m_models, s.m_currentModel);
  const bool validMaterial = IsIndex(s.m_materials, s.m_currentMaterial);
  COperation* step = nullptr;
  switch (c.m_act) {
    case A::PolygonKind: {
      // Committing runs before the kind's step is recorded, so the last step is still the corner's
      // click step that receives the count.
      CommitPendingCorners(c);
      const int before = s.m_verticesPerFace;
      s.m_toolMode = c.m_toolMode;
      s.m_verticesPerFace = c.m_toolMode == kStepLineClick ? 2 : c.m_toolMode == kStepTriangleClick ? 3 : 4;
      step = Record(c, before);
      s.Render();
      break;
    }
    case A::SubTool:
      s.m_toolMode = c.m_toolMode;
      step = Record(c, 0);
      break;
    case A::RecordOnly:
      step = Record(c, 0);
      break;
    case A::PaintSelected:
      // Recording first gives SaveFaceMaterialsInStep a step to keep the materials in before the
      // paint changes them.
      step = Record(c, 0);
      s.SaveFaceMaterialsInStep(step);
      s.PaintSelectedFaces();
      break;
    case A::PaintModel:
      if (!validModel || !validMaterial) return nullptr;
      step = Record(c, 0);
      s.SaveFaceMaterialsInStep(step);
      // Only the current model's live, visible faces are painted; removed or hidden faces keep
      // their material.
      for (CFace& face : s.m_models[s.m_currentModel].m_faces)
        if (face.IsLiveAndVisible()) face.m_material = s.m_currentMaterial;
      s.Render();
      break;
    case A::FlipSelected:
      // The flips run before Record, so the step is recorded on the scene as already flipped.
      s.FlipSelectedFaces();
      s.Render();
      step = Record(c, 0);
      break;
    case A::FlipModel: {
      if (!validModel) return nullptr;
      CModel& model = s.m_models[s.m_currentModel];
      model.FlipAllFaces();
      model.UpdateNormals();
      s.Render();
      step = Record(c, 0);
      break;
    }
    case A::DoubleSide:
      step = Record(c, 0);
      // The step is handed to the edit, which keeps its undo data in it.
      s.DoubleSideSelected(step);
      s.Render();
      break;
    case A::SingleSide:
      step = Record(c, 0);
      s.RemoveBackFacingDuplicates(step);
      s.Render();
      break;
    case A::RemoveOverlaps:
      step = Record(c, 0);
      s.RemoveOverlappingFaces(step);
      s.Render();
      break;
    case A::WeldSelected:
    case A::WeldNear:
    case A::Separate:
      step = Record(c, 0);
      // The three vertex edits share one path that differs only in the call; each of them
      // refreshes every model's normals before rendering.
      if (c.m_act == A::WeldSelected)
        s.WeldSelectedVertices(step);
      else if (c.m_act == A::WeldNear)
        s.WeldNearVertices(step);
      else
        s.SeparateSelectedVertices(step);
      s.UpdateAllNormals();
      s.Render();
      break;
    case A::MirrorXY:
      step = Record(c, 0);
      s.MirrorCopyXY(step);
      break;
    case A::MirrorYZ:
      step = Record(c, 0);
      s.MirrorCopyYZ(step);
      break;
    case A::MirrorZX:
      step = Record(c, 0);
      s.MirrorCopyZX(step);
      break;
    case A::TriangulateAll:
      step = Record(c, 0);
      s.TriangulateSelected(step);
      break;
    case A::FreezeCurrent: {
      if (!validModel) return nullptr;
      // This is judged before the freeze changes the model, and the message follows the render.
      const bool tooLarge = IsPastFaceBudget(s.m_models[s.m_currentModel]);
      step = Record(c, 0);
      s.FreezeCurrentModel(step);
      s.Render();
      if (tooLarge) SayFreezeTooLarge();
      break;
    }
    case A::FreezeAll: {
      bool tooLarge = false;
      // A single model past the budget is enough for the one message of the whole freeze.
      for (const CModel& model : s.m_models) tooLarge = tooLarge || IsPastFaceBudget(model);
      step = Record(c, 0);
      s.FreezeAllModels(step);
      s.Render();
      if (tooLarge) SayFreezeTooLarge();
      break;
    }
    case A::UnfreezeAll:
      step = Record(c, 0);
      s.UnfreezeAllModels(step);
      s.Render();
      break;
  }
  // Most of these record first (their action keeps its undo data in the step): the snapshot
  // is then what the action left, as a later undo must give it back.
  KeepSelectionLeftByAction(s, step);
  return step;
}

}  // namespace panels

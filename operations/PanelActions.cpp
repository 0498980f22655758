#include "operations/PanelActions.h"

#include <climits>

#include "operations/Selection.h"
#include "operations/Transforms.h"
#include "operations/UvProjection.h"
#include "platform/Host.h"
#include "platform/Numbers.h"

namespace panels {

namespace {

float& Component(CVector& v, int axis) { return axis == 0 ? v.m_x : axis == 1 ? v.m_y : v.m_z; }

bool ValidAxis(int axis) { return axis >= 0 && axis < 3; }

// A value in its axis slot: first number for X, second for Y, third for Z.
COperation* RecordInSlot(StepLog& log, StepType type, int axis, float value, const CString& text) {
  float p[3] = {0, 0, 0};
  if (ValidAxis(axis)) p[axis] = value;
  return log.AddWorkStep(type, p[0], p[1], p[2], text);
}

CString VectorText(const CVector& v) { return kestrin::FormatF3(v.m_x, v.m_y, v.m_z); }

// The size tool of the primitive family or of the UV plane that a tool code belongs to.
ToolMode SizeToolOf(ToolMode toolMode) {
  if (const PrimitiveFamily* family = PrimitiveFamilyOfTool(toolMode)) return family->m_toolCodes[kPrimitiveSizeGroup];
  return IsUVTool(toolMode) ? kStepUVSizeDrag : toolMode;
}

void MarkModified() { kestrin::CurrentHost().SetModified(true); }

}  // namespace

// ---- primitive panels ----

PrimitivePanelActions::PrimitivePanelActions(const PrimitiveFamily& spec, CCentigrade& scene, StepLog& log)
    : m_spec(spec), m_scene(scene), m_log(log) {}

CVector& PrimitivePanelActions::GroupVector(PrimitiveGroup group) const {
  switch (group) {
    case PrimitiveGroup::Position: return m_scene.m_position;
    case PrimitiveGroup::Size: return m_scene.m_scale;
    case PrimitiveGroup::Divisions: break;
  }
  return m_scene.m_divisions;
}

int PrimitivePanelActions::Minimum(PrimitiveGroup group, int axis) const {
  if (!ValidAxis(axis)) return 0;
  switch (group) {
    case PrimitiveGroup::Position: return 0;
    case PrimitiveGroup::Size: return 1;
    case PrimitiveGroup::Divisions: return DivisionBoundsOf(m_spec.m_kind).m_minimum[axis];
  }
  return 0;
}

std::string PrimitivePanelActions::FieldText(PrimitiveGroup group, int axis) const {
  if (!ValidAxis(axis)) return std::string();
  const float value = Component(GroupVector(group), axis);
  if (group == PrimitiveGroup::Divisions) return kestrin::FormatD(kestrin::ClampToInt(value, INT_MIN, INT_MAX));
  return kestrin::FormatF(value);
}

COperation* PrimitivePanelActions::OnToolButton(PrimitiveGroup group) {
  const int g = static_cast<int>(group);
  m_scene.m_toolMode = m_spec.m_toolCodes[g];
  m_scene.Render();
  COperation* step = m_log.AddWorkStep(m_spec.m_buttonSteps[g], 0, 0, 0, CString());
  MarkModified();
  return step;
}

FieldResult PrimitivePanelActions::OnFieldEdit(PrimitiveGroup group, int axis, const std::string& text) {
  FieldResult result;
  const int g = static_cast<int>(group);
  if (!ValidAxis(axis) || m_spec.m_fieldSteps[g][axis] == kStepNone) return result;

  m_scene.m_toolMode = m_spec.m_toolCodes[g];
  CVector& vector = GroupVector(group);
  const CString oldText = VectorText(vector);
  switch (group) {
    case PrimitiveGroup::Position: m_oldPosition = oldText; break;
    case PrimitiveGroup::Size: m_oldScale = oldText; break;
    case PrimitiveGroup::Divisions: m_oldDivisions = oldText; break;
  }

  // Non-finite and float-overflowing texts read as 0 before any bound applies.
  float& value = Component(vector, axis);
  value = kestrin::ParseFieldFloat(text);

  if (group == PrimitiveGroup::Size && m_spec.m_kind == PrimitiveKind::Ring) {
    // The ring's size never falls below its thickness, nor the thickness above its size.
    if (axis == 0 && vector.m_y > vector.m_x) {
      vector.m_x = vector.m_y;
      result = {true, kestrin::FormatF(vector.m_x)};
    } else if (axis == 1 && vector.m_y > vector.m_x) {
      vector.m_y = vector.m_x;
      result = {true, kestrin::FormatF(vector.m_y)};
    }
  }
  if (group != PrimitiveGroup::Position) {
    const int minimum = Minimum(group, axis);
    if (value < static_cast<float>(minimum)) {
      value = static_cast<float>(minimum);
      result = {true, kestrin::FormatD(minimum)};
    }
    if (group == PrimitiveGroup::Divisions) {
      // Counts beyond the maximum would build a preview of millions of vertices on every render.
      const int maximum = DivisionBoundsOf(m_spec.m_kind).m_maximum;
      if (value > static_cast<float>(maximum)) {
        value = static_cast<float>(maximum);
        result = {true, kestrin::FormatD(maximum)};
      }
    }
  }

  m_scene.Render();
  result.step = RecordInSlot(m_log, m_spec.m_fieldSteps[g][axis], axis, value, oldText);
  MarkModified();
  return result;
}

COperation* PrimitivePanelActions::OnCreate(const std::function<void()>& modelListChanged) {
  const int previous = m_scene.m_currentModel;
  m_oldPosition = VectorText(m_scene.m_position);
  // The preview is rebuilt from the parameters here: after an undo the tool mode may be one
  // that does not regenerate it, and the model created must be the one the panel shows.
  m_scene.m_toolMode = m_spec.m_toolCodes[0];
  m_scene.UpdatePrimitivePreview();
  m_scene.m_preview.UpdateNormals();
  m_scene.m_preview.AssignDefaultUVs();
  m_scene.m_models.push_back(m_scene.m_preview);
  m_scene.MakeModelNamesUnique();
  m_scene.m_currentModel = static_cast<int>(m_scene.m_models.size()) - 1;
  if (modelListChanged) modelListChanged();
  m_scene.Render();
  COperation* step = m_log.AddWorkStep(m_spec.m_createStep, static_cast<float>(previous), 0, 0, m_oldPosition);
  MarkModified();
  return step;
}

COperation* PrimitivePanelActions::OnOrientation(int orientation) {
  const int old = m_scene.m_planeOrientation;
  m_scene.m_toolMode = kStepPlaneMove;
  m_scene.m_planeOrientation = orientation;
  m_scene.Render();
  COperation* step =
      m_log.AddWorkStep(kStepPlaneOrientation, static_cast<float>(orientation), static_cast<float>(old), 0, CString());
  MarkModified();
  return step;
}

// ---- move, rotate and scale panels ----

FieldResult TransformPanelActions::OnRelativeMove(int axis, const std::string& text) {
  FieldResult result{true, "0"};
  if (!ValidAxis(axis)) return result;
  const float d = kestrin::ParseFieldFloat(text);
  CVector delta;
  Component(delta, axis) = d;
  const int moved = m_scene.MoveSelection(delta);
  m_scene.UpdateAllNormals();
  m_scene.Render();
  // A move that moved nothing leaves no step: its undo would have nothing to give back.
  if (moved > 0) {
    result.step = RecordInSlot(m_log, kMoveRelativeSteps[axis], axis, d, CString());
    MarkModified();
  }
  return result;
}

FieldResult TransformPanelActions::OnAbsoluteMove(int axis, const std::string& text) {
  FieldResult result{true, std::string()};
  if (!ValidAxis(axis) || text.empty()) return result;
  const float value = kestrin::ParseFieldFloat(text);
  // Recorded first: the set keeps the old positions in this step.
  result.step = RecordInSlot(m_log, kMoveAbsoluteSteps[axis], axis, value, CString());
  if (axis == 0) m_scene.SetSelectionX(value, result.step);
  if (axis == 1) m_scene.SetSelectionY(value, result.step);
  if (axis == 2) m_scene.SetSelectionZ(value, result.step);
  m_scene.UpdateAllNormals();
  m_scene.Render();
  MarkModified();
  return result;
}

FieldResult TransformPanelActions::OnRotate(int axis, const std::string& text) {
  FieldResult result{true, "0"};
  if (!ValidAxis(axis)) return result;
  const float degrees = kestrin::ParseFieldFloat(text);
  const CVector pivot = m_scene.m_position;
  if (axis == 0) m_scene.RotateSelectionX(degrees, pivot);
  if (axis == 1) m_scene.RotateSelectionY(degrees, pivot);
  if (axis == 2) m_scene.RotateSelectionZ(degrees, pivot);
  m_scene.UpdateAllNormals();
  m_scene.Render();
  result.step = RecordInSlot(m_log, kRotateAxisSteps[axis], axis, degrees, FormatPivot(pivot));
  MarkModified();
  return result;
}

FieldResult TransformPanelActions::OnScale(int axis, const std::string& text) {
  FieldResult result{true, "1"};
  if (!ValidAxis(axis)) return result;
  float k = kestrin::ParseFieldFloat(text);
  if (!(k > 0)) k = 1;

  if (m_scene.IsPrimitiveOrUVTool()) {
    // The primitive's or the plane's size grows by the factor: recorded as the size drag of
    // that tool records it, with the size before as its text.
    const ToolMode sizeTool = SizeToolOf(m_scene.m_toolMode);
    const CVector oldSize = m_scene.m_scale;
    result.step = m_log.AddWorkStep(sizeTool, 0, 0, 0, VectorText(oldSize));
    if (!result.step) return result;
    if (axis == 0) m_scene.ScaleSelectionX(k);
    if (axis == 1) m_scene.ScaleSelectionY(k);
    if (axis == 2) m_scene.ScaleSelectionZ(k);
    result.step->m_param1 = m_scene.m_scale.m_x;
    result.step->m_param2 = m_scene.m_scale.m_y;
    result.step->m_param3 = m_scene.m_scale.m_z;
    m_scene.Render();
    MarkModified();
    return result;
  }

  // The scaling records its step first (no geometry changes without one): the factors, 1 on
  // the other axes, the centre as its text, and the positions it replaces, which its undo
  // puts back exactly. A factor of 1 or an empty selection changes nothing and records nothing.
  std::vector<std::vector<VertexPosition>> before = SelectionPositions(m_scene);
  bool any = false;
  for (const auto& list : before) any = any || !list.empty();
  if (any && k != 1) {
    float factors[3] = {1, 1, 1};
    factors[axis] = k;
    result.step =
        m_log.AddWorkStep(kStepScaleDrag, factors[0], factors[1], factors[2], FormatPivot(m_scene.m_position));
    if (!result.step) return result;
    result.step->m_undoPositions = std::move(before);
    if (axis == 0) m_scene.ScaleSelectionX(k);
    if (axis == 1) m_scene.ScaleSelectionY(k);
    if (axis == 2) m_scene.ScaleSelectionZ(k);
    MarkModified();
  }
  // Normals follow the new shape like after every other transform.
  m_scene.UpdateAllNormals();
  m_scene.Render();
  return result;
}

FieldResult TransformPanelActions::OnCenter(int axis, const std::string& text) {
  FieldResult result;
  if (!ValidAxis(axis)) return result;
  float& c = Component(m_scene.m_position, axis);
  const float value = kestrin::ParseFieldFloat(text);
  const bool changed = c != value;
  c = value;
  m_scene.Render();
  if (changed) MarkModified();
  return result;
}

std::string TransformPanelActions::CenterText(int axis) const {
  if (!ValidAxis(axis)) return std::string();
  return kestrin::FormatF(Component(m_scene.m_position, axis));
}

// ---- select panel ----

COperation* SelectPanelActions::OnSelectMode(SelectMode mode) {
  if (!IsRadioSelectMode(mode)) return nullptr;
  COperation* step = m_log.AddWorkStep(kSelectModeSteps[SelectModeNumber(mode)],
                                       static_cast<float>(SelectModeNumber(m_scene.m_selectMode)), 0, 0, CString());
  m_scene.m_selectMode = mode;
  MarkModified();
  return step;
}

COperation* SelectPanelActions::OnCommand(SelectCommand command) {
  auto record = [&](StepType type) {
    return m_log.AddWorkStep(type, static_cast<float>(SelectModeNumber(m_scene.m_selectMode)), 0, 0, CString());
  };
  COperation* step = nullptr;
  switch (command) {
    case SelectCommand::SelectAll:
      m_scene.SelectAll();
      m_scene.Render();
      step = record(kStepSelectAll);
      break;
    case SelectCommand::DeselectAll:
      m_scene.ClearSelection();
      m_scene.ClearMarks();
      m_scene.Render();
      step = record(kStepSelectNone);
      break;
    case SelectCommand::CurrentModel:
      m_scene.SelectCurrentModel();
      m_scene.Render();
      step = record(kStepSelectModel);
      break;
    case SelectCommand::CurrentMaterial:
      m_scene.SelectCurrentMaterial();
      m_scene.Render();
      step = record(kStepSelectMaterial);
      break;
    case SelectCommand::Hide:
      // The step's selection snapshot is taken after the deselection, so undoing a later step
      // never selects faces that cannot be seen.
      m_scene.HideSelectedFaces();
      m_scene.Render();
      m_scene.m_hasHiddenFaces = true;
      m_scene.ClearSelection();
      m_scene.ClearMarks();
      step = record(kStepHideFaces);
      break;
    case SelectCommand::Show:
      m_scene.ShowHiddenFaces();
      m_scene.Render();
      step = record(kStepShowHiddenFaces);
      m_scene.m_hasHiddenFaces = false;
      break;
    case SelectCommand::Fix:
      m_scene.m_selectionFixed = true;
      m_scene.Render();
      step = record(kStepFixFaces);
      break;
    case SelectCommand::Unfix:
      m_scene.m_selectionFixed = false;
      m_scene.Render();
      step = record(kStepUnfixFaces);
      break;
  }
  MarkModified();
  return step;
}

int SelectPanelActions::RadioForMode(int previous) const {
  // The radios are numbered as the modes they choose.
  const int mode = SelectModeNumber(m_scene.m_selectMode);
  return IsSelectModeNumber(mode) ? mode : previous;
}

}  // namespace panels

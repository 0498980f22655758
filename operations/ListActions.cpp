/*
 * Carries out the events of the model list, the material list and the display bar against a
 * CCentigrade scene, a ListShell frame and a StepLog. Rows show only live entries, so handlers
 * turn a row into a scene index with ModelIndexFromRow or MaterialIndexFromRow, while RowOfLive
 * goes from index to row. The single-click and menu handlers of both lists end by refreshing every
 * view and marking the document modified, whether or not anything changed. Renaming runs through
 * one template shared by models and materials. The display functions only flip or clamp viewing
 * values and render.
 */
#include "operations/ListActions.h"

#include <cmath>

#include "operations/Undo.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "platform/Numbers.h"

namespace lists {

namespace {

void MarkModified() { kestrin::CurrentHost().SetModified(true); }

template <typename T>
bool IsLive(const std::vector<T>& items, int index) {
  // An index is live when it is in range and its entry is not flagged removed.
  return IsIndex(items, index) && !items[static_cast<size_t>(index)].m_isRemoved;
}

template <typename T>
int RowOfLive(const std::vector<T>& items, int index) {
  // The row is the count of live entries before the index: with entries live, removed, live, index
  // 2 is row 1. A removed or out-of-range index has no row.
  if (!IsLive(items, index)) return -1;
  int row = 0;
  for (int i = 0; i < index; ++i)
    if (!items[static_cast<size_t>(i)].m_isRemoved) ++row;
  return row;
}

// Step parameters are floats; ints up to 2^24 in size convert exactly.
float AsParam(int value) { return static_cast<float>(value); }

// A colour component as the list draws it: times 255, truncated, low 8 bits. Values far out of
// range are limited first, since converting them to an integer is undefined.
unsigned char ColourByte(float component) {
  // E.g. 0.5 gives 127.5 and byte 127, and 1.2 gives 306 and byte 50. A value of -0.1 gives -25.5,
  // truncated to -25, which is byte 231. NaN and infinities give 0.
  double v = static_cast<double>(component) * 255.0;
  if (!std::isfinite(v)) v = 0;
  if (v > 1e9) v = 1e9;
  if (v < -1e9) v = -1e9;
  return static_cast<unsigned char>(static_cast<long long>(v) & 0xFF);
}

}  // namespace

std::vector<ListRow> ModelRows(const CCentigrade& scene) {
  std::vector<ListRow> rows;
  for (size_t i = 0; i < scene.m_models.size(); ++i) {
    const CModel& model = scene.m_models[i];
    if (model.m_isRemoved) continue;
    // Rows carry the scene index, so after a removal rows and indices differ: with model 0
    // removed, row 0 shows model 1.
    rows.push_back({static_cast<int>(i), model.m_state, ListText(model.m_name)});
  }
  return rows;
}

std::vector<ListRow> MaterialRows(const CCentigrade& scene) {
  std::vector<ListRow> rows;
  for (size_t i = 0; i < scene.m_materials.size(); ++i) {
    const CMaterial& material = scene.m_materials[i];
    if (material.m_isRemoved) continue;
    // Materials have no state, so their rows always carry 0.
    rows.push_back({static_cast<int>(i), 0, ListText(material.m_name)});
  }
  return rows;
}

// A current entry that is not live has no row; highlighting the row its index happens to
// name would show another entry as current.
int ModelRowToSelect(const CCentigrade& scene) { return RowOfLive(scene.m_models, scene.m_currentModel); }
int MaterialRowToSelect(const CCentigrade& scene) { return RowOfLive(scene.m_materials, scene.m_currentMaterial); }

CString ListText(const CString& name) {
  // Names of kMaxListText bytes or fewer are shown whole.
  if (name.size() <= kMaxListText) return name;
  size_t end = 0;
  while (end < name.size()) {
    // A CP932 lead byte starts a two-byte character, so both bytes are kept or neither: 510 single
    // bytes followed by a lead byte end the text at 510 bytes, not 511.
    const size_t width = kestrin::IsCp932LeadByte(static_cast<unsigned char>(name[end])) ? 2 : 1;
    if (end + width > kMaxListText) break;
    end += width;
  }
  return name.substr(0, end);
}

// A valid state indexes the four-entry table directly; any other value comes back unchanged. The
// key cell below follows the same rule with its own table.
int StateAfterEyeClick(int state) {
  static const int next[4] = {kModelHidden, kModelHiddenLocked, kModelLocked, kModelEditable};
  return CModel::IsValidState(state) ? next[state] : state;
}

int StateAfterKeyClick(int state) {
  static const int next[4] = {kModelLocked, kModelEditable, kModelHidden, kModelHiddenLocked};
  return CModel::IsValidState(state) ? next[state] : state;
}

ColorRef SwatchColor(const CMaterial& material) {
  return {ColourByte(material.m_red), ColourByte(material.m_green), ColourByte(material.m_blue)};
}

// ---- model list ----

void ModelListActions::SelectRow(int hitRow) {
  // A click outside any row (-1) leaves the current model as it is.
  if (hitRow >= 0) m_scene.m_currentModel = m_scene.ModelIndexFromRow(hitRow);
}

bool ModelListActions::ToggleStateIcon(int row, int x, int oldCurrent) {
  const int index = m_scene.ModelIndexFromRow(row);
  // A row with no model behind it toggles nothing.
  if (!IsIndex(m_scene.m_models, index)) return false;
  CModel& model = m_scene.m_models[static_cast<size_t>(index)];
  const int oldState = model.m_state;
  bool toggled = false;
  int cell = 0;
  // The cell follows from x alone: x = 10 is the eye cell, x = 30 the key cell, and x = 47 or more
  // neither.
  if (x <= kEyeCellRight) {
    model.m_state = StateAfterEyeClick(oldState);
    toggled = true;
    cell = 0;
  } else if (x <= kKeyCellRight) {
    model.m_state = StateAfterKeyClick(oldState);
    toggled = true;
    cell = 1;
  }
  // The step stores the cell (0 eye, 1 key), the state before the toggle, and the previous current
  // model as text.
  if (toggled)
    m_log.AddWorkStep(kStepModelListClick, AsParam(m_scene.GetCurrentModelRow()), AsParam(cell), AsParam(oldState),
                      m_scene.GetCurrentModelName(), kestrin::FormatD(oldCurrent));
  // The gizmo centre is updated and the scene rendered even when nothing toggled.
  m_scene.UpdateGizmoCenter();
  m_scene.Render();
  return toggled;
}

void ModelListActions::OnLButtonDown(int hitRow, int x, bool ctrl) {
  const int old = m_scene.m_currentModel;
  SelectRow(hitRow);
  const int row = m_scene.GetCurrentModelRow();
  // A hit on a state cell is handled as a toggle and ends the click; Ctrl and the selection step
  // apply only otherwise.
  if (hitRow >= 0 && ToggleStateIcon(row, x, old)) {
    // toggled: nothing else
  } else if (ctrl) {
    // The merge step is recorded whether or not a merge follows, e.g. on a Ctrl click on the
    // current model's own row.
    COperation* step = m_log.AddWorkStep(kStepModelMerge, AsParam(row), 2, AsParam(old), CString(), CString());
    const int current = m_scene.m_currentModel;
    // Only live models merge: a removed one's geometry must not come back this way.
    const bool merged = current != old && IsLive(m_scene.m_models, current) && IsLive(m_scene.m_models, old);
    if (merged) {
      m_scene.MergeModels(current, old, step);
      // The absorbed model's row is gone, so the clicked model moved up a row.
      if (old < current) m_scene.m_currentModel = m_scene.ModelIndexFromRow(row - 1);
      // The merged faces keep their selection in the model that took them.
      KeepSelectionLeftByAction(m_scene, step);
    }
    m_scene.m_currentModel = m_scene.ModelIndexFromRow(m_scene.GetCurrentModelRow());
  } else if (IsIndex(m_scene.m_models, m_scene.m_currentModel)) {
    if (m_shell.IsPanelShown(kPanelModel)) m_shell.SwitchPropertyView(kPanelModel);
    // A plain click records which model became current, with the previous one as text.
    m_log.AddWorkStep(kStepModelListClick, AsParam(row), 2, 0, m_scene.GetCurrentModelName(), kestrin::FormatD(old));
  }
  m_shell.UpdateAllViews();
  // Every single click marks the document modified, even one that only changes the current model
  // or hits no row.
  MarkModified();
}

// Only a state toggle marks the document modified here, and no views are refreshed beyond the
// render ToggleStateIcon does.
void ModelListActions::OnLButtonDblClk(int hitRow, int x) {
  const int old = m_scene.m_currentModel;
  SelectRow(hitRow);
  // A toggle records a step and changes the model, so the document is modified as by any edit.
  if (hitRow >= 0 && ToggleStateIcon(m_scene.GetCurrentModelRow(), x, old)) MarkModified();
}

void ModelListActions::OnRButtonDown(int hitRow) { SelectRow(hitRow); }

void ModelListActions::OnModelCommand(int command) {
  const int old = m_scene.m_currentModel;
  // Commands on the current model do nothing but the final refresh and modified mark when it is
  // not a valid index.
  const bool valid = IsIndex(m_scene.m_models, old);
  switch (command) {
    case kModelSettings:
      if (!valid) break;
      m_scene.m_toolMode = kStepModelSettings;
      m_shell.SwitchPropertyView(kPanelModel);
      m_log.AddWorkStep(kStepModelSettings, AsParam(m_scene.GetCurrentModelRow()), 2, 0, m_scene.GetCurrentModelName(),
                        CString());
      break;
    case kModelAdd:
      m_scene.AddModel(CModel());
      m_scene.MakeModelNamesUnique();
      m_scene.m_currentModel = static_cast<int>(m_scene.m_models.size()) - 1;
      // Add is logged after the model exists, with the previous current model as its only
      // parameter.
      m_log.AddWorkStep(kStepModelAdd, AsParam(old), 0, 0, CString(), CString());
      break;
    case kModelDuplicate: {
      if (!valid) break;
      // Duplicate and delete are logged before the change, while the current row and name still
      // describe the source model.
      m_log.AddWorkStep(kStepModelDuplicate, AsParam(m_scene.GetCurrentModelRow()), 2, AsParam(old),
                        m_scene.GetCurrentModelName(), CString());
      const CModel copy = m_scene.m_models[static_cast<size_t>(old)];
      m_scene.AddModel(copy);
      m_scene.MakeModelNamesUnique();
      m_scene.m_currentModel = static_cast<int>(m_scene.m_models.size()) - 1;
      break;
    }
    case kModelDelete:
      if (!valid) break;
      m_log.AddWorkStep(kStepModelDelete, AsParam(m_scene.GetCurrentModelRow()), 2, AsParam(old),
                        m_scene.GetCurrentModelName(), CString());
      m_scene.RemoveCurrentModel();
      break;
    default:
      break;
  }
  m_shell.UpdateAllViews();
  // Unknown commands still refresh and mark the document modified.
  MarkModified();
}

// ---- material list ----

int MaterialListActions::SelectFromPoint(int hitRow) {
  // -1 keeps the current material; the row returned is the current one either way.
  if (hitRow >= 0) m_scene.m_currentMaterial = m_scene.MaterialIndexFromRow(hitRow);
  return m_scene.GetCurrentMaterialRow();
}

void MaterialListActions::OnLButtonDown(int hitRow, bool ctrl) {
  const int old = m_scene.m_currentMaterial;
  const int row = SelectFromPoint(hitRow);
  if (ctrl) {
    // Unlike the model list, this step stores the old current material as its second parameter; it
    // is recorded whether or not a merge follows.
    COperation* step = m_log.AddWorkStep(kStepMaterialMerge, AsParam(row), AsParam(old), 0, CString(), CString());
    const int current = m_scene.m_currentMaterial;
    // Only two different live materials merge.
    const bool merged =
        current != old && IsLive(m_scene.m_materials, current) && IsLive(m_scene.m_materials, old);
    if (merged) {
      m_scene.MergeMaterials(current, old, step);
      // The absorbed material's row is gone, so the clicked one moved up a row.
      if (old < current) m_scene.m_currentMaterial = m_scene.MaterialIndexFromRow(row - 1);
    }
  } else if (IsIndex(m_scene.m_materials, m_scene.m_currentMaterial)) {
    if (m_shell.IsPanelShown(kPanelMaterial)) m_shell.SwitchPropertyView(kPanelMaterial);
    m_log.AddWorkStep(kStepMaterialListClick, AsParam(row), AsParam(old), 0, m_scene.GetCurrentMaterialName(),
                      CString());
  }
  m_shell.UpdateAllViews();
  MarkModified();
}

void MaterialListActions::OnMaterialCommand(int command) {
  const int current = m_scene.m_currentMaterial;
  const bool valid = IsIndex(m_scene.m_materials, current);
  switch (command) {
    case kMaterialSettings:
      if (!valid) break;
      m_scene.m_toolMode = kStepMaterialSettings;
      m_shell.SwitchPropertyView(kPanelMaterial);
      m_log.AddWorkStep(kStepMaterialSettings, AsParam(m_scene.GetCurrentMaterialRow()), AsParam(current), 0,
                        m_scene.GetCurrentMaterialName(), CString());
      break;
    case kMaterialAdd:
      // A default material is appended and becomes current as the last index.
      m_scene.m_materials.emplace_back();
      m_scene.MakeMaterialNamesUnique();
      m_scene.m_currentMaterial = static_cast<int>(m_scene.m_materials.size()) - 1;
      m_log.AddWorkStep(kStepMaterialAdd, AsParam(current), 0, 0, CString(), CString());
      break;
    case kMaterialDuplicate: {
      if (!valid) break;
      m_log.AddWorkStep(kStepMaterialDuplicate, AsParam(m_scene.GetCurrentMaterialRow()), AsParam(current), 0,
                        m_scene.GetCurrentMaterialName(), CString());
      const CMaterial copy = m_scene.m_materials[static_cast<size_t>(current)];
      m_scene.m_materials.push_back(copy);
      m_scene.MakeMaterialNamesUnique();
      m_scene.m_currentMaterial = static_cast<int>(m_scene.m_materials.size()) - 1;
      break;
    }
    default:
      break;
  }
  m_shell.UpdateAllViews();
  MarkModified();
}

// ---- renaming ----

namespace {

// The typed name in the scene's code page, or nothing when the code page cannot hold it.
bool TypedName(const std::string& utf8Name, CString& name) { return kestrin::Utf8ToCp932(utf8Name, name); }

template <typename T, typename IsDuplicate>
CString Rename(std::vector<T>& items, int current, const std::string& utf8Name, IsDuplicate isDuplicate,
               StepType stepType, ListShell& shell, StepLog& log) {
  // Without a current entry nothing changes, no step is recorded, and an empty name comes back.
  if (!IsIndex(items, current)) return CString();
  T& item = items[static_cast<size_t>(current)];
  const CString oldName = item.m_name;
  CString name;
  if (!TypedName(utf8Name, name)) {
    // Refused as a duplicate is: the same message, the old name stays.
    kestrin::CurrentHost().ShowMessage(kestrin::Cp932(kDuplicateNameMessage));
  } else if (!isDuplicate(name)) {
    // Only a name the code page holds and no other entry has replaces the old one; a duplicate
    // leaves it as is.
    item.m_name = name;
  }
  const CString shown = item.m_name;
  shell.UpdateAllViews();
  MarkModified();
  // The step is recorded even when the name stayed, so a refused rename is logged with two equal
  // names.
  log.AddWorkStep(stepType, AsParam(current), 0, 0, shown, oldName);
  return shown;
}

}  // namespace

CString RenameCurrentModel(const std::string& utf8Name, ListShell& shell, CCentigrade& scene, StepLog& log) {
  return Rename(
      scene.m_models, scene.m_currentModel, utf8Name,
      [&scene](const CString& name) { return scene.IsDuplicateModelName(name); }, kStepModelName, shell, log);
}

CString RenameCurrentMaterial(const std::string& utf8Name, ListShell& shell, CCentigrade& scene, StepLog& log) {
  return Rename(
      scene.m_materials, scene.m_currentMaterial, utf8Name,
      [&scene](const CString& name) { return scene.IsDuplicateMaterialName(name); }, kStepMaterialName, shell, log);
}

}  // namespace lists

namespace display {

// Switch::Grid, and any value outside the enum, falls through to the grid flag, so a reference is
// always returned.
bool& SwitchFlag(CCentigrade& scene, Switch which) {
  switch (which) {
    case Switch::Vertices:
      return scene.m_showVertices;
    case Switch::Edges:
      return scene.m_showEdges;
    case Switch::Faces:
      return scene.m_showFaces;
    case Switch::Axis:
      return scene.m_showAxis;
    case Switch::Grid:
      break;
  }
  return scene.m_showGrid;
}

bool ToggleSwitch(CCentigrade& scene, Switch which) {
  bool& flag = SwitchFlag(scene, which);
  flag = !flag;
  scene.Render();
  return flag;
}

int TrackBarPosition(float viewAngle) {
  // A document may hold any float here; the trackbar shows it within its range.
  const float angle = std::isfinite(viewAngle) ? std::trunc(viewAngle) : 0.0f;
  if (angle < kMinViewAngle) return kMinViewAngle;
  if (angle > kMaxViewAngle) return kMaxViewAngle;
  return static_cast<int>(angle);
}

void SetViewAngle(CCentigrade& scene, int position) {
  // Positions outside 1..179 are clamped, so a position of 0 sets an angle of 1.
  if (position < kMinViewAngle) position = kMinViewAngle;
  if (position > kMaxViewAngle) position = kMaxViewAngle;
  scene.m_viewAngle = static_cast<float>(position);
  scene.Render();
}

}  // namespace display

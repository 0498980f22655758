/*
 * Holds the single scene's document state and the model and material lists that the rest of the
 * program edits by index. Reset restores one model and one material along with the default view
 * and tool state. Removal and merging only flag an entry as removed, so every other entry keeps
 * its index. The row helpers convert between a list index and its position among live entries.
 * Name checks compare names after CP932 lowercase folding, so names differing only in case count
 * as equal. Merges that are given a step record in it what their undo needs.
 */
#include "scene/Scene.h"

#include <map>
#include <set>

#include "platform/Cp932.h"
#include "platform/Host.h"
#include "platform/Numbers.h"

CCentigrade theScene;

const char* const kDuplicateNameMessage = "名前が重複しています！";

CCentigrade::CCentigrade() { Reset(); }

void CCentigrade::Reset() {
  m_toolMode = kStepNone;
  m_currentStep = 0;
  m_reserved3 = 0;
  m_selectMode = kSelectNormal;
  m_materials.clear();
  m_models.clear();
  // Reset leaves one default-constructed model and material rather than none, so current index 0
  // (set below) refers to a real entry of each list.
  m_models.emplace_back();
  m_materials.emplace_back();
  m_smoothShading = true;
  m_showVertices = m_showEdges = m_showFaces = m_showAxis = m_showGrid = true;
  m_verticesSelectable = m_edgesSelectable = m_facesSelectable = true;
  m_gizmoVisible = false;
  m_gizmoAxis = kGizmoNone;
  m_hasHiddenFaces = false;
  m_shiftDown = false;
  m_preview = CModel();
  m_polygon = CModel();
  m_scale = CVector(200, 200, 200);
  m_divisions = CVector(1, 1, 1);
  m_planeOrientation = 0;
  m_position = CVector();
  m_currentModel = 0;
  m_currentMaterial = 0;
  m_pickedIndex = -1;
  m_clicks.clear();
  m_verticesPerFace = 4;
  for (int& v : m_knifeLine) v = -1;
  ResetCamera();
  m_reserved2 = false;
  m_reserved1 = 0;
}

void CCentigrade::ResetCamera() {
  m_camera.m_translate = CVector(0, 0, -1000);
  m_camera.m_rotate = CVector(20, -50, 0);
  m_viewAngle = 30;
  m_zoom = 100;
}

// The current model is flagged, not erased. The new current model is the next live one after it,
// else the nearest live one before it, else -1. For example, with models 0..3, model 2 current and
// model 3 already removed, model 1 becomes current.
void CCentigrade::RemoveCurrentModel() {
  const int count = static_cast<int>(m_models.size());
  // An out-of-range current index (such as the -1 left when no live model remains) changes
  // nothing.
  if (m_currentModel < 0 || m_currentModel >= count) return;
  m_models[m_currentModel].m_isRemoved = true;
  for (int i = m_currentModel + 1; i < count; ++i) {
    if (!m_models[i].m_isRemoved) {
      m_currentModel = i;
      return;
    }
  }
  for (int i = m_currentModel - 1; i >= 0; --i) {
    if (!m_models[i].m_isRemoved) {
      m_currentModel = i;
      return;
    }
  }
  m_currentModel = -1;
}

void CCentigrade::UpdateAllNormals() {
  for (CModel& model : m_models) model.UpdateNormals();
}

namespace {

// Renames the later entry of the first clashing pair until no pair clashes. Removed entries
// take part: undoing a delete must not bring back a second entry of one name.
// The first clashing pair of a scan in list order is always the first entry that has a
// namesake, with its next namesake; the groups of equal (folded) names find it directly, so
// a file of thousands of equal names is renamed at once rather than by rescanning.
template <typename T>
void MakeNamesUnique(std::vector<T>& items, const char* pattern) {
  std::map<CString, std::set<int>> groups;  // folded name -> entries holding it
  // Every entry, removed or live, is grouped under its folded name, so "Box" and "box" share a
  // group.
  for (int i = 0; i < static_cast<int>(items.size()); ++i) groups[kestrin::Cp932ToLower(items[i].m_name)].insert(i);
  // Ordered by first entry, so begin() is always the first clashing pair in list order.
  std::set<std::pair<int, CString>> clashing;  // (first entry, folded name) of groups of two or more
  for (const auto& [name, members] : groups)
    if (members.size() > 1) clashing.emplace(*members.begin(), name);
  int counter = 1;
  while (!clashing.empty()) {
    const CString name = clashing.begin()->second;
    clashing.erase(clashing.begin());
    std::set<int>& members = groups[name];
    // The second-lowest index of the group is renamed; the lowest keeps its name. The group is put
    // back in the queue under the same first entry if it still clashes.
    const int later = *std::next(members.begin());
    members.erase(later);
    if (members.size() > 1) clashing.emplace(*members.begin(), name);

    // The counter only rises, but a generated name can still hit an existing one. With names "a",
    // "A", "Model1", entry 1 becomes "Model1", clashes with entry 2, and entry 2 then becomes
    // "Model2".
    items[later].m_name = pattern + kestrin::FormatD(counter++);
    const CString folded = kestrin::Cp932ToLower(items[later].m_name);
    std::set<int>& target = groups[folded];
    // Adding `later` can change the target group's first entry, so its old key must be dropped
    // before the new one is added; otherwise a stale pair would stay queued.
    if (target.size() > 1) clashing.erase({*target.begin(), folded});
    target.insert(later);
    if (target.size() > 1) clashing.emplace(*target.begin(), folded);
  }
}

template <typename T>
bool IsDuplicateName(const std::vector<T>& items, int current, const CString& name) {
  const CString folded = kestrin::Cp932ToLower(name);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[i].m_isRemoved || i == current) continue;
    if (kestrin::Cp932ToLower(items[i].m_name) == folded) {
      kestrin::CurrentHost().ShowMessage(kestrin::Cp932(kDuplicateNameMessage));
      return true;
    }
  }
  return false;
}

template <typename T>
int IndexFromRow(const std::vector<T>& items, int row) {
  // Row r maps to the index of the (r+1)th live entry. With removed flags [no, yes, no], row 1
  // maps to index 2. A row past the live count, or a negative row, is returned unchanged.
  int live = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[i].m_isRemoved) continue;
    if (++live == row + 1) return i;
  }
  return row;
}

template <typename T>
int RowFromIndex(const std::vector<T>& items, int current) {
  // The inverse of IndexFromRow: the count of removed entries before `current` is subtracted. With
  // [no, yes, no] and current 2 the row is 1. An index that IsIndex rejects, or a removed entry,
  // is returned as is.
  if (!IsIndex(items, current) || items[current].m_isRemoved) return current;
  int removed = 0;
  for (int i = 0; i < current; ++i)
    if (items[i].m_isRemoved) ++removed;
  return current - removed;
}

}  // namespace

void CCentigrade::MakeModelNamesUnique() { MakeNamesUnique(m_models, "Model"); }
void CCentigrade::MakeMaterialNamesUnique() { MakeNamesUnique(m_materials, "Material"); }

void CCentigrade::GetModelAndMaterialCounts(int& models, int& materials) const {
  models = static_cast<int>(m_models.size());
  materials = static_cast<int>(m_materials.size());
}

bool CCentigrade::IsDuplicateModelName(const CString& name) { return IsDuplicateName(m_models, m_currentModel, name); }
bool CCentigrade::IsDuplicateMaterialName(const CString& name) {
  return IsDuplicateName(m_materials, m_currentMaterial, name);
}

int CCentigrade::ModelIndexFromRow(int row) const { return IndexFromRow(m_models, row); }
int CCentigrade::MaterialIndexFromRow(int row) const { return IndexFromRow(m_materials, row); }
int CCentigrade::GetCurrentModelRow() const { return RowFromIndex(m_models, m_currentModel); }
int CCentigrade::GetCurrentMaterialRow() const { return RowFromIndex(m_materials, m_currentMaterial); }

CModel* CCentigrade::GetCurrentModel() {
  if (!IsIndex(m_models, m_currentModel)) return nullptr;
  return &m_models[m_currentModel];
}

CString CCentigrade::GetCurrentModelName() const {
  if (!IsIndex(m_models, m_currentModel)) return CString();
  return m_models[m_currentModel].m_name;
}

CString CCentigrade::GetCurrentMaterialName() const {
  if (!IsIndex(m_materials, m_currentMaterial)) return CString();
  return m_materials[m_currentMaterial].m_name;
}

void CCentigrade::MergeMaterials(int target, int source, COperation* step) {
  const int count = static_cast<int>(m_materials.size());
  // An equal or out-of-range pair does nothing and leaves `step` untouched.
  if (target == source || target < 0 || source < 0 || target >= count || source >= count) return;
  m_materials[source].m_isRemoved = true;
  // Per model, the step gets one value per face, listing every face of every model, removed ones
  // included: the source index where the face used it, else -1, so undo knows exactly which faces
  // to switch back.
  if (step) step->m_undoIndices.assign(m_models.size(), {});
  for (size_t m = 0; m < m_models.size(); ++m) {
    std::vector<CFace>& faces = m_models[m].m_faces;
    if (step) step->m_undoIndices[m].reserve(faces.size());
    for (CFace& face : faces) {
      const bool hit = face.m_material == source;
      if (step) step->m_undoIndices[m].push_back(hit ? source : -1);
      if (hit) face.m_material = target;
    }
  }
}

void CCentigrade::MergeModels(int target, int source, COperation* step) {
  const int count = static_cast<int>(m_models.size());
  if (target == source || target < 0 || source < 0 || target >= count || source >= count) return;
  CModel& a = m_models[target];
  // The target's vertex and face counts are recorded as text such as "8,6" before Append grows
  // them, so undo can cut the appended part off again.
  if (step) {
    step->m_param1 = static_cast<float>(target);
    step->m_param2 = static_cast<float>(source);
    step->m_param3 = 0;
    step->m_text = kestrin::FormatD(static_cast<long long>(a.m_vertices.size())) + "," +
                   kestrin::FormatD(static_cast<long long>(a.m_faces.size()));
  }
  a.Append(m_models[source]);
  m_models[source].m_isRemoved = true;
}

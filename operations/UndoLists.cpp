// Undo of the document, clipboard, model and material steps.
#include "operations/UndoRevert.h"

namespace undo {
namespace {

float* MaterialField(CMaterial& material, StepType type) {
  switch ((StepNumber(type) - StepNumber(kStepMaterialRedSlider)) % 9) {
    case 0: return &material.m_red;
    case 1: return &material.m_green;
    case 2: return &material.m_blue;
    case 3: return &material.m_opacity;
    case 4: return &material.m_diffuse;
    case 5: return &material.m_emission;
    case 6: return &material.m_specular;
    case 7: return &material.m_power;
    default: return &material.m_ambient;
  }
}

}  // namespace
}  // namespace undo

using namespace undo;

void CCentigrade::RestoreCutElements() {
  for (CModel& model : m_models) {
    if (!model.IsEditable()) continue;
    for (CFace& face : model.m_faces)
      if (face.m_isSelected && !face.m_isHidden) face.m_isRemoved = false;
    for (CVector& vertex : model.m_vertices)
      if (vertex.m_isSelected && !vertex.m_isHidden) vertex.m_isRemoved = false;
  }
}

void CCentigrade::RestoreFaceMaterials() {
  if (m_steps.empty()) return;
  const COperation& data = m_steps.back();
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    const std::vector<int>* materials = EntryOf(data.m_undoIndices, i);
    // A list without an entry for every face does not belong to this model's faces.
    if (!materials || materials->size() < model.m_faces.size()) continue;
    for (size_t f = 0; f < model.m_faces.size(); ++f) {
      CFace& face = model.m_faces[f];
      const int e = (*materials)[f];
      if (face.IsLiveAndVisible() && IsIndex(m_materials, e)) face.m_material = e;
    }
  }
  UpdateEveryModelNormals(*this);
}

bool CModel::RestoreCountsFromText(const CString& text) {
  const std::vector<CString> fields = Fields(text);
  int vertices, faces;
  if (fields.size() < 2 || !ParseIntText(fields[0], vertices) || !ParseIntText(fields[1], faces) || vertices < 0 ||
      faces < 0)
    return false;
  CutFaces(*this, static_cast<size_t>(faces));
  CutVertices(*this, static_cast<size_t>(vertices));
  return true;
}

bool undo::RevertListStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule) {
  const int p1 = u.p1(), p2 = u.p2(), p3 = u.p3();
  switch (rule.revert) {
    case Revert::ImportCounts:
      // The counts before the file came in; a list is only ever cut back to them.
      if (IsIndex(s.m_models, p1)) s.m_models.erase(s.m_models.begin() + p1, s.m_models.end());
      if (IsIndex(s.m_materials, p2))
        s.m_materials.erase(s.m_materials.begin() + p2, s.m_materials.end());
      KeepCurrentIndicesInLists(s);
      {
        // The model and material current before the file came in (older documents keep none).
        const std::vector<CString> before = Fields(u.text2);
        int model, material;
        if (before.size() == 2 && ParseIntText(before[0], model) && ParseIntText(before[1], material)) {
          SetCurrentModel(s, model);
          SetCurrentMaterial(s, material);
        }
      }
      break;
    case Revert::Cut:
      s.RestoreCutElements();
      s.UpdateAllNormals();
      break;
    case Revert::PopModel:
      if (!s.m_models.empty()) s.m_models.pop_back();
      KeepCurrentIndicesInLists(s);
      break;
    case Revert::CurrentModelRow:
      // The list records the row; the model is the one shown at that row.
      SetCurrentModel(s, s.ModelIndexFromRow(p1));
      break;
    case Revert::ModelListClick: {
      int previous;
      if (ParseIntText(u.text2, previous)) SetCurrentModel(s, previous);
      if (p2 == 0 || p2 == 1) {
        const int model = s.ModelIndexFromRow(p1);
        if (IsIndex(s.m_models, model) && CModel::IsValidState(p3)) s.m_models[model].m_state = p3;
      }
      break;
    }
    case Revert::PopModelCurrentP1:
      if (!s.m_models.empty()) s.m_models.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentModel(s, p1);
      break;
    case Revert::PopModelCurrentP3:
      if (!s.m_models.empty()) s.m_models.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentModel(s, p3);
      break;
    case Revert::ReviveModel:
      // The first number is the deleted model's row, which it no longer has; the third is the
      // model that was current, which is the one the command deleted.
      if (IsIndex(s.m_models, p3)) s.m_models[p3].m_isRemoved = false;
      SetCurrentModel(s, p3);
      break;
    case Revert::MergeModels:
      // A merge rewrites the step's numbers (target, absorbed, 0) and text; a click that merged
      // nothing left the list's (row, 2, old) and no counts, and only the current model goes
      // back. The absorbed model is the one that was current before the click: it is current
      // again, where the merge's third number would make model 0 current.
      if (IsIndex(s.m_models, p1) && IsIndex(s.m_models, p2) && p1 != p2 &&
          s.m_models[p1].RestoreCountsFromText(u.text)) {
        s.m_models[p2].m_isRemoved = false;
        s.m_models[p1].UpdateNormals();
        s.m_models[p2].UpdateNormals();
        SetCurrentModel(s, p2);
      } else {
        SetCurrentModel(s, p3);
      }
      break;
    case Revert::ModelName:
      if (IsIndex(s.m_models, p1)) s.m_models[p1].SetName(u.text2);
      SetCurrentModel(s, p1);
      break;
    case Revert::SmoothingAngle:
      if (IsIndex(s.m_models, p2)) {
        s.m_models[p2].m_smoothingAngle = u.param3;
        s.m_models[p2].UpdateNormals();
      }
      SetCurrentModel(s, p2);
      break;
    case Revert::SubdivisionLevel:
      if (IsIndex(s.m_models, p1) && IsSubdivisionLevel(p2)) {
        s.m_models[p1].m_subdivisionLevel = p2;
        s.m_models[p1].UpdateNormals();
      }
      SetCurrentModel(s, p1);
      break;
    case Revert::CurrentMaterialRow:
      SetCurrentMaterial(s, s.MaterialIndexFromRow(p1));
      break;
    case Revert::CurrentMaterialP1:
      SetCurrentMaterial(s, p1);
      break;
    case Revert::CurrentMaterialP2:
      SetCurrentMaterial(s, p2);
      break;
    case Revert::PopMaterialCurrentP1:
      if (!s.m_materials.empty()) s.m_materials.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentMaterial(s, p1);
      break;
    case Revert::PopMaterialCurrentP2:
      if (!s.m_materials.empty()) s.m_materials.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentMaterial(s, p2);
      break;
    case Revert::MergeMaterials:
      // Only a merge writes the old face materials; without them nothing was merged.
      if (!u.undoIndices.empty() && IsIndex(s.m_materials, p2)) {
        s.m_materials[p2].m_isRemoved = false;
        s.RestoreFaceMaterials();
      }
      SetCurrentMaterial(s, p2);
      break;
    case Revert::MaterialName:
      if (IsIndex(s.m_materials, p1)) s.m_materials[p1].m_name = u.text2;
      SetCurrentMaterial(s, p1);
      break;
    case Revert::MaterialField:
      if (IsIndex(s.m_materials, p2)) {
        *MaterialField(s.m_materials[p2], u.type) = u.param3;
        s.m_materials[p2].UpdateGLColors();
      }
      SetCurrentMaterial(s, p2);
      break;
    case Revert::MaterialTexture:
      if (IsIndex(s.m_materials, p1)) {
        s.m_materials[p1].SetTextureName(u.text2);
        s.m_currentMaterial = p1;
        s.m_materials[p1].LoadTexture();
        s.m_materials[p1].UpdateGLColors();
      }
      break;
    default:
      break;
  }
  return false;
}

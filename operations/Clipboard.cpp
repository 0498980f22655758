#include "operations/Clipboard.h"

#include "operations/Undo.h"

#include "platform/Numbers.h"

#include <vector>

#include "platform/Host.h"

namespace {

void MarkModified() { kestrin::CurrentHost().SetModified(true); }

}  // namespace

// ---- copy, cut, paste ----

void CopyFaceWithVertices(CModel& clipboard, const CModel& model, const CFace& face, std::vector<int>& copied) {
  CFace copy = face;
  for (int& v : copy.m_vertices) {
    if (copied[v] < 0) {
      copied[v] = static_cast<int>(clipboard.m_vertices.size());
      clipboard.m_vertices.push_back(model.m_vertices[v]);
    }
    v = copied[v];
  }
  clipboard.m_faces.push_back(std::move(copy));
}

void CCentigrade::Copy() {
  if (m_verticesSelectable) {
    for (CModel& model : m_models) {
      for (CFace& face : LiveFaces(model.m_faces)) {
        bool touched = false;
        for (int v : face.m_vertices) touched = touched || (model.IsVertexIndex(v) && model.m_vertices[v].m_isSelected);
        if (!touched) continue;
        face.m_isSelected = true;
        face.SetAllEdgesSelected(true);
      }
    }
  }
  if (m_edgesSelectable)
    for (CModel& model : m_models)
      for (CFace& face : model.m_faces) face.SelectIfEdgeSelected();
  if (!m_verticesSelectable && !m_edgesSelectable && !m_facesSelectable) return;

  m_clipboard = CModel();
  for (const CModel& model : m_models) {
    if (!model.IsEditable()) continue;
    // Clipboard index of each of this model's vertices once copied: shared corners are copied
    // once per model, in the order of their first use.
    std::vector<int> copied(model.m_vertices.size(), -1);
    for (const CFace& face : model.m_faces) {
      if (!face.m_isSelected || face.m_isRemoved || !model.HasValidCorners(face)) continue;
      CopyFaceWithVertices(m_clipboard, model, face, copied);
    }
  }
}

void CCentigrade::Cut() {
  if (!m_verticesSelectable && !m_edgesSelectable && !m_facesSelectable) return;
  // The cut's step keeps the selection, and its undo revives every selected element: faces
  // and vertices removed earlier (left selected by a face click or a face deletion) must not
  // be among them, or undoing the cut would bring back what an earlier edit took away.
  for (CModel& model : m_models) {
    for (CFace& face : model.m_faces)
      if (face.m_isRemoved) face.m_isSelected = false;
    for (CVector& v : model.m_vertices)
      if (v.m_isRemoved) v.m_isSelected = false;
  }
  Copy();
  for (CModel& model : m_models) model.RemoveSelectedFaces();
  Render();
}

void CModel::PasteFrom(CModel& source) {
  for (CVector& v : source.m_vertices) v.m_isRemoved = false;
  for (CFace& face : source.m_faces) face.m_isRemoved = false;
  const int offset = static_cast<int>(m_vertices.size());
  m_vertices.insert(m_vertices.end(), source.m_vertices.begin(), source.m_vertices.end());
  for (const CFace& face : source.m_faces) {
    m_faces.push_back(face);
    // The receiving model is new and empty, so the offset is 0; it keeps other targets sound.
    for (int& v : m_faces.back().m_vertices) v += offset;
  }
}

void CCentigrade::Paste() {
  for (CModel& model : m_models) {
    model.SetAllVerticesSelected(false);
    model.ClearVertexMarks();
    model.SetAllFacesSelected(false);
  }
  m_models.emplace_back();
  CModel& pasted = m_models.back();
  pasted.PasteFrom(m_clipboard);
  pasted.UpdateNormals();
  pasted.m_isRemoved = false;
  UpdateGizmoCenter();
  MakeModelNamesUnique();
}

// ---- painting ----

void CCentigrade::PaintSelectedFaces() {
  if (!IsIndex(m_materials, m_currentMaterial)) return;
  for (CModel& model : m_models) {
    if (model.m_isRemoved || !model.IsShown()) continue;
    for (CFace& face : model.m_faces)
      if (face.IsLiveAndVisible() && face.m_isSelected) face.m_material = m_currentMaterial;
  }
  Render();
}

void CCentigrade::SaveFaceMaterialsInStep(COperation* step) {
  if (step) {
    step->m_undoIndices.assign(m_models.size(), {});
    for (size_t i = 0; i < m_models.size(); ++i) {
      const CModel& model = m_models[i];
      std::vector<int>& saved = step->m_undoIndices[i];
      saved.assign(model.m_faces.size(), 0);
      for (size_t f = 0; f < model.m_faces.size(); ++f)
        if (!model.m_faces[f].m_isRemoved) saved[f] = model.m_faces[f].m_material;
    }
  }
  for (CModel& model : m_models) model.UpdateNormals();
}

// ---- the edit commands ----

COperation* EditCut(CCentigrade& scene, StepLog& log) {
  scene.Cut();
  COperation* step = log.AddWorkStep(kStepCut, 0, 0, 0, CString());
  scene.ClearSelection();
  scene.ClearMarks();
  MarkModified();
  return step;
}

COperation* EditCopy(CCentigrade& scene, StepLog& log) {
  scene.Copy();
  COperation* step = log.AddWorkStep(kStepCopy, 0, 0, 0, CString());
  MarkModified();
  return step;
}

COperation* EditPaste(CCentigrade& scene, StepLog& log) {
  // The paste centres the gizmo on the pasted model: the step keeps that centre and the one
  // before, as the weld does.
  const CVector before = scene.m_position;
  scene.Paste();
  scene.Render();
  COperation* step = log.AddWorkStep(kStepPaste, 0, 0, 0, CString());
  KeepCentresInStep(scene, before, step);
  MarkModified();
  return step;
}

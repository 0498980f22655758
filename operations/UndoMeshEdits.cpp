// Undo of the mesh edits.
#include "operations/UndoRevert.h"

#include <algorithm>

namespace undo {
namespace {

// ---------------------------------------------------------------------------------------
// Restores of the tools whose operations keep their data in their own step or the one
// before (extrude and bevel, mirror copy, triangulation).

// The extrusions keep, for each model they visited, one entry per old vertex in one list and
// one per old face in the other; a model with only one of them is not data of theirs.
bool HasBoth(const IndexLists* lists, const std::vector<int>* flags) {
  return lists && flags && !lists->empty() && !flags->empty();
}

// Region extrusion: L one list per old vertex, F one flag per old face.
void RestoreExtrudeRegion(CModel& model, const IndexLists* lists, const std::vector<int>* flags) {
  if (!HasBoth(lists, flags)) return;
  CutFaces(model, flags->size());
  const size_t count = std::min(flags->size(), model.m_faces.size());
  for (size_t f = 0; f < count; ++f)
    if ((*flags)[f] != 0) model.m_faces[f].m_isRemoved = false;
  CutVertices(model, lists->size());
}

// Per-face extrusion and bevel: L the old corner lists, C one entry per old vertex.
void RestoreExtrudeEach(CModel& model, const IndexLists* lists, const std::vector<int>* flags) {
  if (!HasBoth(lists, flags)) return;
  CutFaces(model, lists->size());
  for (size_t f = 0; f < model.m_faces.size(); ++f) {
    const std::vector<int>& corners = (*lists)[f];
    bool valid = IsValidCornerList(model, corners);
    for (int v : corners) valid = valid && IsIndex(*flags, v);
    if (valid) PutCornersBack(model.m_faces[f], corners);
  }
  CutVertices(model, flags->size());
}

// Triangulation of the selection: L the old corner lists. Only the quads that it removed come
// back: each was selected and left two triangles (q0 q1 q2) (q2 q3 q0) behind, in face order.
void RestoreTriangulate(CModel& model, const IndexLists& lists) {
  const size_t oldCount = std::min(lists.size(), model.m_faces.size());
  size_t next = lists.size();
  for (size_t f = 0; f < oldCount; ++f) {
    CFace& face = model.m_faces[f];
    if (!face.m_isRemoved || !face.m_isSelected || face.CornerCount() != 4) continue;
    if (next + 1 >= model.m_faces.size()) break;
    const int q0 = face.m_vertices[0], q1 = face.m_vertices[1], q2 = face.m_vertices[2], q3 = face.m_vertices[3];
    if (!SameCorners(model.m_faces[next], {q0, q1, q2}) || !SameCorners(model.m_faces[next + 1], {q2, q3, q0}))
      continue;
    face.m_isRemoved = false;
    next += 2;
  }
  CutFaces(model, lists.size());
  for (size_t f = 0; f < model.m_faces.size(); ++f)
    if (IsValidCornerList(model, lists[f])) PutCornersBack(model.m_faces[f], lists[f]);
}

void RevertExtrudeRegions(CCentigrade& s, const COperation& data) {
  for (size_t i = 0; i < s.m_models.size(); ++i)
    RestoreExtrudeRegion(s.m_models[i], EntryOf(data.m_undoIndexLists, i), EntryOf(data.m_undoIndices, i));
  UpdateEveryModelNormals(s);
}

void RevertExtrudeEach(CCentigrade& s, const COperation& data) {
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    RestoreExtrudeEach(s.m_models[i], EntryOf(data.m_undoIndexLists, i), EntryOf(data.m_undoIndices, i));
    s.m_models[i].UpdateNormals();
  }
}

// Mirror copy: lists [[face count before]], flags [vertex count before].
void RevertMirrorCopy(CCentigrade& s, const COperation& data) {
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
    const std::vector<int>* flags = EntryOf(data.m_undoIndices, i);
    if (!HasBoth(lists, flags) || (*lists)[0].empty() || (*lists)[0][0] < 0 || (*flags)[0] < 0) continue;
    CutFaces(model, static_cast<size_t>((*lists)[0][0]));
    CutVertices(model, static_cast<size_t>((*flags)[0]));
  }
  UpdateEveryModelNormals(s);
}

void RevertTriangulate(CCentigrade& s, const COperation& data) {
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
    if (!model.IsEditable() || !lists || lists->empty()) continue;
    RestoreTriangulate(model, *lists);
    model.UpdateNormals();
  }
}

bool IsKnifeBegin(const COperation& step) { return step.m_type == kStepKnifeDrag && step.m_text2 != "end"; }

// A freeze step keeps the level before it in its text; older documents keep none, and their
// model stays at level 0. Nothing for a removed model, which the freeze did not touch.
void RestoreFrozenLevel(CModel& model, const CString& text) {
  int level;
  if (!model.m_isRemoved && ParseIntText(text, level) && IsSubdivisionLevel(level)) model.m_subdivisionLevel = level;
}

}  // namespace
}  // namespace undo

using namespace undo;

void CCentigrade::RestoreFaceCounts() {
  if (m_steps.empty()) return;
  const COperation& data = m_steps.back();
  for (size_t i = 0; i < m_models.size(); ++i) {
    const std::vector<int>* counts = EntryOf(data.m_undoIndices, i);
    if (!IsLive(m_models[i]) || !counts || counts->empty() || (*counts)[0] < 0) continue;
    CutFaces(m_models[i], static_cast<size_t>((*counts)[0]));
  }
  UpdateEveryModelNormals(*this);
}

namespace {

using ModelRestore = void (CModel::*)(const IndexLists&, const std::vector<int>&);

void RestoreEachModel(CCentigrade& s, ModelRestore restore, bool liveOnly) {
  if (s.m_steps.empty()) return;
  const COperation& data = s.m_steps.back();
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
    const std::vector<int>* flags = EntryOf(data.m_undoIndices, i);
    if ((liveOnly && !IsLive(model)) || !lists || !flags) continue;
    (model.*restore)(*lists, *flags);
    model.UpdateNormals();
  }
}

// The knife and the belt tools keep [[vertex count]] and one flag per old face for each
// model they visited; a model they skipped has no list.
void RestoreVisitedModel(CModel& model, const IndexLists* lists, const std::vector<int>* flags) {
  if (!lists || lists->empty() || (*lists)[0].empty() || (*lists)[0][0] < 0) return;
  if (flags) {
    CutFaces(model, flags->size());
    const size_t count = std::min(flags->size(), model.m_faces.size());
    for (size_t f = 0; f < count; ++f)
      if ((*flags)[f] != 0) model.m_faces[f].m_isRemoved = false;
  }
  CutVertices(model, static_cast<size_t>((*lists)[0][0]));
}

}  // namespace

void CCentigrade::RestoreWeld() { RestoreEachModel(*this, &CModel::RestoreWeld, false); }
void CCentigrade::RestoreWeldNear() { RestoreEachModel(*this, &CModel::RestoreWeldNear, true); }
void CCentigrade::RestoreSeparate() { RestoreEachModel(*this, &CModel::RestoreSeparate, false); }

void CCentigrade::UndoAddedFaces(int count) {
  CModel* model = GetCurrentModel();
  if (!model) return;
  for (int i = 0; i < count && !model->m_faces.empty(); ++i) model->m_faces.pop_back();
  for (CFace& face : model->m_faces)
    if (face.m_isSelected) face.m_isRemoved = false;
  model->UpdateNormals();
}

void CCentigrade::RestoreModelsFromStep() {
  if (m_steps.empty()) return;
  const COperation& data = m_steps.back();
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    if (!model.IsEditable()) continue;
    RestoreVisitedModel(model, EntryOf(data.m_undoIndexLists, i), EntryOf(data.m_undoIndices, i));
    model.UpdateNormals();
  }
}

void CCentigrade::RestoreCurrentModelFromStep() {
  if (m_steps.size() < 2) return;
  const COperation& data = m_steps[m_steps.size() - 2];
  const int m = ToInt(data.m_param1);
  if (!IsIndex(m_models, m)) return;
  m_currentModel = m;
  RestoreVisitedModel(m_models[m], EntryOf(data.m_undoIndexLists, static_cast<size_t>(m)),
                      EntryOf(data.m_undoIndices, static_cast<size_t>(m)));
  m_models[m].UpdateNormals();
}

void CModel::RestoreFromFreeze(const IndexLists& lists, const std::vector<int>& flags) {
  if (m_isRemoved) return;
  // An empty list is a model the freeze did not visit: it says nothing about its size.
  if (!lists.empty()) {
    CutFaces(*this, lists.size());
    for (size_t f = 0; f < m_faces.size(); ++f)
      if (!lists[f].empty() && lists[f][0] != 0) m_faces[f].m_isRemoved = false;
  }
  if (!flags.empty()) {
    const size_t count = std::min(flags.size(), m_vertices.size());
    for (size_t v = 0; v < count; ++v)
      if (flags[v] != 0) m_vertices[v].m_isRemoved = false;
    CutVertices(*this, flags.size());
  }
}

bool undo::RevertMeshEditStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule) {
  const int p1 = u.p1(), p2 = u.p2();
  switch (rule.revert) {
    case Revert::Normals:
      s.UpdateAllNormals();
      break;
    case Revert::DoubleSided:
      s.RestoreFaceCounts();
      s.UpdateAllNormals();
      break;
    case Revert::RemovedFaces: {
      const COperation& data = s.m_steps.back();
      for (size_t i = 0; i < s.m_models.size(); ++i)
        if (const std::vector<int>* flags = EntryOf(data.m_undoIndices, i); flags && IsLive(s.m_models[i]))
          s.m_models[i].RestoreRemovedFaces(*flags);
      s.UpdateAllNormals();
      break;
    }
    case Revert::Weld:
      s.RestoreWeld();
      s.UpdateAllNormals();
      break;
    case Revert::WeldNear:
      s.RestoreWeldNear();
      s.UpdateAllNormals();
      break;
    case Revert::Separate:
      s.RestoreSeparate();
      s.UpdateAllNormals();
      break;
    case Revert::FaceFromEdge: {
      int m, picked;
      if (!ParseIntText(u.text, m) || !IsIndex(s.m_models, m)) break;
      s.m_currentModel = m;
      CModel& model = s.m_models[m];
      if (!model.m_faces.empty()) model.m_faces.pop_back();
      if (!model.m_vertices.empty()) CutVertices(model, model.m_vertices.size() - 1);
      if (!model.m_vertices.empty()) CutVertices(model, model.m_vertices.size() - 1);
      if (ParseIntText(u.text2, picked)) {
        s.m_pickedIndex = picked;
        if (IsIndex(model.m_faces, picked)) model.m_faces[picked].m_isRemoved = false;
      }
      model.UpdateNormals();
      break;
    }
    case Revert::ExtrudeRegion:
      RevertExtrudeRegions(s, s.m_steps[s.m_steps.size() - 2]);
      break;
    case Revert::ExtrudeEach:
      RevertExtrudeEach(s, s.m_steps[s.m_steps.size() - 2]);
      break;
    case Revert::MirrorCopy:
      RevertMirrorCopy(s, s.m_steps.back());
      break;
    case Revert::FreezeCurrent: {
      // The freeze wrote its lists at the index of the model it froze: undo acts on that
      // model, whichever is current now.
      const COperation& data = s.m_steps.back();
      for (size_t i = 0; i < s.m_models.size(); ++i) {
        const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
        const std::vector<int>* flags = EntryOf(data.m_undoIndices, i);
        if ((!lists || lists->empty()) && (!flags || flags->empty())) continue;
        s.m_models[i].RestoreFromFreeze(lists ? *lists : IndexLists{}, flags ? *flags : std::vector<int>{});
        RestoreFrozenLevel(s.m_models[i], data.m_text);
        s.m_models[i].UpdateNormals();
        break;
      }
      break;
    }
    case Revert::FreezeAll: {
      const COperation& data = s.m_steps.back();
      const std::vector<CString> levels = Fields(data.m_text);
      for (size_t i = 0; i < s.m_models.size(); ++i) {
        const IndexLists* lists = EntryOf(data.m_undoIndexLists, i);
        const std::vector<int>* flags = EntryOf(data.m_undoIndices, i);
        s.m_models[i].RestoreFromFreeze(lists ? *lists : IndexLists{}, flags ? *flags : std::vector<int>{});
        if (const CString* level = EntryOf(levels, i)) RestoreFrozenLevel(s.m_models[i], *level);
        s.m_models[i].UpdateNormals();
      }
      break;
    }
    case Revert::Unfreeze: {
      const COperation& data = s.m_steps.back();
      for (size_t i = 0; i < s.m_models.size(); ++i) {
        const std::vector<int>* levels = EntryOf(data.m_undoIndices, i);
        if (!s.m_models[i].IsEditable() || !levels || levels->empty() || !IsSubdivisionLevel((*levels)[0])) continue;
        s.m_models[i].m_subdivisionLevel = (*levels)[0];
        s.m_models[i].UpdateNormals();
      }
      break;
    }
    case Revert::DiagonalClick: {
      if (!IsIndex(s.m_models, p1)) break;
      s.m_currentModel = p1;
      const int count = u.type == kStepDeleteDiagonalClick   ? 1
                        : u.type == kStepDiagonalVertexClick ? std::max(p2, 0)
                                                             : 2;
      s.UndoAddedFaces(count);
      // Adding a vertex on a diagonal appended the vertex too: once its faces are gone it
      // would stay behind as a loose point.
      CModel& model = s.m_models[p1];
      if (u.type == kStepDiagonalVertexClick && count > 0 && !model.m_vertices.empty())
        CutVertices(model, model.m_vertices.size() - 1);
      break;
    }
    case Revert::Triangulate:
      RevertTriangulate(s, s.m_steps.back());
      break;
    case Revert::Knife:
      if (u.text2 != "end") break;
      s.RestoreModelsFromStep();
      s.m_toolMode = kStepKnifeDrag;
      // The press recorded the drag's "begin" step just before; it goes too, but never a
      // step of another kind and never the first step.
      if (s.m_currentStep >= 1 && IsKnifeBegin(s.m_steps[s.m_currentStep])) UndoCurrentStep(s);
      break;
    case Revert::BeltCut:
      s.RestoreCurrentModelFromStep();
      break;
    default:
      break;
  }
  return false;
}

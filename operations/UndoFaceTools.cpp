// Undo of the face tools, painting, face deletion and flipping.
#include "operations/UndoRevert.h"

#include <algorithm>

#include "platform/Numbers.h"

bool g_undoFaceCommitted = false;

namespace undo {
namespace {

// A change of the face kind completes the corners already placed as a face of their own and
// keeps their count in the last click's step. Its undo takes that face out of the model again
// and puts the corners back under construction, as they were before the change; the click
// steps are then undone as clicks of an unfinished face.
void ReopenCommittedCorners(CCentigrade& s) {
  if (!IsIndex(s.m_steps, s.m_currentStep)) return;
  COperation& last = s.m_steps[s.m_currentStep];
  if (!IsFaceToolClick(last.m_type) || last.m_undoIndices.empty() || last.m_undoIndices[0].empty()) return;
  const int count = last.m_undoIndices[0][0];
  if (count < 2 || count > 3 || s.m_currentStep - count + 1 < 1) return;
  // The clicks of the face, first to last: corner numbers 1..count, one model.
  std::vector<FaceToolClick> clicks;
  int model = -1;
  for (int i = 0; i < count; ++i) {
    const COperation& click = s.m_steps[s.m_currentStep - count + 1 + i];
    const std::vector<CString> fields = Fields(click.m_text);
    int corner;
    if (!IsFaceToolClick(click.m_type) || fields.size() < 4 || !ParseIntText(click.m_text2, corner) || corner != i + 1)
      return;
    const int a = ToInt(kestrin::ParseFieldFloat(fields[0]));
    const int b = ToInt(kestrin::ParseFieldFloat(fields[1]));
    const int m = ToInt(kestrin::ParseFieldFloat(fields[3]));
    if (i > 0 && m != model) return;
    model = m;
    // A free point's click holds its corner number, as the tool keeps it.
    clicks.emplace_back(a, a < 0 ? i : b, CVector(click.m_param1, click.m_param2, click.m_param3));
  }
  if (!IsIndex(s.m_models, model)) return;
  CModel& target = s.m_models[model];
  if (target.m_faces.empty() || target.m_faces.back().CornerCount() != count) return;
  const int material = target.m_faces.back().m_material;
  target.m_faces.pop_back();
  // The corners that were not vertices of the model itself were appended with the face.
  size_t appended = 0;
  for (const FaceToolClick& click : clicks)
    if (!(click.m_model == model && click.m_vertex >= 0)) ++appended;
  CutVertices(target, target.m_vertices.size() - std::min(appended, target.m_vertices.size()));
  target.UpdateNormals();

  s.m_clicks = clicks;
  s.m_polygon = CModel();
  s.m_polygon.m_vertices.push_back(clicks[0].m_position);
  CFace face(material);
  face.AddVertex(0);
  for (size_t i = 1; i < clicks.size(); ++i) {
    face.AddVertex(static_cast<int>(i));
    s.m_polygon.m_vertices.push_back(clicks[i].m_position);
  }
  s.m_polygon.m_faces.push_back(face);
  s.m_currentModel = model;
  last.m_undoIndices.clear();
}

}  // namespace
}  // namespace undo

using namespace undo;

void CCentigrade::UndoFaceToolClick(const CString& text, const CString& text2, int cornerCount) {
  const std::vector<CString> fields = Fields(text);
  int c;
  if (fields.size() < 4 || !ParseIntText(text2, c)) {
    // Not a click this tool wrote: nothing to take back, and no face left half undone.
    g_undoFaceCommitted = false;
    return;
  }
  const int a = ToInt(kestrin::ParseFieldFloat(fields[0]));
  const int b = ToInt(kestrin::ParseFieldFloat(fields[1]));
  const int k = ToInt(kestrin::ParseFieldFloat(fields[2]));
  const int m = ToInt(kestrin::ParseFieldFloat(fields[3]));
  SetCurrentModel(*this, m);
  CModel* model = IsIndex(m_models, m) ? &m_models[m] : nullptr;

  if (c == cornerCount) {
    if (model && !model->m_faces.empty()) model->m_faces.pop_back();
    g_undoFaceCommitted = true;
  }
  if (g_undoFaceCommitted && model && !(b >= 0 && a == m) && !model->m_vertices.empty())
    CutVertices(*model, model->m_vertices.size() - 1);

  // The earlier clicks of the same face go too, each by its own step; the chain follows only
  // the click before this one, never reaches the first step, and is never longer than a face
  // has corners, whatever numbers a document holds.
  bool chained = false;
  if (c > 1 && c <= 4 && m_currentStep >= 1 && IsIndex(m_steps, m_currentStep)) {
    const COperation& previous = m_steps[m_currentStep];
    int previousCorner;
    chained = IsFaceToolClick(previous.m_type) && ParseIntText(previous.m_text2, previousCorner) &&
              previousCorner == c - 1;
  }
  if (chained) {
    UndoCurrentStep(*this);
  } else {
    if (!g_undoFaceCommitted) {
      m_clicks.clear();
      m_polygon = CModel();
    }
    g_undoFaceCommitted = false;
    if (CFace::IsCornerCount(k)) {
      m_verticesPerFace = k;
      m_toolMode = k == 2 ? kStepLineClick : k == 3 ? kStepTriangleClick : kStepQuadClick;
    }
  }
  UpdateEveryModelNormals(*this);
}

bool undo::RevertFaceToolStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule) {
  const int p1 = u.p1(), p2 = u.p2(), p3 = u.p3();
  switch (rule.revert) {
    case Revert::QuadFaces:
      s.m_verticesPerFace = 4;
      break;
    case Revert::FaceKind:
      ReopenCommittedCorners(s);
      if (p2 >= 2 && p2 <= 4) s.m_verticesPerFace = p2;
      break;
    case Revert::FaceClick: {
      // A face completed by a change of the face kind keeps its corner count in the step.
      const int n = !u.undoIndices.empty() && !u.undoIndices[0].empty() ? u.undoIndices[0][0] : s.m_verticesPerFace;
      s.UndoFaceToolClick(u.text, u.text2, n);
      break;
    }
    case Revert::PaintFace:
      if (IsIndex(s.m_models, p1) && IsIndex(s.m_models[p1].m_faces, p2)) s.m_models[p1].m_faces[p2].m_material = p3;
      break;
    case Revert::PaintFaces:
      s.RestoreFaceMaterials();
      SetCurrentMaterial(s, p1);
      break;
    case Revert::ReviveFace:
      if (IsIndex(s.m_models, p1)) {
        s.m_currentModel = p1;
        CModel& model = s.m_models[p1];
        if (IsIndex(model.m_faces, p2)) model.m_faces[p2].m_isRemoved = false;
        model.UpdateNormals();
      }
      break;
    case Revert::FlipFace:
      if (IsIndex(s.m_models, p1) && IsIndex(s.m_models[p1].m_faces, p2)) {
        s.m_models[p1].m_faces[p2].Flip();
        s.m_models[p1].UpdateNormals();
      }
      break;
    case Revert::FlipSelected:
      s.FlipSelectedFaces();
      break;
    case Revert::FlipAll:
      if (IsIndex(s.m_models, p1)) {
        s.m_currentModel = p1;
        s.m_models[p1].FlipAllFaces();
        s.m_models[p1].UpdateNormals();
      }
      break;
    default:
      break;
  }
  return false;
}

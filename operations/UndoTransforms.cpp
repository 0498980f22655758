// Undo of the selection steps and the transforms.
#include "operations/UndoRevert.h"

#include <algorithm>

namespace undo {
namespace {

// A rotation step keeps its pivot in its text; an empty text (older documents) turns about
// the gizmo centre. False for a text that is not a pivot.
bool RotationPivot(const CCentigrade& s, const CString& text, CVector& pivot) {
  if (text.empty()) {
    pivot = s.m_position;
    return true;
  }
  return TryParseXYZ(text, pivot);
}

bool HasRecords(const std::vector<std::vector<VertexPosition>>& lists) {
  for (const auto& list : lists)
    if (!list.empty()) return true;
  return false;
}

// Every recorded position back on its vertex (the scaling moved removed vertices too, when
// they were selected).
void PutPositionsBack(CCentigrade& s, const std::vector<std::vector<VertexPosition>>& lists) {
  for (size_t i = 0; i < s.m_models.size() && i < lists.size(); ++i)
    for (const VertexPosition& r : lists[i]) {
      if (!IsIndex(s.m_models[i].m_vertices, r.m_vertex)) continue;
      CVector& vertex = s.m_models[i].m_vertices[r.m_vertex];
      vertex.m_x = r.m_x;
      vertex.m_y = r.m_y;
      vertex.m_z = r.m_z;
    }
}

}  // namespace
}  // namespace undo

using namespace undo;

void CCentigrade::RestoreVertexPositions() {
  if (m_steps.empty()) return;
  const COperation& data = m_steps.back();
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    if (const std::vector<VertexPosition>* records = EntryOf(data.m_undoPositions, i))
      for (const VertexPosition& r : *records) {
        if (!model.IsVertexIndex(r.m_vertex)) continue;
        CVector& vertex = model.m_vertices[r.m_vertex];
        if (!vertex.IsLiveAndVisible()) continue;
        vertex.m_x = r.m_x;
        vertex.m_y = r.m_y;
        vertex.m_z = r.m_z;
      }
  }
  UpdateEveryModelNormals(*this);
}

namespace {

// The document's hidden-faces flag as the steps up to the current one left it: only hiding
// sets it and only showing clears it. Documents keep no face's hidden state, so after a save
// and reload the faces cannot tell it; with no hide or show among the steps, they are all
// there is to go by.
bool HiddenFacesLeftBySteps(const CCentigrade& s) {
  for (int j = std::min(s.m_currentStep, static_cast<int>(s.m_steps.size()) - 1); j >= 1; --j) {
    if (s.m_steps[j].m_type == kStepHideFaces) return true;
    if (s.m_steps[j].m_type == kStepShowHiddenFaces) return false;
  }
  for (const CModel& model : s.m_models)
    for (const CFace& face : model.m_faces)
      if (face.m_isHidden) return true;
  return false;
}

}  // namespace

bool undo::RevertTransformStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule) {
  const int p1 = u.p1();
  CVector v;
  switch (rule.revert) {
    case Revert::SelectMode:
    case Revert::Unhide:
    case Revert::Hide:
    case Revert::Unfix:
    case Revert::Fix:
      if (rule.revert == Revert::Unhide || rule.revert == Revert::Hide) {
        if (rule.revert == Revert::Unhide) {
          s.UnhideSelectedFaces();
        } else {
          // The show's own selection names the faces to hide again; once hidden they go back
          // unselected (the selection from before the show follows the revert), so that
          // nothing the user cannot see stays selected or marked for the next edit.
          s.HideSelectedFaces();
        }
        s.m_hasHiddenFaces = HiddenFacesLeftBySteps(s);
      }
      if (rule.revert == Revert::Unfix) s.m_selectionFixed = false;
      if (rule.revert == Revert::Fix) s.m_selectionFixed = true;
      if (IsSelectModeNumber(p1)) s.m_selectMode = SelectModeFromNumber(p1);
      break;
    case Revert::MoveBack:
      // The move acts only outside the primitive and UV tools, and on the marks the gizmo
      // centre builds: both as the move tool has them. The centre follows afterwards.
      s.m_toolMode = kStepMoveDrag;
      RefreshSelectionMarks(s);
      s.MoveSelection(-u.param1, -u.param2, -u.param3);
      RefreshSelectionMarks(s);
      s.UpdateAllNormals();
      break;
    case Revert::VertexPositions:
      s.RestoreVertexPositions();
      s.m_toolMode = kStepMoveDrag;
      RefreshSelectionMarks(s);
      break;
    case Revert::RotateBack:
      if (RotationPivot(s, u.text, v)) {
        s.RotateSelectionX(-u.param1, v);
        s.RotateSelectionY(-u.param2, v);
        s.RotateSelectionZ(-u.param3, v);
        s.UpdateAllNormals();
      }
      break;
    case Revert::RotateBackX:
    case Revert::RotateBackY:
    case Revert::RotateBackZ:
      if (RotationPivot(s, u.text, v)) {
        if (rule.revert == Revert::RotateBackX) s.RotateSelectionX(-u.param1, v);
        if (rule.revert == Revert::RotateBackY) s.RotateSelectionY(-u.param2, v);
        if (rule.revert == Revert::RotateBackZ) s.RotateSelectionZ(-u.param3, v);
        s.UpdateAllNormals();
      }
      break;
    case Revert::ScaleBack: {
      // The panel's scaling keeps the positions it replaced: they come back exactly. Without
      // them (a drag, an older document) the inverse factors act about the recorded centre
      // or pivot, or about the gizmo centre when none was recorded.
      const COperation& data = s.m_steps.back();
      if (HasRecords(data.m_undoPositions)) {
        PutPositionsBack(s, data.m_undoPositions);
      } else {
        auto inverse = [](float k) { return k == 0 ? 0.0f : 1.0f / k; };
        CVector centre = s.m_position;
        if (!u.text.empty() && !TryParseXYZ(u.text, centre)) break;
        // A drag scaled about the centre it left, which its second text keeps.
        if (u.text.empty()) TryParseXYZ(u.text2, centre);
        for (CModel& model : s.m_models)
          model.ScaleSelected(inverse(u.param1), inverse(u.param2), inverse(u.param3), centre);
      }
      s.UpdateAllNormals();
      break;
    }
    default:
      break;
  }
  return false;
}

// Undo of the primitive parameters and the UV plane.
#include "operations/UndoRevert.h"

#include "platform/Numbers.h"

namespace undo {
namespace {

// The UV tool command keeps the plane (position, rotation, size as nine numbers) and the UVs
// it replaces: (face * 4 + corner, u, v, 0) per model, and the faces that had none.
// Returns whether the text held the plane.
bool RevertUVCommand(CCentigrade& s, const COperation& data) {
  // Nine or more fields mean the text holds the plane, read as position, rotation and scale, three
  // fields each, in the order of targets.
  const std::vector<CString> fields = Fields(data.m_text);
  const bool plane = fields.size() >= 9;
  if (plane) {
    CVector* targets[3] = {&s.m_position, &s.m_rotation, &s.m_scale};
    for (int k = 0; k < 3; ++k)
      *targets[k] = CVector(kestrin::ParseFieldFloat(fields[3 * k]), kestrin::ParseFieldFloat(fields[3 * k + 1]),
                            kestrin::ParseFieldFloat(fields[3 * k + 2]));
  }
  for (size_t i = 0; i < s.m_models.size(); ++i) {
    CModel& model = s.m_models[i];
    if (const std::vector<VertexPosition>* uvs = EntryOf(data.m_undoPositions, i)) {
      for (const VertexPosition& record : *uvs) {
        if (record.m_vertex < 0) continue;
        // The packed index splits back into face and corner; for example, 13 gives face 3, corner
        // 1.
        const int f = record.m_vertex / 4, corner = record.m_vertex % 4;
        if (!IsIndex(model.m_faces, f)) continue;
        CFace& face = model.m_faces[f];
        // A corner outside the face's current UV list is skipped; the list is never grown here.
        if (corner < static_cast<int>(face.m_uvs.size())) face.m_uvs[corner] = CUV(record.m_x, record.m_y);
      }
    }
    // These faces had no UVs before the command, so clearing their lists takes away the ones it
    // gave them.
    if (const std::vector<int>* bare = EntryOf(data.m_undoIndices, i))
      for (int f : *bare)
        if (IsIndex(model.m_faces, f)) model.m_faces[f].m_uvs.clear();
  }
  // True tells the caller that the centre was set from the step's own data.
  return plane;
}

}  // namespace
}  // namespace undo

using namespace undo;

bool undo::RevertPrimitiveStep(CCentigrade& s, const UndoneStep& u, const RevertRule& rule) {
  const int p1 = u.p1(), p2 = u.p2();
  CVector v;
  bool centreGiven = false;
  switch (rule.revert) {
    case Revert::PrimitiveCommand:
      // The command keeps the old divisions in its three numbers and the old scale in its text.
      s.m_divisions = CVector(u.param1, u.param2, u.param3);
      if (TryParseXYZ(u.text, v)) s.m_scale = v;
      break;
    case Revert::PrimitivePosition:
    case Revert::UVPosition:
      if (TryParseXYZ(u.text, v)) {
        s.m_position = v;
        centreGiven = true;
      }
      break;
    case Revert::PrimitiveSize:
    case Revert::UVSize:
      if (TryParseXYZ(u.text, v)) s.m_scale = v;
      break;
    case Revert::PrimitiveDivisions:
      if (TryParseXYZ(u.text, v)) s.m_divisions = v;
      break;
    case Revert::UVRotation:
      if (TryParseXYZ(u.text, v)) s.m_rotation = v;
      break;
    case Revert::PrimitiveCreate:
      // The created model is the last one. The current indices are pulled back inside the
      // shortened list before p1, the earlier current model, is applied.
      if (!s.m_models.empty()) s.m_models.pop_back();
      KeepCurrentIndicesInLists(s);
      SetCurrentModel(s, p1);
      if (TryParseXYZ(u.text, v)) {
        s.m_position = v;
        centreGiven = true;
      }
      break;
    case Revert::PlaneOrientation:
      // Only orientations 0 to 2 are accepted; any other value leaves the orientation as it is.
      if (p2 >= 0 && p2 <= 2) s.m_planeOrientation = p2;
      break;
    case Revert::UVCommand:
      // The centre counts as given only when the command's text held the plane.
      centreGiven = RevertUVCommand(s, s.m_steps.back());
      break;
    default:
      break;
  }
  return centreGiven;
}

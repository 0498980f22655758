/*
 * Projects selected faces onto a plane to give them UVs, and handles the UV panel that places that
 * plane. The plane's frame is built from the scene's position and rotation, and its extent comes
 * from the scene's scale. The panel actions change those same three vectors and set the matching
 * UV tool mode. Each action then renders and logs a work step. ApplyPlanarUVForTool reprojects
 * every model from the scene's vectors, but only while faces are shown and a UV tool is active.
 */
#include "operations/UvProjection.h"

#include <cmath>

#include "platform/Host.h"
#include "platform/Numbers.h"
#include "scene/Geometry.h"
#include "scene/ViewMath.h"

bool IsUVTool(ToolMode toolMode) {
  return toolMode == kStepUVMoveDrag || toolMode == kStepUVRotateDrag || toolMode == kStepUVSizeDrag;
}

// The plane's frame is the translation followed by rotations about Z, then Y, then X. Reordering
// these calls gives a different frame, so the same plane numbers would no longer reproduce earlier
// UVs.
void PlanarUVFrame(const CVector& position, const CVector& rotation, float out[16]) {
  viewmath::Identity(out);
  viewmath::Translate(out, position.m_x, position.m_y, position.m_z);
  viewmath::Rotate(out, rotation.m_z, 0, 0, 1);
  viewmath::Rotate(out, rotation.m_y, 0, 1, 0);
  viewmath::Rotate(out, rotation.m_x, 1, 0, 0);
}

void CModel::ApplyPlanarUV(const CVector& position, const CVector& rotation, const CVector& size) {
  if (!IsEditable()) return;
  // A plane of no extent (or a non-finite one) has no place for a corner: UVs would not be finite.
  if (!(size.m_x != 0.0f && size.m_z != 0.0f && std::isfinite(size.m_x) && std::isfinite(size.m_z))) return;
  // The half extents shift plane coordinates into 0..1. For example, with size.m_x 4, a corner at
  // local x -2 gets u (−2+2)/4 = 0, and one at x 2 gets u 1.
  const float hx = size.m_x * 0.5f;
  const float hz = size.m_z * 0.5f;
  float frame[16], inverse[16];
  PlanarUVFrame(position, rotation, frame);
  // A frame that cannot be inverted leaves every face's UVs untouched.
  if (!InvertMatrix4x4(frame, inverse)) return;
  for (CFace& face : m_faces) {
    if (!face.IsLiveAndVisible() || !face.m_isSelected) continue;
    const int n = face.CornerCount();
    // A line has no UVs; a face with fewer UVs than corners gets a full list first.
    if (n < 3) continue;
    if (static_cast<int>(face.m_uvs.size()) < n) face.m_uvs.resize(n);
    for (int i = 0; i < n; ++i) {
      const int v = face.m_vertices[i];
      // A corner with a bad vertex index keeps its old UV, or the default one if the list was just
      // grown.
      if (!IsVertexIndex(v)) continue;
      // Only the local x and z are used; the local y, the height above the plane, has no effect on
      // the UV.
      const CVector q = viewmath::TransformPoint(inverse, m_vertices[v]);
      face.m_uvs[i] = CUV((q.m_x + hx) / size.m_x, (q.m_z + hz) / size.m_z);
    }
  }
}

bool ApplyPlanarUVForTool(CCentigrade& scene) {
  // Returns false when nothing was projected, so the caller can tell whether UVs changed.
  if (!scene.m_showFaces || !IsUVTool(scene.m_toolMode)) return false;
  for (CModel& model : scene.m_models) model.ApplyPlanarUV(scene.m_position, scene.m_rotation, scene.m_scale);
  return true;
}

namespace panels {

namespace {

// Any axis other than 0 or 1 selects z.
float& Component(CVector& v, int axis) { return axis == 0 ? v.m_x : (axis == 1 ? v.m_y : v.m_z); }

const ToolMode kRadioTools[3] = {kStepUVMoveDrag, kStepUVRotateDrag, kStepUVSizeDrag};
const StepType kRadioSteps[3] = {kStepUVMoveCommand, kStepUVRotateCommand, kStepUVSizeCommand};
// The size group has no Y field, so kStepNone there makes FieldText return empty and OnFieldEdit
// refuse the edit.
const StepType kFieldSteps[3][3] = {{kStepUVPositionX, kStepUVPositionY, kStepUVPositionZ},
                               {kStepUVRotationX, kStepUVRotationY, kStepUVRotationZ},
                               {kStepUVSizeX, kStepNone, kStepUVSizeZ}};

}  // namespace

StepType UVPanelActions::FieldStep(Group group, int axis) {
  const int g = static_cast<int>(group);
  if (g < 0 || g > 2 || axis < 0 || axis > 2) return kStepNone;
  return kFieldSteps[g][axis];
}

CVector& UVPanelActions::GroupVector(Group group) const {
  switch (group) {
    case Position: return m_scene.m_position;
    case Rotation: return m_scene.m_rotation;
    default: return m_scene.m_scale;
  }
}

std::string UVPanelActions::FieldText(Group group, int axis) const {
  if (FieldStep(group, axis) == kStepNone) return std::string();
  return kestrin::FormatF(Component(GroupVector(group), axis));
}

COperation* UVPanelActions::OnRadio(int index) {
  // Out-of-range indices change nothing and log no step.
  if (index < 0 || index > 2) return nullptr;
  m_nRadio = index;
  m_scene.m_toolMode = kRadioTools[index];
  m_scene.Render();
  COperation* step = m_log.AddWorkStep(kRadioSteps[index], 0, 0, 0, CString());
  kestrin::CurrentHost().SetModified(true);
  return step;
}

COperation* UVPanelActions::OnFieldEdit(Group group, int axis, const std::string& text) {
  const StepType stepType = FieldStep(group, axis);
  if (stepType == kStepNone) return nullptr;
  m_scene.m_toolMode = kRadioTools[static_cast<int>(group)];
  CVector& vector = GroupVector(group);
  // The whole vector is formatted before the edited component changes. It becomes the step's text,
  // so undoing the step restores all three components.
  const std::string old = kestrin::FormatF3(vector.m_x, vector.m_y, vector.m_z);
  switch (group) {
    case Position: m_oldPosition = old; break;
    case Rotation: m_oldRotation = old; break;
    default: m_oldScale = old; break;
  }
  const float value = kestrin::ParseFieldFloat(text);
  Component(vector, axis) = value;
  m_scene.Render();
  // The step's numbers carry the new value only on the edited axis; the other two stay zero.
  float numbers[3] = {0, 0, 0};
  numbers[axis] = value;
  COperation* step = m_log.AddWorkStep(stepType, numbers[0], numbers[1], numbers[2], old);
  kestrin::CurrentHost().SetModified(true);
  return step;
}

}  // namespace panels

#pragma once
// Planar UV projection: a rectangle placed by the scene's position, rotation and size
// projects onto the selected faces while one of the three UV tools is active, and the UV
// mapping panel's logic without widgets. CModel::ApplyPlanarUV (declared in scene/Records.h)
// is defined in UvProjection.cpp; the plane's drawing is in viewport/SceneGL.cpp.
#include <string>

#include "scene/StepLog.h"

// Whether the tool mode is one of the UV plane tools (543 move, 545 turn, 547 size).
bool IsUVTool(ToolMode toolMode);

// Where the UV tool command puts the plane: its centre, its turn (standing in the XY plane)
// and its size.
inline const CVector kUVPlaneStartPosition(0, 0, 200);
inline const CVector kUVPlaneStartRotation(90, 0, 0);
inline const CVector kUVPlaneStartSize(200, 200, 200);

// The plane's frame, T(position) · Rz · Ry · Rx (degrees), column-major as GL composes it.
void PlanarUVFrame(const CVector& position, const CVector& rotation, float out[16]);

// What the render does for the UV tools: the projection applied to every model. Nothing
// while the faces are not shown or another tool is active; true when it projected.
bool ApplyPlanarUVForTool(CCentigrade& scene);

namespace panels {

// The UV mapping panel: three radios choose what a drag does, eight fields set the
// plane. Every event renders (which re-projects) and records its step.
class UVPanelActions {
 public:
  enum Group { Position = 0, Rotation = 1, Size = 2 };

  explicit UVPanelActions(CCentigrade& scene = theScene, StepLog& log = theStepLog)
      : m_scene(scene), m_log(log) {}

  // The initial update: the "平行移動" radio (0) is chosen. Does not change the tool mode.
  void OnInitialUpdate() { m_nRadio = 0; }
  // After an undo: the radio of the tool the tool mode now is (543 move, 545 turn, 547 size),
  // none for another tool mode, so that the panel shows what the next drag does.
  void FollowToolMode() {
    const ToolMode tool = m_scene.m_toolMode;
    m_nRadio = tool == kStepUVMoveDrag ? 0 : tool == kStepUVRotateDrag ? 1 : tool == kStepUVSizeDrag ? 2 : -1;
  }
  // A radio clicked while it is the chosen one (0 move, 1 turn, 2 size): tool 543/545/547
  // and step 542/544/546.
  COperation* OnRadio(int index);
  // Leaving a field: position x/y/z, rotation x/y/z, size x/z (axis 0 or 2). Sets the group's
  // tool, keeps the group's old values as the step's text, stores the value (no bounds), renders
  // and records steps 549..556 with the value in its axis slot. Null for a field the panel lacks.
  COperation* OnFieldEdit(Group group, int axis, const std::string& text);

  // "%f" of a component, as the fill operations write it.
  std::string FieldText(Group group, int axis) const;

  // The step a field records (0 for a field the panel does not have).
  static StepType FieldStep(Group group, int axis);

  int m_nRadio = 0;
  std::string m_oldPosition, m_oldRotation, m_oldScale;

 private:
  CVector& GroupVector(Group group) const;

  CCentigrade& m_scene;
  StepLog& m_log;
};

}  // namespace panels

#include "operations/ViewCommands.h"

namespace {

const CameraPreset kCameraPresets[] = {
    {ID_VIEW_YAW_MINUS90, false, 0, -90, 0},   // F1: from the left
    {ID_VIEW_PITCH_PLUS90, true, 90, 0, 0},    // F2: from above
    {ID_VIEW_FRONT, false, 0, 0, 0},           // F3: from the front
    {ID_VIEW_YAW_PLUS90, false, 0, 90, 0},     // Shift+F1: from the right
    {ID_VIEW_PITCH_MINUS90, true, -90, 0, 0},  // Shift+F2: from below
    {ID_VIEW_BACK, false, 0, 180, 0},          // Shift+F3: from behind
};

}  // namespace

const CameraPreset* FindCameraPreset(int command) {
  for (const CameraPreset& preset : kCameraPresets)
    if (preset.command == command) return &preset;
  return nullptr;
}

bool ApplyCameraPreset(int command, CCentigrade& scene) {
  const CameraPreset* preset = FindCameraPreset(command);
  if (!preset) return false;
  CAnimation& camera = scene.m_camera;
  const CVector& t = camera.m_translate;
  // Fresh vectors: the flag bytes go back to zero with the values.
  camera.m_translate = CVector(0, preset->centreHeight ? 0 : t.m_y, t.m_z);
  camera.m_rotate = CVector(preset->rotateX, preset->rotateY, preset->rotateZ);
  scene.Render();
  return true;
}

bool* SelectableFlag(int command, CCentigrade& scene) {
  switch (command) {
    case ID_SELECTABLE_VERTEX:
      return &scene.m_verticesSelectable;
    case ID_SELECTABLE_EDGE:
      return &scene.m_edgesSelectable;
    case ID_SELECTABLE_FACE:
      return &scene.m_facesSelectable;
    default: return nullptr;
  }
}

bool ToggleSelectable(int command, CCentigrade& scene) {
  bool* flag = SelectableFlag(command, scene);
  if (!flag) return false;
  *flag = !*flag;
  return true;
}

void SetBackgroundColor(const ColorRef& colour, CCentigrade& scene) {
  scene.m_backgroundColor = colour;
  // The view clears to this colour (each channel / 255, alpha 0) at the start of every frame.
  scene.Render();
}

#pragma once
// The viewing commands of the main window: the camera presets on the function keys, the three
// selectability switches and the background colour. They are settings of the view, not edits:
// none records a step or marks the document modified.
#include "scene/Scene.h"

// The camera presets: 32791 (F1), 32790 (F2), 32789 (F3), 32794 (Shift+F1), 32792 (Shift+F2),
// 32797 (Shift+F3).
struct CameraPreset {
  int command;
  bool centreHeight;  // the translation's y goes to 0 as well as its x
  float rotateX, rotateY, rotateZ;
};
const CameraPreset* FindCameraPreset(int command);

// Turns the camera to a preset: x (and y where the preset says) of the translation to 0, the
// distance kept, the rotation set, the flag bytes of both vectors cleared; zoom and view angle
// unchanged. Renders. False (and nothing changed) for a command that is not a preset.
bool ApplyCameraPreset(int command, CCentigrade& scene = theScene);

// The flag that a selectability switch inverts: 32788 vertices, 32782 edges, 32785 faces;
// null for any other command.
bool* SelectableFlag(int command, CCentigrade& scene = theScene);
// Inverts the switch's flag and nothing else (no render). False for an unknown command.
bool ToggleSelectable(int command, CCentigrade& scene = theScene);

// Stores the chosen background colour and renders; the next frame clears to it. The colour is
// not stored in documents and survives new documents and loading.
void SetBackgroundColor(const ColorRef& colour, CCentigrade& scene = theScene);

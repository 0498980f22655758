#pragma once
// The viewing commands of the main window: the camera presets on the function keys, the three
// selectability switches and the background colour. They are settings of the view, not edits:
// none records a step or marks the document modified.
#include "operations/CommandIds.h"
#include "scene/Scene.h"

// The camera presets on F1..F3 and Shift+F1..F3 (ID_VIEW_YAW_MINUS90 .. ID_VIEW_BACK).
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

// The flag that a selectability switch (ID_SELECTABLE_VERTEX, _EDGE, _FACE) inverts;
// null for any other command.
bool* SelectableFlag(int command, CCentigrade& scene = theScene);
// Inverts the switch's flag and nothing else (no render). False for an unknown command.
bool ToggleSelectable(int command, CCentigrade& scene = theScene);

// Stores the chosen background colour and renders; the next frame clears to it. The colour is
// not stored in documents and survives new documents and loading.
void SetBackgroundColor(const ColorRef& colour, CCentigrade& scene = theScene);

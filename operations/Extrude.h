#pragma once
// Extrude and bevel: the region and per-face extrusions, the drag along the face normals,
// the bevel inset and their undo. The CModel and CCentigrade members of this family
// (declared in scene/Records.h and scene/Scene.h) are defined in Extrude.cpp.
//
// These tools, like the belt cut and the boundary delete, act at the button press, before
// their own step is recorded at the release, so their undo data go into the step before
// their own. That step is only ever one of the tool's own kind (its command step or an
// earlier step of the same tool): any other step keeps its own undo data untouched.
#include "scene/Scene.h"

class StepLog;

// 460 region extrude, 462 extrude each face, 464 bevel each face.
bool IsExtrudeTool(ToolMode toolMode);

// The step that receives the undo data of `tool` (the extrusions, the bevel and the belt tools)
// acting now: the last step when it is the tool's command step (CommandStepOfTool) or a step of
// the tool itself;
// otherwise the command step, recorded now. None when the tool's own step would not be
// recorded at the release (no list window, or the blank panel shown) or recording failed: the tool
// must then change nothing.
COperation* StepForPreviousStepData(CCentigrade& scene, StepLog& log, ToolMode tool);

// The extrude tools' part of a click, before the pick's selection pass: with a selected
// polygon, builds the new geometry of the tool mode's extrusion and writes its undo data.
// True when it did; a selection of lines alone builds nothing.
bool BuildExtrudeForPick(CCentigrade& scene, StepLog& log);

// The drag's per-move amounts as the step text keeps them: "%f" values joined by ",".
CString FormatExtrudeDeltas(const std::vector<float>& deltas);

#pragma once
// Cut, copy and paste through the scene's own clipboard model, and painting faces with the
// current material. The CCentigrade and CModel members of this family (declared in
// scene/Scene.h and scene/Records.h) are defined in Clipboard.cpp, with the edit commands
// that record their steps.
#include <vector>

#include "scene/StepLog.h"

// The edit menu's cut (step 14), copy (15) and paste (16): the operation, then its step; cut
// clears the selection and marks after recording, so that the step's snapshot names the faces
// its undo gives back. Each marks the document modified and returns the recorded step.
COperation* EditCut(CCentigrade& scene = theScene, StepLog& log = theStepLog);
COperation* EditCopy(CCentigrade& scene = theScene, StepLog& log = theStepLog);
COperation* EditPaste(CCentigrade& scene = theScene, StepLog& log = theStepLog);

// Appends a copy of `face` (a face of `model` whose corners are all vertices of it) to
// `clipboard`, each vertex copied once: `copied` maps the model's vertex indices to the
// clipboard's (-1 until copied), so corners shared within the model stay shared.
void CopyFaceWithVertices(CModel& clipboard, const CModel& model, const CFace& face, std::vector<int>& copied);

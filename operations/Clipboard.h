#pragma once
// Cut, copy and paste through the scene's own clipboard model, and painting faces with the
// current material. The CCentigrade and CModel members of this family (declared in
// scene/Scene.h and scene/Records.h) are defined in Clipboard.cpp, with the edit commands
// that record their steps.
#include "scene/StepLog.h"

// The edit menu's cut (step 14), copy (15) and paste (16): the operation, then its step; cut
// clears the selection and marks after recording, so that the step's snapshot names the faces
// its undo gives back. Each marks the document modified and returns the recorded step.
COperation* EditCut(CCentigrade& scene = theScene, StepLog& log = theStepLog);
COperation* EditCopy(CCentigrade& scene = theScene, StepLog& log = theStepLog);
COperation* EditPaste(CCentigrade& scene = theScene, StepLog& log = theStepLog);

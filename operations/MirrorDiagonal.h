#pragma once
// Mirror copy and the diagonal tools: edits that append faces and retire others (removed
// flag, and for the click tools the selected flag, by which undo finds them again). The
// CCentigrade and CModel members of this family (declared in scene/Scene.h and
// scene/Records.h) are defined in MirrorDiagonal.cpp.
#include "scene/Scene.h"

// True when both ends of edge `i` of `a` are ends of edge `j` of `b`, in either direction.
// False for an edge index outside either face.
bool EdgesMatch(const CFace& a, int i, const CFace& b, int j);

// Append a face with that material, the corners in the order given, a (0, 0) UV per corner
// and no flags set. (Free functions: the primitive generators keep helpers of these names.)
void AddQuad(CModel& model, int material, int v0, int v1, int v2, int v3);
void AddTriangle(CModel& model, int material, int v0, int v1, int v2);

// The clipboard := a fresh model holding copies of the selected faces of `model` (removed or
// hidden ones included) with the vertices they use, each once. Empty when faces are not
// selectable or the model is removed or hidden.
void CopySelectedFacesToClipboard(CCentigrade& scene, const CModel& model);

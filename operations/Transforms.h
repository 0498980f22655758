#pragma once
// Move, rotate and scale of the selection. The CModel and CCentigrade members of this family
// (declared in scene/Records.h and scene/Scene.h) are defined in Transforms.cpp.
#include "scene/Scene.h"

// Sine and cosine of a rotation of `degrees` about axis 0 (X), 1 (Y) or 2 (Z), converted as
// the rotate drag and the rotate panel convert it (Z turns the other way round).
void RotationSinCos(float degrees, int axis, float& s, float& c);

// "%f,%f,%f" of a rotation pivot, the text a rotation step records so that its undo turns
// back about the same point.
CString FormatPivot(const CVector& pivot);

// The positions of the vertices a transform acts on (selected or marked, of every model that
// is not removed and is in state 0), per model in list order: the undo data of a transform
// whose inverse would not give the positions back exactly.
std::vector<std::vector<VertexPosition>> SelectionPositions(const CCentigrade& scene);

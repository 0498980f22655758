#pragma once
// Selection: the flags on vertices, edges and faces that the transforms and mesh edits act
// on. The CModel and CCentigrade members of this family (declared in scene/Records.h and
// scene/Scene.h) are defined in Selection.cpp.
#include "scene/Scene.h"

// The move, size and division tools of the six primitives and the three UV plane tools:
// while one of them is active the gizmo belongs to the primitive or the UV plane.
bool IsPrimitiveOrUVToolMode(ToolMode toolMode);

// Faces using each vertex, ascending, each face once; removed and hidden faces are left
// out. Corner indices outside the vertex list are ignored.
VertexFaceTable LiveFacesByVertex(const CModel& model);

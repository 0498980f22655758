#pragma once
// Primitive generators: plane, box, sphere, cylinder, cone and ring, built without GL.
// The CModel::Generate* members (declared in scene/Records.h) live in Primitives.cpp; the
// renderer draws the result with the segments of PrimitiveWireframe.
#include <vector>

#include "scene/PrimitiveFamilies.h"
#include "scene/Records.h"

// Division bounds of one primitive: the panel minimums per count, and one maximum for every
// count that keeps the primitive under a million vertices.
struct DivisionBounds {
  int m_minimum[3] = {1, 1, 1};
  int m_maximum = 1;
};
DivisionBounds DivisionBoundsOf(PrimitiveKind kind);

// A division value as the generators use it: a non-finite value counts as the minimum, the
// value is clamped to [minimum, maximum] and then truncated toward zero.
int ClampDivision(float value, int minimum, int maximum);

// Fills `model` with the given primitive (Reset first); None leaves it untouched.
void GeneratePrimitive(CModel& model, PrimitiveKind kind, const CVector& position, const CVector& size,
                       const CVector& divisions, int orientation, int material);

// The preview's cyan wireframe as line segments (two points each): every edge of every live
// face, face after face, edge i from corner i to corner i+1. Faces naming a missing vertex
// are left out.
void PrimitiveWireframe(const CModel& model, std::vector<CVector>& lineEnds);

#pragma once
// The transform gizmo's geometry in gizmo units: arrow heads, boxes and balls per axis
// (axis 0 X, 1 Y, 2 Z; box 3 the centre box). Drawn into display lists and again, under
// names, by the picking pass.
#include <array>

#include "scene/Records.h"

namespace gizmo {

using Triangle = std::array<int, 3>;

// 15 positions, five per axis: tip, three base corners, centre of the base.
const std::array<CVector, 15>& ArrowVertices();
const std::array<Triangle, 4>& ArrowTriangles();
// 32 positions, eight per box.
const std::array<CVector, 32>& BoxVertices();
const std::array<Triangle, 12>& BoxTriangles();
// 78 positions, 26 per axis: a low-polygon sphere of radius 9 around 85 on the axis.
const std::array<CVector, 78>& BallVertices();
const std::array<Triangle, 48>& BallTriangles();

}  // namespace gizmo

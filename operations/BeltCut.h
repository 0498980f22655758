#pragma once
// Belt cut and boundary delete: the two edge-loop tools of the knife panel, run from a click
// on an edge of a quad. CModel::BeltCut and CModel::DeleteBoundaryLine (declared in
// scene/Records.h) are defined in BeltCut.cpp. Both walk the loop on an explicit work list
// (never by recursion), so a loop of any length needs no stack, and both visit faces in the
// order of a plain scan over the faces that existed before the tool.
#include "scene/Scene.h"

// The edge of a quad that joins corner positions p and q: 0 for {0, 1}, 1 for {1, 2},
// 2 for {2, 3}, 3 for {3, 0}; 9 (no edge) for diagonal or equal positions, or positions
// outside 0..3.
int QuadEdgeIndex(int p, int q);

#pragma once
// The GL selection pass of a click: CCentigrade::Pick and the selection-mode drawing of the
// models (CModel::PickFaces, PickEdges, PickVertices) and of the gizmo handles. The hit
// rules are in operations/PickHits.h.
#include "operations/PickHits.h"

// The gizmo handles, each under its own third name (0 X, 1 Y, 2 Z, 3 the centre box), in
// gizmo units. A GL context in selection mode must be current.
void PickMoveGizmo();
void PickRotateGizmo();
void PickScaleGizmo();

// gluPickMatrix: the projection that maps a w × h window region around (x, y) (GL window
// coordinates, y upwards) onto the whole clip volume. `viewport` is x, y, width, height.
void PickMatrix(float out[16], double x, double y, double w, double h, const int viewport[4]);

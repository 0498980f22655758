#pragma once
// The knife: every editable model is cut along the surface swept from the eye through a line
// dragged in the view; the points the cut puts on an edge shared by two faces become one
// vertex. The CModel and CCentigrade members of this family (declared in scene/Records.h and
// scene/Scene.h) are defined in Knife.cpp.
#include "scene/Scene.h"

// The cutting surface, tested as the triangles (V1, V2, V3) and (V1, V3, V4).
struct KnifeQuad {
  CVector v1, v2, v3, v4;
};

// The surface of a drag from A to B (on the pointer plane) seen from E and F (the same window
// points on the plane through the eye): it reaches from the eye twice as far as A and B.
KnifeQuad MakeKnifeQuad(const CVector& a, const CVector& b, const CVector& e, const CVector& f);

// Cut points closer than this on all three axes become one vertex.
constexpr float kKnifeWeldDistance = 1.0f;

// "%f,%f,%f,%f,%f,%f" of E and F, the text of the knife's "end" step.
CString FormatKnifeEyePoints(const CVector& e, const CVector& f);

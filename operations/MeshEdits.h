#pragma once
// Mesh edits: weld, near weld and separate with their restores, double- and single-sided
// faces, hide and show, flips, face removal, face from an edge and the counters. The
// CModel and CCentigrade members of this family (declared in scene/Records.h and
// scene/Scene.h) are defined in MeshEdits.cpp. Nothing here erases a vertex or a face:
// edits set removed flags, rewrite corner lists and append.
#include "scene/Scene.h"

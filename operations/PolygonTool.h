#pragma once
// The polygon tool: faces built corner by corner in the 3D view, with free corners placed on
// the pointer plane, an invisible plane facing the viewer. The CModel and CCentigrade members
// of this family (declared in scene/Records.h and scene/Scene.h) are defined in
// PolygonTool.cpp; the drawing of the face under construction is in viewport/SceneGL.cpp.
#include "scene/Scene.h"

// A corner closer than this to an earlier corner of the face on all three axes repeats it.
constexpr float kSameCornerDistance = 10.0f;

// What the render does for the pointer plane: rebuilt through the last corner of the face
// under construction (the origin before the first) for the face tools, through the origin for
// the knife. True when the tool has a pointer plane.
bool UpdatePointerPlane(CCentigrade& scene);

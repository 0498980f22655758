#pragma once
// Writing the whole scene as an ASCII FBX 7.4 file: one Phong material per material (removed
// ones included, in list order, so that face material indices stay the scene's own), one mesh
// node per live model under the root node (control points shared by its polygons, triangles
// with the other winding, per-corner normals and UVs (u, 1 - v), the material of each polygon),
// the document info, the documents "Material" and "Light" (with a spot and a point light) and
// the animation stack "PlanAnim". Names and texture names are written in UTF-8, the text
// encoding of FBX.
//
// The text is streamed to a temporary file that replaces the target only when everything was
// written: memory stays in proportion to the scene, never to the text.
#include <string>

#include "scene/Scene.h"

// Writes `scene` to `path` (UTF-8). False with `message` (CP932, for the caller to show) when
// the file cannot be written; the target is then left as it was.
bool ExportFbx(const CCentigrade& scene, const std::string& path, std::string* message = nullptr);

#pragma once
// Writing the whole scene as an ASCII FBX file: one Phong material per material (removed ones
// included, in list order, so that face material indices stay the scene's own) and one mesh
// node per live model under the root node, its live triangles and quads written as triangles
// with the other winding, per-corner normals and UVs (u, 1 - v). Names and texture names are
// written in UTF-8, the text encoding of FBX.
#include <memory>
#include <string>

#include <assimp/scene.h>

#include "scene/Scene.h"

// The in-memory scene of one export; owns everything it holds.
std::unique_ptr<aiScene> CreateFbxScene();
// Fills `out` from `scene`: every material, a node for every live model, then the lights.
bool BuildFbxScene(const CCentigrade& scene, aiScene& out);
// The Phong material of one of our materials (diffuse texture included when it has one).
aiMaterial* CreateFbxPhongMaterial(const CMaterial& material);
// The node of one model; its meshes are appended to `out` (one per material its faces use, so
// that each triangle keeps its material). A model without live triangles or quads gets a node
// without meshes.
aiNode* CreateFbxMeshNode(aiScene& out, const CString& name, const CModel& model);
// The two lights of every export, each on a node of its own under the root.
void CreateFbxLights(aiScene& out);
// The ASCII FBX text of `scene`. False with `error` when the writer fails.
bool BuildFbxText(const aiScene& scene, std::string& text, std::string* error = nullptr);

// Writes `scene` to `path` (UTF-8) through a temporary file that replaces the target only when
// everything was written. False with `message` (CP932, for the caller to show) when the scene
// cannot be built, converted or written; the target is then left as it was.
bool ExportFbx(const CCentigrade& scene, const std::string& path, std::string* message = nullptr);
// The same for theScene, as the Save As command calls it.
bool ExportFbx(const std::string& path, std::string* message = nullptr);

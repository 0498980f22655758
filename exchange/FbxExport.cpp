#include "exchange/FbxExport.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>

#include <exception>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Files.h"

namespace {

// A name in the file's encoding. The ASCII writer puts names between double quotes as they are:
// a quote or a control character would break the file (the writer then fails), so they become
// a single quote and a space, as the MQO writer does; neither byte is ever part of a two-byte
// character.
std::string Utf8Text(const CString& cp932) {
  std::string safe = cp932;
  for (char& c : safe) {
    if (c == '"') c = '\'';
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return kestrin::Cp932ToUtf8(safe);
}

aiString Utf8Name(const CString& cp932) { return aiString(Utf8Text(cp932)); }

// One triangle's corners in the order written, as indices into the face's corner list.
constexpr int kTriangleCorners[2][3] = {{2, 1, 0}, {0, 3, 2}};

// Per-corner data of one mesh under construction.
struct MeshBuilder {
  unsigned material = 0;
  std::vector<aiVector3D> positions, normals, uvs;
};

void AddCorner(MeshBuilder& mesh, const CModel& model, const CFace& face, int corner) {
  const int v = face.m_vertices[corner];
  const CVector p = v >= 0 && v < static_cast<int>(model.m_vertices.size()) ? model.m_vertices[v] : CVector();
  mesh.positions.emplace_back(p.m_x, p.m_y, p.m_z);
  // The stored normal points to the hidden side; FBX wants the visible one. Without smoothed
  // normals (never rebuilt) the face normal serves.
  const CVector n = corner < static_cast<int>(face.m_cornerNormals.size()) ? face.GetCornerNormal(corner)
                                                                          : face.m_normal;
  mesh.normals.emplace_back(-n.m_x, -n.m_y, -n.m_z);
  // A corner without a UV (a face whose UV list is empty) is written as UV (0, 0) would be.
  const CUV uv = corner < static_cast<int>(face.m_uvs.size()) ? face.m_uvs[corner] : CUV();
  mesh.uvs.emplace_back(uv.m_u, 1.0f - uv.m_v, 0.0f);
}

aiMesh* FinishMesh(MeshBuilder& built, const CString& name) {
  auto mesh = std::make_unique<aiMesh>();
  mesh->mName = Utf8Name(name);
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mMaterialIndex = built.material;
  const unsigned count = static_cast<unsigned>(built.positions.size());
  mesh->mNumVertices = count;
  mesh->mVertices = new aiVector3D[count];
  mesh->mNormals = new aiVector3D[count];
  mesh->mTextureCoords[0] = new aiVector3D[count];
  mesh->mNumUVComponents[0] = 2;
  std::copy(built.positions.begin(), built.positions.end(), mesh->mVertices);
  std::copy(built.normals.begin(), built.normals.end(), mesh->mNormals);
  std::copy(built.uvs.begin(), built.uvs.end(), mesh->mTextureCoords[0]);
  mesh->mNumFaces = count / 3;
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    mesh->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
  }
  return mesh.release();
}

// Appends to a list that the scene owns as a plain array.
template <typename T>
void Append(T**& array, unsigned& count, T* item) {
  T** grown = new T*[count + 1];
  std::copy(array, array + count, grown);
  grown[count] = item;
  delete[] array;
  array = grown;
  ++count;
}

std::string PathForMessage(const std::string& utf8) {
  std::string cp932;
  return kestrin::Utf8ToCp932(utf8, cp932) ? cp932 : utf8;
}

}  // namespace

std::unique_ptr<aiScene> CreateFbxScene() {
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("RootNode");
  return scene;
}

aiMaterial* CreateFbxPhongMaterial(const CMaterial& material) {
  auto out = std::make_unique<aiMaterial>();
  const aiString name = Utf8Name(material.m_name);
  out->AddProperty(&name, AI_MATKEY_NAME);
  const int shading = aiShadingMode_Phong;
  out->AddProperty(&shading, 1, AI_MATKEY_SHADING_MODEL);
  const aiColor3D emissive(material.m_emission, material.m_emission, material.m_emission);
  out->AddProperty(&emissive, 1, AI_MATKEY_COLOR_EMISSIVE);
  // The ambient colour as GL is given it: the colour times the ambient factor.
  const aiColor3D ambient(material.m_red * material.m_ambient, material.m_green * material.m_ambient,
                          material.m_blue * material.m_ambient);
  out->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);
  const aiColor3D diffuse(material.m_red, material.m_green, material.m_blue);
  out->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  const aiColor3D specular(material.m_specular, material.m_specular, material.m_specular);
  out->AddProperty(&specular, 1, AI_MATKEY_COLOR_SPECULAR);
  const float shininess = material.m_power;
  out->AddProperty(&shininess, 1, AI_MATKEY_SHININESS);
  if (!material.m_textureName.empty()) {
    const aiString texture = Utf8Name(material.m_textureName);
    out->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
  }
  return out.release();
}

aiNode* CreateFbxMeshNode(aiScene& out, const CString& name, const CModel& model) {
  auto node = std::make_unique<aiNode>(Utf8Text(name));
  // One mesh per material, in order of first use, so every triangle keeps its material.
  std::vector<MeshBuilder> meshes;
  for (const CFace& face : model.m_faces) {
    const int corners = face.CornerCount();
    if (face.m_isRemoved || (corners != 3 && corners != 4)) continue;
    // A material index outside the list (never made by the system) falls back to the first.
    const unsigned material =
        face.m_material >= 0 && static_cast<unsigned>(face.m_material) < out.mNumMaterials ? face.m_material : 0;
    MeshBuilder* mesh = nullptr;
    for (MeshBuilder& m : meshes)
      if (m.material == material) mesh = &m;
    if (!mesh) {
      mesh = &meshes.emplace_back();
      mesh->material = material;
    }
    for (int t = 0; t < corners - 2; ++t)
      for (int c : kTriangleCorners[t]) AddCorner(*mesh, model, face, c);
  }
  node->mNumMeshes = static_cast<unsigned>(meshes.size());
  node->mMeshes = meshes.empty() ? nullptr : new unsigned[meshes.size()];
  for (size_t i = 0; i < meshes.size(); ++i) {
    node->mMeshes[i] = out.mNumMeshes;
    Append(out.mMeshes, out.mNumMeshes, FinishMesh(meshes[i], name));
  }
  return node.release();
}

void CreateFbxLights(aiScene& out) {
  // A spot light and a point light, green-cyan, above and in front of the origin; each on a
  // node named after it, which is how the writer pairs a light with its node.
  const struct {
    const char* name;
    aiLightSourceType type;
  } lights[] = {{"SpotLightNode", aiLightSource_SPOT}, {"PointLightNode", aiLightSource_POINT}};
  std::vector<aiNode*> nodes;
  for (const auto& l : lights) {
    auto light = std::make_unique<aiLight>();
    light->mName = aiString(l.name);
    light->mType = l.type;
    light->mColorDiffuse = light->mColorSpecular = aiColor3D(0.0f, 1.0f, 0.5f);
    if (l.type == aiLightSource_SPOT) light->mAngleInnerCone = light->mAngleOuterCone = AI_DEG_TO_RAD(40.0f);
    Append(out.mLights, out.mNumLights, light.release());
    aiNode* node = new aiNode(l.name);
    node->mTransformation.a4 = 20.0f;
    node->mTransformation.b4 = 30.0f;
    node->mTransformation.c4 = 100.0f;
    nodes.push_back(node);
  }
  out.mRootNode->addChildren(static_cast<unsigned>(nodes.size()), nodes.data());
}

bool BuildFbxScene(const CCentigrade& scene, aiScene& out) {
  for (const CMaterial& material : scene.m_materials)
    Append(out.mMaterials, out.mNumMaterials, CreateFbxPhongMaterial(material));
  // Meshes need a material to name; a scene without any gets a default one.
  if (out.mNumMaterials == 0) Append(out.mMaterials, out.mNumMaterials, CreateFbxPhongMaterial(CMaterial()));
  std::vector<aiNode*> nodes;
  for (const CModel& model : scene.m_models) {
    if (model.m_isRemoved) continue;  // hidden and locked models are written like the others
    nodes.push_back(CreateFbxMeshNode(out, model.m_name, model));
  }
  if (!nodes.empty()) out.mRootNode->addChildren(static_cast<unsigned>(nodes.size()), nodes.data());
  CreateFbxLights(out);
  return true;
}

bool BuildFbxText(const aiScene& scene, std::string& text, std::string* error) {
  Assimp::Exporter exporter;
  const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, "fbxa");
  if (!blob || !blob->data) {
    if (error) *error = exporter.GetErrorString();
    if (error && error->empty()) *error = "the FBX writer failed";
    return false;
  }
  text.assign(static_cast<const char*>(blob->data), blob->size);
  return true;
}

bool ExportFbx(const CCentigrade& scene, const std::string& path, std::string* message) {
  std::string error;
  bool ok = false;
  try {
    std::unique_ptr<aiScene> out = CreateFbxScene();
    std::string text;
    if (BuildFbxScene(scene, *out) && BuildFbxText(*out, text, &error)) {
      ok = kestrin::WriteFileAtomically(path, text.data(), text.size(), &error);
      if (!ok && error.empty()) error = path + ": write failed";
    } else {
      error = path + ": " + error;
    }
  } catch (const std::exception& e) {
    // Building the scene or the text ran out of memory: a failed export, never the end.
    error = path + ": " + e.what();
    ok = false;
  }
  if (!ok && message) {
    *message = kestrin::Cp932("FBXファイルを保存できませんでした。") + "\n" + PathForMessage(error);
  }
  return ok;
}

bool ExportFbx(const std::string& path, std::string* message) { return ExportFbx(theScene, path, message); }

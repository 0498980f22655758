// FBX export: what a written file gives back when it is read again, what is left out, and
// writes that fail.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "FbxFixtures.h"
#include "exchange/FbxExport.h"
#include "exchange/FbxImport.h"
#include "platform/Cp932.h"
#include "platform/Host.h"

namespace {

using fbx_fixtures::TempFolder;
namespace fs = std::filesystem;

CFace MakeFace(std::initializer_list<int> corners, int material, const CModel& model) {
  CFace face(material);
  for (int v : corners) {
    face.AddVertex(v);
    // Each vertex has one UV, taken from its place, so that corners merge back into vertices.
    const CVector& p = model.m_vertices[v];
    face.m_uvs.push_back(CUV(p.m_x * 0.5f, 0.25f + p.m_y * 0.5f));
  }
  return face;
}

// Materials: "白" (textured), a removed one, "Blue". Models: "箱", two quads side by side on
// "白" and "Blue" and a removed third; a removed model; "三角", one triangle, hidden and
// locked; "線", a line only.
CCentigrade MakeScene() {
  CCentigrade scene;
  scene.m_models.clear();
  scene.m_materials.clear();
  CMaterial& white = scene.m_materials.emplace_back();
  white.m_name = kestrin::Cp932("白");
  white.m_red = 1.0f, white.m_green = 0.5f, white.m_blue = 0.25f;
  white.m_ambient = 0.5f;
  white.m_emission = 0.3f;
  white.m_specular = 0.6f;
  white.m_power = 40.0f;
  white.m_textureName = kestrin::Cp932("木目.bmp");
  CMaterial& gone = scene.m_materials.emplace_back();
  gone.m_name = "Gone";
  gone.m_isRemoved = true;
  CMaterial& blue = scene.m_materials.emplace_back();
  blue.m_name = "Blue";
  blue.m_red = 0, blue.m_green = 0, blue.m_blue = 1;

  CModel& box = scene.m_models.emplace_back();
  box.m_name = kestrin::Cp932("箱");
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 1; ++y) box.m_vertices.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
  // Vertex (x, y) is 2x + y. Corners clockwise seen from +Z.
  box.m_faces.push_back(MakeFace({0, 1, 3, 2}, 0, box));
  box.m_faces.push_back(MakeFace({2, 3, 5, 4}, 2, box));
  CFace removed = MakeFace({0, 1, 5}, 2, box);
  removed.m_isRemoved = true;
  box.m_faces.push_back(removed);

  CModel& dropped = scene.m_models.emplace_back();
  dropped.m_name = kestrin::Cp932("消えた");
  dropped.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, 1, 0)};
  dropped.m_faces.push_back(MakeFace({0, 1, 2}, 0, dropped));
  dropped.m_isRemoved = true;

  CModel& triangle = scene.m_models.emplace_back();
  triangle.m_name = kestrin::Cp932("三角");
  triangle.m_vertices = {CVector(0, 0, 5), CVector(0, 2, 5), CVector(2, 0, 5)};
  triangle.m_faces.push_back(MakeFace({0, 1, 2}, 2, triangle));
  triangle.m_state = 2;

  CModel& line = scene.m_models.emplace_back();
  line.m_name = kestrin::Cp932("線");
  line.m_vertices = {CVector(0, 0, 0), CVector(1, 1, 1)};
  line.m_faces.push_back(MakeFace({0, 1}, 0, line));

  scene.UpdateAllNormals();
  scene.UpdateMaterialColors();
  return scene;
}

float TurnZ(const CModel& model, const CFace& face) {
  const CVector a = model.m_vertices[face.m_vertices[0]], b = model.m_vertices[face.m_vertices[1]],
                c = model.m_vertices[face.m_vertices[2]];
  const CVector u = b - a, v = c - a;
  return u.m_x * v.m_y - u.m_y * v.m_x;
}

const CModel* FindModel(const CCentigrade& scene, const CString& name) {
  for (const CModel& model : scene.m_models)
    if (model.m_name == name) return &model;
  return nullptr;
}

TEST(FbxExport, AWrittenSceneReadsBackWithItsTrianglesNamesAndMaterials) {
  kestrin::RecordingHost host;  // the texture is not found on reading back
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("roundtrip");
  const CCentigrade original = MakeScene();
  const std::string path = folder / "scene.fbx";
  std::string message;
  ASSERT_TRUE(ExportFbx(original, path, &message)) << message;

  const std::string text = fbx_fixtures::ReadBytes(path);
  EXPECT_NE(text.find("; FBX"), std::string::npos) << "written as ASCII";
  // Every material is written, the removed one included; the removed model is not.
  EXPECT_NE(text.find("Material::Gone"), std::string::npos);
  EXPECT_EQ(text.find("消えた"), std::string::npos);

  CCentigrade back;
  back.m_models.clear();
  back.m_materials.clear();
  ASSERT_EQ(ImportFbxFile(back, path), FBX_OK);

  // The line-only model has no triangles to carry it; the removed model is not there.
  ASSERT_EQ(back.m_models.size(), 2u);
  EXPECT_EQ(FindModel(back, kestrin::Cp932("消えた")), nullptr);
  const CModel* box = FindModel(back, kestrin::Cp932("箱"));
  const CModel* triangle = FindModel(back, kestrin::Cp932("三角"));
  ASSERT_TRUE(box && triangle);
  // Two quads of two materials stay one model: six vertices, four triangles, the removed
  // face left out.
  EXPECT_EQ(box->m_vertices.size(), 6u);
  EXPECT_EQ(box->m_faces.size(), 4u);
  EXPECT_EQ(triangle->m_vertices.size(), 3u);
  EXPECT_EQ(triangle->m_faces.size(), 1u);

  // The materials that faces use come back with their colours and texture name.
  std::map<CString, const CMaterial*> materials;
  for (const CMaterial& m : back.m_materials) materials[m.m_name] = &m;
  ASSERT_TRUE(materials.count(kestrin::Cp932("白")) && materials.count("Blue"));
  const CMaterial& white = *materials[kestrin::Cp932("白")];
  EXPECT_FLOAT_EQ(white.m_red, 1.0f);
  EXPECT_FLOAT_EQ(white.m_green, 0.5f);
  EXPECT_FLOAT_EQ(white.m_blue, 0.25f);
  EXPECT_FLOAT_EQ(white.m_ambient, 0.5f);  // the red of colour x ambient, with red 1
  EXPECT_NEAR(white.m_emission, 0.3f, 1e-6);
  EXPECT_NEAR(white.m_specular, 0.6f, 1e-6);
  EXPECT_FLOAT_EQ(white.m_power, 40.0f);
  EXPECT_EQ(white.m_textureName, kestrin::Cp932("木目.bmp"));
  EXPECT_FLOAT_EQ(materials["Blue"]->m_blue, 1.0f);
  EXPECT_TRUE(materials["Blue"]->m_textureName.empty());

  // Each triangle keeps its material, its winding, and the UV of every corner.
  int onWhite = 0;
  for (const CFace& face : box->m_faces) {
    const CString& name = back.m_materials[face.m_material].m_name;
    onWhite += name == kestrin::Cp932("白");
    const bool left = name == kestrin::Cp932("白");
    EXPECT_LT(TurnZ(*box, face), 0);
    for (int c = 0; c < 3; ++c) {
      const CVector p = box->m_vertices[face.m_vertices[c]];
      EXPECT_TRUE(left ? p.m_x <= 1.0f : p.m_x >= 1.0f) << "on the quad of its material";
      EXPECT_FLOAT_EQ(face.m_uvs[c].m_u, p.m_x * 0.5f);
      EXPECT_FLOAT_EQ(face.m_uvs[c].m_v, 0.25f + p.m_y * 0.5f);
    }
  }
  EXPECT_EQ(onWhite, 2);
  EXPECT_EQ(back.m_materials[triangle->m_faces[0].m_material].m_name, "Blue");
  const CModel& t = *triangle;
  const CVector first = t.m_vertices[t.m_faces[0].m_vertices[0]];
  const CVector second = t.m_vertices[t.m_faces[0].m_vertices[1]];
  EXPECT_EQ(first.m_y, 0.0f);
  EXPECT_EQ(second.m_y, 2.0f) << "corners in their own order";
  EXPECT_EQ(first.m_z, 5.0f);
}

TEST(FbxExport, NormalsAreWrittenTowardsTheVisibleSide) {
  CCentigrade scene = MakeScene();
  auto out = CreateFbxScene();
  ASSERT_TRUE(BuildFbxScene(scene, *out));
  // Every material, the removed one included, in list order.
  ASSERT_EQ(out->mNumMaterials, 3u);
  aiString name;
  out->mMaterials[1]->Get(AI_MATKEY_NAME, name);
  EXPECT_STREQ(name.C_Str(), "Gone");
  // Nodes: 箱, 三角, 線 (without meshes), then the two lights.
  ASSERT_EQ(out->mRootNode->mNumChildren, 5u);
  EXPECT_EQ(out->mNumLights, 2u);
  EXPECT_EQ(out->mRootNode->mChildren[2]->mNumMeshes, 0u);
  const aiNode& box = *out->mRootNode->mChildren[0];
  ASSERT_EQ(box.mNumMeshes, 2u);
  const aiMesh& left = *out->mMeshes[box.mMeshes[0]];
  EXPECT_EQ(left.mMaterialIndex, 0u);
  ASSERT_EQ(left.mNumVertices, 6u);  // one quad: corners 2, 1, 0 and 0, 3, 2
  const CVector stored = scene.m_models[0].m_faces[0].GetCornerNormal(2);
  EXPECT_FLOAT_EQ(left.mNormals[0].z, -stored.m_z);
  // The scene's corner (c) comes first, with its UV upside down.
  const CUV uv = scene.m_models[0].m_faces[0].m_uvs[2];
  EXPECT_FLOAT_EQ(left.mTextureCoords[0][0].x, uv.m_u);
  EXPECT_FLOAT_EQ(left.mTextureCoords[0][0].y, 1.0f - uv.m_v);
}

TEST(FbxExport, FacesWithoutUVsOrNormalsAndStrayMaterialsAreWritten) {
  CCentigrade scene;
  CModel& model = scene.m_models[0];
  model.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0), CVector(0, 1, 0)};
  CFace face(7);  // no such material
  for (int v : {0, 1, 2, 3}) face.AddVertex(v);
  model.m_faces.push_back(face);  // no UVs, normals never built
  TempFolder folder("bare");
  std::string message;
  ASSERT_TRUE(ExportFbx(scene, folder / "bare.fbx", &message)) << message;
  CCentigrade back;
  ASSERT_EQ(ImportFbxFile(back, folder / "bare.fbx"), FBX_OK);
  ASSERT_EQ(back.m_models.size(), 2u);
  EXPECT_EQ(back.m_models[1].m_faces.size(), 2u);
}

TEST(FbxExport, NamesThatWouldBreakTheTextAreMadeSafe) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  CCentigrade scene = MakeScene();
  scene.m_models[0].m_name = kestrin::Cp932("箱\"1\"\n");
  scene.m_materials[0].m_name = "say \"wood\"";
  scene.m_materials[0].m_textureName = "a\"b.bmp";
  TempFolder folder("names");
  std::string message;
  ASSERT_TRUE(ExportFbx(scene, folder / "names.fbx", &message)) << message;
  CCentigrade back;
  ASSERT_EQ(ImportFbxFile(back, folder / "names.fbx"), FBX_OK);
  EXPECT_NE(FindModel(back, kestrin::Cp932("箱'1' ")), nullptr);
  bool found = false;
  for (const CMaterial& m : back.m_materials)
    if (m.m_name == "say 'wood'") found = m.m_textureName == "a'b.bmp";
  EXPECT_TRUE(found);
}

TEST(FbxExport, AWriteThatFailsSaysSoAndLeavesNoFile) {
  TempFolder folder("fail");
  const CCentigrade scene = MakeScene();
  const std::string missing = folder / "missing/folder/out.fbx";
  std::string message;
  EXPECT_FALSE(ExportFbx(scene, missing, &message));
  EXPECT_EQ(message.rfind(kestrin::Cp932("FBXファイルを保存できませんでした。"), 0), 0u) << message;
  EXPECT_NE(message.find("out.fbx"), std::string::npos);
  EXPECT_FALSE(fs::exists(missing));

  // Writing over an old file replaces it whole and leaves nothing else in the folder.
  const std::string target = folder / "old.fbx";
  fbx_fixtures::WriteBytes(target, "old");
  ASSERT_TRUE(ExportFbx(scene, target, &message)) << message;
  EXPECT_NE(fbx_fixtures::ReadBytes(target), "old");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace

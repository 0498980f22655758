// FBX export: what a written file gives back when it is read again, what is left out, and
// writes that fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <functional>

#include "FbxFixtures.h"
#include "FbxTextTree.h"
#include "exchange/FbxExport.h"
#include "exchange/FbxImport.h"
#include "exchange/MqoReader.h"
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
  triangle.m_state = kModelHiddenLocked;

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

// Triangles a model's live faces make (a quad two).
size_t Triangles(const CModel& model) {
  size_t triangles = 0;
  for (const CFace& face : model.m_faces)
    if (!face.m_isRemoved && face.CornerCount() >= 3) triangles += face.CornerCount() - 2;
  return triangles;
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

  // The line-only model comes back empty; the removed model is not there.
  ASSERT_EQ(back.m_models.size(), 3u);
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

// Calls `each(path, scene)` for every MQO and FBX file of the test data that reads, with the
// scene it read (normals built).
void ForEachReadableTestFile(const std::function<void(const fs::path&, CCentigrade&)>& each) {
  const fs::path data = fixtures::TestDataFolder();
  for (const char* sub : {"mqo", "fbx"}) {
    for (const auto& entry : fs::directory_iterator(data / sub)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".mqo" && ext != ".fbx") continue;
      SCOPED_TRACE(entry.path().filename().string());
      CCentigrade scene;
      const bool read = ext == ".mqo" ? ImportMqoFile(scene, entry.path().string()).Succeeded()
                                      : ImportFbxFile(scene, entry.path().string()) == FBX_OK;
      if (!read) continue;
      scene.UpdateAllNormals();
      each(entry.path(), scene);
    }
  }
}

// The written text read by a reader that is not the program's: the objects, their values and
// their connections.
TEST(FbxExport, TheFileHoldsOneSharedMeshPerModelWithEveryMaterial) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("structure");
  CCentigrade scene = MakeScene();
  // A model with vertices and no faces keeps its points.
  CModel& points = scene.m_models.emplace_back();
  points.m_name = "Points";
  points.m_vertices = {CVector(1, 2, 3), CVector(4, 5, 6)};
  const std::string path = folder / "scene.fbx";
  std::string message;
  ASSERT_TRUE(ExportFbx(scene, path, &message)) << message;
  fbx_text::Element root;
  ASSERT_TRUE(fbx_text::Read(fbx_fixtures::ReadBytes(path), root));

  // The document info, the two documents and the animation stack.
  const fbx_text::Element* header = root.Find("FBXHeaderExtension");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->Find("FBXVersion")->At(0), "7400");
  const fbx_text::Element* info = header->Find("SceneInfo");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->At(0), "SceneInfo::DocInfo");
  const fbx_text::Element* meta = info->Find("MetaData");
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->Find("Title")->At(0), "Velmar Modeler");
  EXPECT_EQ(meta->Find("Revision")->At(0), "rev. 1.0");
  EXPECT_EQ(meta->Find("Keywords")->At(0), "Fbx SDK document");
  EXPECT_EQ(meta->Find("Comment")->At(0), "Japan");
  std::vector<std::string> documents;
  for (const fbx_text::Element* d : root.Find("Documents")->All("Document")) documents.push_back(d->At(1));
  EXPECT_EQ(documents, (std::vector<std::string>{"My Scene", "Material", "Light"}));

  const fbx_text::Element* objects = root.Find("Objects");
  ASSERT_TRUE(objects);
  std::map<std::string, const fbx_text::Element*> byId;
  for (const auto& o : objects->children) byId[o->At(0)] = o.get();
  std::multimap<std::string, std::pair<std::string, std::string>> parentsOf;  // child -> (parent, property)
  std::vector<std::pair<std::string, std::string>> links;                      // (child, parent) in order
  for (const fbx_text::Element* c : root.Find("Connections")->All("C")) {
    parentsOf.emplace(c->At(1), std::make_pair(c->At(2), c->At(3)));
    links.emplace_back(c->At(1), c->At(2));
  }

  // Every material, the removed one included, in list order, with the names current readers
  // look for and the older ones.
  std::vector<std::string> materialIds, materialNames;
  for (const fbx_text::Element* m : objects->All("Material")) {
    materialIds.push_back(m->At(0));
    materialNames.push_back(m->At(1));
  }
  EXPECT_EQ(materialNames, (std::vector<std::string>{"Material::白", "Material::Gone", "Material::Blue"}));
  const fbx_text::Element& white = *objects->All("Material")[0];
  EXPECT_EQ(white.Property("DiffuseColor"), (std::vector<double>{1.0, 0.5, 0.25}));
  EXPECT_EQ(white.Property("Diffuse"), (std::vector<double>{1.0, 0.5, 0.25}));
  EXPECT_NEAR(white.Property("EmissiveColor").at(0), 0.3, 1e-6);
  EXPECT_NEAR(white.Property("Emissive").at(1), 0.3, 1e-6);
  EXPECT_EQ(white.Property("AmbientColor"), (std::vector<double>{0.5, 0.25, 0.125}));
  EXPECT_NEAR(white.Property("SpecularColor").at(2), 0.6, 1e-6);
  EXPECT_EQ(white.Property("ShininessExponent"), std::vector<double>{40.0});
  EXPECT_EQ(white.Property("Shininess"), std::vector<double>{40.0});
  for (const char* factor : {"DiffuseFactor", "EmissiveFactor", "AmbientFactor", "SpecularFactor", "TransparencyFactor"})
    EXPECT_EQ(white.Property(factor), std::vector<double>{1.0}) << factor;
  // The texture of the textured material, on its diffuse colour.
  const auto textures = objects->All("Texture");
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures[0]->At(1), "Texture::白 Diffuse Texture");
  EXPECT_EQ(textures[0]->Find("FileName")->At(0), "木目.bmp");
  const auto textureParent = parentsOf.find(textures[0]->At(0));
  ASSERT_NE(textureParent, parentsOf.end());
  EXPECT_EQ(textureParent->second, std::make_pair(materialIds[0], std::string("DiffuseColor")));

  // One geometry and one node per live model, named after it.
  std::map<std::string, const fbx_text::Element*> meshNodes;
  for (const fbx_text::Element* m : objects->All("Model"))
    if (m->At(2) == "Mesh") meshNodes[m->At(1)] = m;
  EXPECT_EQ(meshNodes.size(), 4u);
  EXPECT_EQ(meshNodes.count("Model::消えた"), 0u);
  for (const fbx_text::Element* geometry : objects->All("Geometry")) {
    const std::string name = geometry->At(1).substr(std::string("Geometry::").size());
    SCOPED_TRACE(name);
    const CModel* model = FindModel(scene, kestrin::Cp932(name.c_str()));
    ASSERT_TRUE(model);
    // The geometry is on the node of the same name, and the node under the root.
    const auto node = parentsOf.find(geometry->At(0));
    ASSERT_NE(node, parentsOf.end());
    ASSERT_TRUE(byId.count(node->second.first));
    EXPECT_EQ(byId[node->second.first]->At(1), "Model::" + name);
    EXPECT_EQ(parentsOf.find(node->second.first)->second.first, "0");
    // Every material on the node, in list order.
    std::vector<std::string> onNode;
    for (const auto& [child, parent] : links)
      if (parent == node->second.first && std::find(materialIds.begin(), materialIds.end(), child) != materialIds.end())
        onNode.push_back(child);
    EXPECT_EQ(onNode, materialIds);

    // One control point per vertex; three polygon vertices per triangle.
    const std::vector<double> points = geometry->Find("Vertices")->Array();
    ASSERT_EQ(points.size(), 3 * model->m_vertices.size());
    for (size_t v = 0; v < model->m_vertices.size(); ++v) {
      EXPECT_EQ(points[3 * v], model->m_vertices[v].m_x);
      EXPECT_EQ(points[3 * v + 2], model->m_vertices[v].m_z);
    }
    const std::vector<double> polygon = geometry->Find("PolygonVertexIndex")->Array();
    const size_t triangles = Triangles(*model);
    ASSERT_EQ(polygon.size(), 3 * triangles);
    // The corners of the scene's triangles, the other way round.
    size_t k = 0;
    for (const CFace& face : model->m_faces) {
      if (face.m_isRemoved || face.CornerCount() < 3) continue;
      const int order[2][3] = {{2, 1, 0}, {0, 3, 2}};
      for (int t = 0; t < face.CornerCount() - 2; ++t)
        for (int i = 0; i < 3; ++i, ++k) {
          const int v = face.m_vertices[order[t][i]];
          EXPECT_EQ(polygon[k], i == 2 ? -v - 1 : v);
        }
    }
    const fbx_text::Element* normals = geometry->Find("LayerElementNormal");
    ASSERT_TRUE(normals);
    EXPECT_EQ(normals->Find("MappingInformationType")->At(0), "ByPolygonVertex");
    EXPECT_EQ(normals->Find("Normals")->Array().size(), 9 * triangles);
    const fbx_text::Element* uvs = geometry->Find("LayerElementUV");
    ASSERT_TRUE(uvs);
    EXPECT_EQ(uvs->Find("Name")->At(0), "DiffuseUV" + name);
    EXPECT_EQ(uvs->Find("UV")->Array().size(), 6 * triangles);
    const fbx_text::Element* materials = geometry->Find("LayerElementMaterial");
    ASSERT_TRUE(materials);
    EXPECT_EQ(materials->Find("MappingInformationType")->At(0), "ByPolygon");
    EXPECT_EQ(materials->Find("Materials")->Array().size(), triangles);
  }
  // The box: its first quad on material 0, its second on 2; normals towards the visible side
  // and UVs upside down, corner c of the first quad first.
  const fbx_text::Element* box = nullptr;
  for (const fbx_text::Element* g : objects->All("Geometry"))
    if (g->At(1) == "Geometry::箱") box = g;
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Find("LayerElementMaterial")->Find("Materials")->Array(), (std::vector<double>{0, 0, 2, 2}));
  const CFace& first = scene.m_models[0].m_faces[0];
  const std::vector<double> n = box->Find("LayerElementNormal")->Find("Normals")->Array();
  EXPECT_FLOAT_EQ(static_cast<float>(n[2]), -first.GetCornerNormal(2).m_z);
  const std::vector<double> uv = box->Find("LayerElementUV")->Find("UV")->Array();
  EXPECT_FLOAT_EQ(static_cast<float>(uv[0]), first.m_uvs[2].m_u);
  EXPECT_FLOAT_EQ(static_cast<float>(uv[1]), 1.0f - first.m_uvs[2].m_v);

  // The two lights, on nodes of their own in the "Light" document.
  std::map<std::string, const fbx_text::Element*> lights;
  for (const fbx_text::Element* a : objects->All("NodeAttribute")) lights[a->At(1)] = a;
  ASSERT_TRUE(lights.count("NodeAttribute::SpotLight") && lights.count("NodeAttribute::PointLight"));
  EXPECT_EQ(lights["NodeAttribute::SpotLight"]->Property("Intensity"), std::vector<double>{100.0});
  EXPECT_EQ(lights["NodeAttribute::SpotLight"]->Property("OuterAngle"), std::vector<double>{40.0});
  EXPECT_EQ(lights["NodeAttribute::PointLight"]->Property("Color"), (std::vector<double>{0.0, 1.0, 0.5}));
  const auto stacks = objects->All("AnimationStack");
  ASSERT_EQ(stacks.size(), 1u);
  EXPECT_EQ(stacks[0]->At(1), "AnimStack::PlanAnim");
}

// Readers that are not the program's take every export of the test data: the text reader of
// the tests and Assimp find the same meshes, triangles and materials.
TEST(FbxExport, OtherReadersTakeEveryExportOfTheTestData) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("assimp");
  int seen = 0;
  ForEachReadableTestFile([&](const fs::path&, CCentigrade& scene) {
      ++seen;
      const std::string out = folder / "out.fbx";
      std::string message;
      ASSERT_TRUE(ExportFbx(scene, out, &message)) << message;

      // Our own text reader: one geometry per live model, with its vertices as control points,
      // three polygon vertices per triangle and one material entry per polygon.
      fbx_text::Element root;
      ASSERT_TRUE(fbx_text::Read(fbx_fixtures::ReadBytes(out), root));
      const auto geometries = root.Find("Objects")->All("Geometry");
      size_t g = 0;
      for (const CModel& model : scene.m_models) {
        if (model.m_isRemoved) continue;
        ASSERT_LT(g, geometries.size());
        const fbx_text::Element& geometry = *geometries[g++];
        EXPECT_EQ(geometry.Find("Vertices")->DeclaredCount(), 3 * model.m_vertices.size());
        EXPECT_EQ(geometry.Find("PolygonVertexIndex")->DeclaredCount(), 3 * Triangles(model));
        EXPECT_EQ(geometry.Find("LayerElementMaterial")->Find("Materials")->DeclaredCount(), Triangles(model));
      }
      EXPECT_EQ(g, geometries.size());
      EXPECT_EQ(root.Find("Objects")->All("Material").size(), scene.m_materials.size());

      Assimp::Importer importer;
      const aiScene* back = importer.ReadFile(out, 0);
      ASSERT_TRUE(back) << importer.GetErrorString();
      size_t triangles = 0;
      for (const CModel& model : scene.m_models)
        if (!model.m_isRemoved) triangles += Triangles(model);
      size_t read_triangles = 0;
      for (unsigned m = 0; m < back->mNumMeshes; ++m) read_triangles += back->mMeshes[m]->mNumFaces;
      EXPECT_EQ(read_triangles, triangles);
      // Assimp reads the materials that meshes use; each is one of ours, by name.
      for (unsigned m = 0; m < back->mNumMaterials; ++m) {
        aiString name;
        back->mMaterials[m]->Get(AI_MATKEY_NAME, name);
        bool ours = false;
        for (const CMaterial& material : scene.m_materials)
          ours = ours || kestrin::Cp932ToUtf8(material.m_name) == name.C_Str();
        EXPECT_TRUE(ours) << name.C_Str();
      }
  });
  EXPECT_GT(seen, 10);
}

// MQO -> FBX -> import: the triangles, UVs and materials, unused materials and empty models
// included.
TEST(FbxExport, EveryTestFileComesBackWhole) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("whole");
  ForEachReadableTestFile([&](const fs::path&, CCentigrade& scene) {
      // An unused material and an empty model come back too.
      scene.m_materials.emplace_back().m_name = "Unused";
      scene.m_models.emplace_back().m_name = "Empty";
      const std::string out = folder / "out.fbx";
      std::string message;
      ASSERT_TRUE(ExportFbx(scene, out, &message)) << message;

      CCentigrade back;
      back.m_models.clear();
      back.m_materials.clear();
      ASSERT_EQ(ImportFbxFile(back, out), FBX_OK);
      ASSERT_EQ(back.m_materials.size(), scene.m_materials.size());
      for (size_t m = 0; m < scene.m_materials.size(); ++m)
        EXPECT_EQ(back.m_materials[m].m_name, scene.m_materials[m].m_name);
      std::vector<const CModel*> live;
      for (const CModel& model : scene.m_models)
        if (!model.m_isRemoved) live.push_back(&model);
      ASSERT_EQ(back.m_models.size(), live.size());
      for (size_t i = 0; i < live.size(); ++i) {
        const CModel& a = *live[i];
        const CModel& b = back.m_models[i];
        EXPECT_EQ(b.m_name, a.m_name);
        ASSERT_EQ(Triangles(b), Triangles(a)) << a.m_name;
        // Triangle by triangle: the same corners, UVs and material.
        size_t t = 0;
        for (const CFace& face : a.m_faces) {
          if (face.m_isRemoved || face.CornerCount() < 3) continue;
          // A quad (a, b, c, d) is written (c, b, a), (a, d, c) and read back the other way round.
          const int order[2][3] = {{0, 1, 2}, {2, 3, 0}};
          for (int k = 0; k < face.CornerCount() - 2; ++k, ++t) {
            const CFace& other = b.m_faces[t];
            EXPECT_EQ(other.m_material, face.m_material >= 0 &&
                                                face.m_material < static_cast<int>(scene.m_materials.size())
                                            ? face.m_material
                                            : 0);
            for (int c = 0; c < 3; ++c) {
              const int corner = order[k][c];
              const CVector p = a.m_vertices[face.m_vertices[corner]];
              const CVector q = b.m_vertices[other.m_vertices[c]];
              EXPECT_EQ(p.m_x, q.m_x);
              EXPECT_EQ(p.m_y, q.m_y);
              EXPECT_EQ(p.m_z, q.m_z);
              if (!face.m_uvs.empty()) {
                EXPECT_NEAR(other.m_uvs[c].m_u, face.m_uvs[corner].m_u, 1e-6);
                EXPECT_NEAR(other.m_uvs[c].m_v, face.m_uvs[corner].m_v, 1e-6);
              }
            }
          }
        }
      }
  });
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

namespace {

// The same float, NaN as any NaN of the same sign (its payload is not kept).
bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// As Assimp reads a number: its own decimal reading may miss the nearest float by a step at the
// ends of the range (FLT_MAX, written "3.4028235e+38", comes back a step below), and it reads
// "-nan" as a NaN without the sign.
bool AsAssimpReads(float read, float written) {
  if (std::isnan(written)) return std::isnan(read);
  return read == written || std::nextafter(written, read) == read;
}

}  // namespace

// Numbers the exporter writes, each holding every kind of float, read back by our reader (bit for
// bit, NaN with its sign) and by Assimp as what they were: the shortest text of a finite float is
// that float, and infinity and NaN are written "inf" and "nan". Our reader read a material's
// colour or shininess written "inf" or "nan" as 0.
TEST(FbxExport, EveryNumberReadsBackAsWhatItWasWrittenFor) {
  using Limits = std::numeric_limits<float>;
  const float values[] = {0.0f,         -0.0f,           0.1f,          -1234.5625f,    Limits::denorm_min(),
                          -Limits::min(), Limits::max(), Limits::lowest(), Limits::infinity(), -Limits::infinity(),
                          Limits::quiet_NaN(), -Limits::quiet_NaN()};
  TempFolder folder("numbers");
  for (const float value : values) {
    SCOPED_TRACE(testing::Message() << value);
    CCentigrade scene;
    scene.m_models.clear();
    scene.m_materials.clear();
    CMaterial& material = scene.m_materials.emplace_back();
    material.m_name = "m";
    material.m_red = material.m_green = material.m_blue = value;
    material.m_power = value;
    CModel& model = scene.m_models.emplace_back();
    model.m_name = "o";
    model.m_vertices = {CVector(value, value, value), CVector(1, 0, 0), CVector(0, 1, 0)};
    CFace face(0);
    for (int v : {0, 1, 2}) {
      face.AddVertex(v);
      face.m_uvs.push_back(CUV(value, 0.5f));
    }
    model.m_faces.push_back(face);
    const std::string path = folder / "numbers.fbx";
    std::string message;
    ASSERT_TRUE(ExportFbx(scene, path, &message)) << message;

    const fbx_fixtures::Records read = fbx_fixtures::ReadRecords(fbx_fixtures::ReadBytes(path));
    ASSERT_EQ(read.code, FBX_OK) << read.error;
    ASSERT_EQ(read.materials.size(), 1u);
    for (float channel : read.materials[0].m_diffuse) EXPECT_TRUE(SameFloat(channel, value)) << "diffuse " << channel;
    EXPECT_TRUE(SameFloat(read.materials[0].m_shininess, value)) << "shininess " << read.materials[0].m_shininess;
    ASSERT_EQ(read.meshes.size(), 1u);
    bool corner = false;
    for (const CFbxLoader::VertexKey& key : read.meshes[0].m_keys) {
      const CVector& p = key.m_position;
      corner = corner || (SameFloat(p.m_x, value) && SameFloat(p.m_y, value) && SameFloat(p.m_z, value));
      EXPECT_TRUE(SameFloat(key.m_uv.m_u, value)) << "u " << key.m_uv.m_u;
    }
    EXPECT_TRUE(corner) << "no corner at the value";

    Assimp::Importer importer;
    const aiScene* back = importer.ReadFile(path, 0);
    ASSERT_TRUE(back) << importer.GetErrorString();
    ASSERT_EQ(back->mNumMeshes, 1u);
    bool assimpCorner = false;
    const aiMesh* mesh = back->mMeshes[0];
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
      const aiVector3D& p = mesh->mVertices[i];
      assimpCorner = assimpCorner || (AsAssimpReads(p.x, value) && AsAssimpReads(p.y, value) && AsAssimpReads(p.z, value));
    }
    EXPECT_TRUE(assimpCorner) << "Assimp: no corner at the value";
    aiColor3D diffuse;
    ASSERT_EQ(back->mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
    EXPECT_TRUE(AsAssimpReads(diffuse.r, value) && AsAssimpReads(diffuse.g, value) && AsAssimpReads(diffuse.b, value))
        << "Assimp diffuse " << diffuse.r;
  }
}

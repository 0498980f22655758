// FBX import: triangles with the other winding, corners merged by position and UV bit for bit,
// UVs turned upside down, materials with their factors and texture file names, and failures
// that add nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <functional>

#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "exchange/FbxExport.h"
#include "platform/Files.h"
#include "support/ChangingFile.h"
#include "support/ChildProcess.h"
#include "support/FakeStepList.h"

namespace {

using fbx_fixtures::TempFolder;
namespace fs = std::filesystem;

const CMaterial* FindMaterial(const CCentigrade& scene, const CString& name, int* index = nullptr) {
  for (size_t i = 0; i < scene.m_materials.size(); ++i)
    if (scene.m_materials[i].m_name == name) {
      if (index) *index = static_cast<int>(i);
      return &scene.m_materials[i];
    }
  return nullptr;
}

// Z of the face's turning: negative when its corners run clockwise seen from +Z.
float TurnZ(const CModel& model, const CFace& face) {
  const CVector a = model.m_vertices[face.m_vertices[0]], b = model.m_vertices[face.m_vertices[1]],
                c = model.m_vertices[face.m_vertices[2]];
  const CVector u = b - a, v = c - a;
  return u.m_x * v.m_y - u.m_y * v.m_x;
}

// A model of side x side quads, a file of some megabytes once written.
CModel Grid(int side) {
  CModel model;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) model.m_vertices.emplace_back(float(x), float(y), float((x * y) % 3));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x;
      CFace face;
      face.SetVertices({a, a + 1, a + side + 2, a + side + 1});
      for (int corner = 0; corner < 4; ++corner) face.m_uvs.emplace_back(float(x) / side, float(y) / side);
      model.m_faces.push_back(std::move(face));
    }
  return model;
}

TEST(FbxImport, TrianglesMaterialsAndUVsOfAWrittenFile) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("fixture");
  const std::string path = folder / "quad.fbx";
  fbx_fixtures::WriteBytes(path, fbx_fixtures::kQuadAndTriangle);

  CCentigrade scene;  // one model and one material; two more materials before the import
  scene.m_materials.resize(3);
  scene.m_materials[1].m_name = "M2";
  scene.m_materials[2].m_name = "M3";
  ASSERT_EQ(ImportFbxFile(scene, path), FBX_OK);

  ASSERT_EQ(scene.m_materials.size(), 5u);
  int woodIndex = -1, plainIndex = -1;
  const CMaterial* wood = FindMaterial(scene, "Wood", &woodIndex);
  const CMaterial* plain = FindMaterial(scene, "Plain", &plainIndex);
  ASSERT_TRUE(wood && plain);
  EXPECT_GE(woodIndex, 3);
  EXPECT_GE(plainIndex, 3);
  // DiffuseColor (1, 0.8, 0.6) x DiffuseFactor 0.5; opaque whatever the transparency.
  EXPECT_FLOAT_EQ(wood->m_red, 0.5f);
  EXPECT_FLOAT_EQ(wood->m_green, 0.4f);
  EXPECT_FLOAT_EQ(wood->m_blue, 0.3f);
  EXPECT_FLOAT_EQ(wood->m_opacity, 1.0f);
  EXPECT_FLOAT_EQ(wood->m_diffuse, 1.0f);
  EXPECT_FLOAT_EQ(wood->m_specular, 0.25f);
  EXPECT_FLOAT_EQ(wood->m_power, 12.0f);
  // The texture is named without its folders; it is not found, so the message is shown and
  // the name kept.
  EXPECT_EQ(wood->m_textureName, "wood.jpg");
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FLOAT_EQ(plain->m_blue, 1.0f);
  EXPECT_FLOAT_EQ(plain->m_specular, 0.0f);
  EXPECT_FLOAT_EQ(plain->m_power, 1.0f);  // no ShininessExponent
  EXPECT_TRUE(plain->m_textureName.empty());
  // The GL colours of the new materials are derived.
  EXPECT_FLOAT_EQ(wood->m_glDiffuse[0], 0.5f);

  ASSERT_EQ(scene.m_models.size(), 2u);
  const CModel& board = scene.m_models[1];
  EXPECT_EQ(board.m_name, kestrin::Cp932("板"));
  EXPECT_FLOAT_EQ(board.m_smoothingAngle, 89.5f);
  EXPECT_EQ(scene.m_currentModel, 1);
  // Four corners of the quad, and the triangle's corner at -0 stays apart from the one at 0.
  EXPECT_EQ(board.m_vertices.size(), 5u);
  ASSERT_EQ(board.m_faces.size(), 3u);
  int onPlain = 0;
  for (const CFace& face : board.m_faces) {
    ASSERT_EQ(face.CornerCount(), 3);
    ASSERT_EQ(face.m_uvs.size(), 3u);
    EXPECT_LT(TurnZ(board, face), 0) << "the winding is reversed";
    if (face.m_material == plainIndex) {
      ++onPlain;
      continue;
    }
    ASSERT_EQ(face.m_material, woodIndex);
    // The file's triangle (4, 1, 2) comes as (2, 1, 4), UVs (u, 1 - v).
    const CVector first = board.m_vertices[face.m_vertices[0]], last = board.m_vertices[face.m_vertices[2]];
    EXPECT_EQ(first.m_x, 1.0f);
    EXPECT_EQ(first.m_y, 1.0f);
    EXPECT_EQ(last.m_x, 0.0f);
    EXPECT_TRUE(std::signbit(last.m_x));
    EXPECT_FLOAT_EQ(face.m_uvs[0].m_u, 0.5f);
    EXPECT_FLOAT_EQ(face.m_uvs[0].m_v, 0.4f);
    EXPECT_FLOAT_EQ(face.m_uvs[2].m_u, 0.25f);
    EXPECT_FLOAT_EQ(face.m_uvs[2].m_v, 0.9f);
  }
  EXPECT_EQ(onPlain, 2);
}

// What each file of the test data holds, read from the files themselves: the mesh geometry
// nodes (control points, polygons split into triangles, distinct pairs of control point and UV)
// and the material objects with the file names of their diffuse textures.
struct Expected {
  const char* file;
  int result;
  struct Model {
    const char* name;
    size_t vertices, triangles;
  };
  std::vector<Model> models;
  struct Material {
    const char* name;
    const char* texture;
    float red;  // below zero: not checked
  };
  std::vector<Material> materials;
};

const std::vector<Expected>& Table() {
  static const std::vector<Expected> table = {
      // Binary 7.x with zlib arrays; 8 corners without UVs, no material object.
      {"assimp_boxWithCompressedCTypeArray.fbx", FBX_OK, {{"Box", 8, 12}}, {}},
      // Binary 7.x Maya cube: 8 control points, 14 UVs, 6 quads.
      {"assimp_phong_cube.fbx", FBX_OK, {{"pCube1", 14, 12}}, {{"phong1", "", -1}}},
      // FBX 6.1 ASCII: 8 control points, 6 quads, no UVs; DiffuseColor 0.8 x DiffuseFactor 0.8.
      {"ufbx_blender_279_default_6100_ascii.fbx", FBX_OK, {{"Cube", 8, 12}}, {{"Material", "", 0.64f}}},
      // A circle of edges without polygons: an empty model.
      {"ufbx_blender_292_circle_7300_ascii.fbx", FBX_OK, {{"Circle", 0, 0}}, {}},
      // DiffuseColor 0.5 x DiffuseFactor 0.8.
      {"ufbx_maya_cube_7100_ascii.fbx", FBX_OK, {{"pCube1", 14, 12}}, {{"lambert1", "", 0.4f}}},
      {"ufbx_maya_textured_cube_7500_ascii.fbx",
       FBX_OK,
       {{"pCube1", 14, 12}},
       {{"phong1", "checkerboard_diffuse.png", 0.8f}}},
      {"ufbx_maya_textured_cube_7500_binary.fbx",
       FBX_OK,
       {{"pCube1", 14, 12}},
       {{"phong1", "checkerboard_diffuse.png", 0.8f}}},
  };
  return table;
}

TEST(FbxImport, EveryTestFileComesInWithWhatItHolds) {
  kestrin::RecordingHost host;  // textures not found beside the test's folder show their message
  kestrin::ScopedHost scoped(&host);
  SKIP_WITHOUT_TEST_DATA();
  const fs::path folder = fs::path(fixtures::TestDataFolder()) / "fbx";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no FBX files under " << fixtures::TestDataFolder();
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".fbx") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++seen;
    CCentigrade scene;
    const int result = ImportFbxFile(scene, entry.path().string());
    const auto expected = std::find_if(Table().begin(), Table().end(),
                                       [&](const Expected& e) { return name == e.file; });
    if (expected == Table().end()) {
      // A file not in the table: read, or refused with nothing added.
      if (result != FBX_OK) {
        EXPECT_EQ(scene.m_models.size(), 1u);
        EXPECT_EQ(scene.m_materials.size(), 1u);
      }
      continue;
    }
    EXPECT_EQ(result, expected->result);
    ASSERT_EQ(scene.m_models.size(), 1 + expected->models.size());
    for (size_t i = 0; i < expected->models.size(); ++i) {
      const CModel& model = scene.m_models[1 + i];
      EXPECT_EQ(model.m_name, expected->models[i].name);
      EXPECT_EQ(model.m_vertices.size(), expected->models[i].vertices);
      EXPECT_EQ(model.m_faces.size(), expected->models[i].triangles);
      EXPECT_EQ(model.CountTriangles(), static_cast<int>(expected->models[i].triangles));
      for (const CFace& face : model.m_faces) {
        // Without materials of the file the faces take the scene's first.
        EXPECT_GE(face.m_material, expected->materials.empty() ? 0 : 1);
        EXPECT_LT(face.m_material, static_cast<int>(scene.m_materials.size()));
      }
    }
    ASSERT_EQ(scene.m_materials.size(), 1 + expected->materials.size());
    for (size_t i = 0; i < expected->materials.size(); ++i) {
      const CMaterial& material = scene.m_materials[1 + i];
      EXPECT_EQ(material.m_name, expected->materials[i].name);
      EXPECT_EQ(material.m_textureName, expected->materials[i].texture);
      if (expected->materials[i].red >= 0) {
        EXPECT_NEAR(material.m_red, expected->materials[i].red, 1e-6);
      }
    }
  }
  EXPECT_GT(seen, 0);
}

// A file the reader cannot take: the result says why, and nothing at all is added.
void ExpectFailureAddingNothing(const std::string& path, int expected) {
  SCOPED_TRACE(path);
  CCentigrade scene;
  scene.m_models[0].m_name = "Kept";
  CFbxLoader loader;
  EXPECT_EQ(loader.Load(path), expected);
  EXPECT_FALSE(loader.m_error.empty());
  EXPECT_TRUE(loader.m_meshes.empty() && loader.m_materials.empty());
  EXPECT_EQ(ImportFbxFile(scene, path), expected);
  ASSERT_EQ(scene.m_models.size(), 1u);
  EXPECT_EQ(scene.m_models[0].m_name, "Kept");
  EXPECT_EQ(scene.m_materials.size(), 1u);
}

TEST(FbxImport, AFileThatFailsAddsNothing) {
  TempFolder folder("broken");
  struct Case {
    std::string path;
    int result;
  };
  std::vector<Case> cases = {
      {folder / "missing.fbx", FBX_ERR_OPEN},
      {folder.path().string(), FBX_ERR_OPEN},  // a folder
  };
  fbx_fixtures::WriteBytes(folder / "text.fbx", "this is not an FBX file\n");
  cases.push_back({folder / "text.fbx", FBX_ERR_NOT_FBX});
  fbx_fixtures::WriteBytes(folder / "empty.fbx", "");
  cases.push_back({folder / "empty.fbx", FBX_ERR_NOT_FBX});
  std::string noise(4096, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  fbx_fixtures::WriteBytes(folder / "noise.fbx", noise);
  cases.push_back({folder / "noise.fbx", FBX_ERR_NOT_FBX});
  // A version from the future.
  std::string future = fbx_fixtures::kQuadAndTriangle;
  future.replace(future.find("FBXVersion: 7400"), 16, "FBXVersion: 9100");
  fbx_fixtures::WriteBytes(folder / "future.fbx", future);
  cases.push_back({folder / "future.fbx", FBX_ERR_VERSION});
  // A version 6 text cut inside an element, and a version 7 one.
  const std::string legacy = fbx_fixtures::kLegacyBoard;
  fbx_fixtures::WriteBytes(folder / "cut_legacy.fbx", legacy.substr(0, legacy.find("Texture:")));
  cases.push_back({folder / "cut_legacy.fbx", FBX_ERR_READ});
  const std::string ascii = fbx_fixtures::kQuadAndTriangle;
  fbx_fixtures::WriteBytes(folder / "cut_ascii.fbx", ascii.substr(0, ascii.find("UVIndex")));
  cases.push_back({folder / "cut_ascii.fbx", FBX_ERR_READ});

  for (const Case& c : cases) ExpectFailureAddingNothing(c.path, c.result);
}

// The same for copies of real files, binary and ASCII: a binary one from the future, and each
// cut short.
TEST(FbxImport, ADamagedCopyOfARealFileAddsNothing) {
  SKIP_WITHOUT_TEST_DATA();
  TempFolder folder("broken-real");
  std::string futureBinary = fbx_fixtures::ReadBytes(fixtures::TestDataFile("fbx/ufbx_maya_textured_cube_7500_binary.fbx"));
  ASSERT_GT(futureBinary.size(), 27u);
  const uint32_t version = 9100;
  std::memcpy(futureBinary.data() + 23, &version, 4);
  fbx_fixtures::WriteBytes(folder / "future_binary.fbx", futureBinary);
  ExpectFailureAddingNothing(folder / "future_binary.fbx", FBX_ERR_VERSION);

  for (const char* name : {"ufbx_maya_textured_cube_7500_binary.fbx", "assimp_phong_cube.fbx"}) {
    const std::string bytes = fbx_fixtures::ReadBytes(fixtures::TestDataFile(std::string("fbx/") + name));
    ASSERT_GT(bytes.size(), 400u) << name;
    for (size_t keep : {bytes.size() / 2, bytes.size() - 200, size_t{30}}) {
      const std::string cut = folder / ("cut" + std::to_string(keep) + name);
      fbx_fixtures::WriteBytes(cut, bytes.substr(0, keep));
      ExpectFailureAddingNothing(cut, FBX_ERR_READ);
    }
  }
}

// An embedded image is never decoded: damaged image data does not stop the mesh.
// The reading process's input cut short or copied over while it is read: the reader fails, or
// (when the change came after the read) gives the records of the whole file; it never ends on
// the change, and never gives records of part of a file. The reader runs here in this process,
// so that the change can start the moment it has the file.
TEST(FbxImport, AFileChangedWhileItIsReadFailsOrReadsWhole) {
  TempFolder folder("changing");
  const std::string path = folder / "grid.fbx";
  CCentigrade grid;
  grid.m_models[0] = Grid(100);
  ASSERT_TRUE(ExportFbx(grid, path));
  std::vector<uint8_t> original;
  ASSERT_TRUE(kestrin::ReadWholeFile(path, original));
  // Comment lines after the content make the read itself last long enough to be hit.
  const std::string comment = "; a comment line that pads the file out\n";
  while (original.size() < (size_t{48} << 20)) original.insert(original.end(), comment.begin(), comment.end());
  ASSERT_TRUE(fixtures::WriteFileBytes(path, original));
  // What the reader gives for the file untouched.
  auto records = [&] {
    std::FILE* out = std::tmpfile();
    if (!out) return std::string();
    WriteFbxRecordsTo(path, ::fileno(out));
    std::string bytes;
    std::rewind(out);
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) bytes.append(buffer, n);
    std::fclose(out);
    return bytes;
  };
  const std::string whole = records();
  ASSERT_GT(whole.size(), 8u);
  const std::vector<uint8_t> comments(original.size(), ';');
  const struct {
    const char* name;
    std::function<bool()> change;
  } changes[] = {
      {"cut short", [&] { return ::truncate(path.c_str(), static_cast<off_t>(original.size() / 2)) == 0; }},
      {"copied over", [&] { return fixtures::WriteFileBytes(path, comments); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    const std::string failure = fixtures::RunInChild(
        [&]() -> std::string {
          int hits = 0;
          for (int attempt = 0; attempt < 40 && hits == 0; ++attempt) {
            if (!fixtures::WriteFileBytes(path, original)) return "cannot write the file";
            std::string bytes;
            const bool changed = fixtures::ChangeWhileRead(path, change.change, [&] { bytes = records(); });
            int32_t code = 0;
            if (bytes.size() < 8) return "no result";
            std::memcpy(&code, bytes.data() + 4, 4);
            if (code == FBX_OK) {
              if (bytes != whole) return "records of something else than the file";
              continue;
            }
            if (!changed) return "a failure with nothing changed: " + std::to_string(code);
            if (code != FBX_ERR_READ) return "not said as damaged: " + std::to_string(code);
            ++hits;
          }
          return hits > 0 ? "" : "no change came while a read ran";
        },
        120);
    EXPECT_EQ(failure, "");
  }
}

TEST(FbxImport, ADamagedEmbeddedImageDoesNotStopTheMesh) {
  TempFolder folder("image");
  fbx_fixtures::WriteBytes(folder / "damaged_image.fbx", fbx_fixtures::QuadWithDamagedEmbeddedImage());
  CCentigrade scene;
  ASSERT_EQ(ImportFbxFile(scene, folder / "damaged_image.fbx"), FBX_OK);
  ASSERT_EQ(scene.m_models.size(), 2u);
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 3u);
}

TEST(FbxImport, NamesComeInTheScenesCodePage) {
  const struct {
    std::string utf8, cp932;
  } cases[] = {
      {"pCube1", "pCube1"},
      {"板", kestrin::Cp932("板")},
      {"木目テクスチャ", kestrin::Cp932("木目テクスチャ")},
      // A character the code page cannot hold does not lose the rest.
      {"a\xE2\x82\xAC" "b", "a?b"},
      // Not UTF-8 at all: the raw bytes, as a file from a CP932 program names it.
      {"\x94\xC2", "\x94\xC2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FbxNameToCp932(c.utf8), c.cp932) << c.utf8;
}

TEST(FbxOpen, TheImportIsRecordedAsItsStepAndAFailureIsSaid) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  TempFolder folder("open");
  const std::string path = folder / "板.fbx";
  fbx_fixtures::WriteBytes(path, fbx_fixtures::kQuadAndTriangle);
  fixtures::LoggedScene logged(true);
  CCentigrade& scene = logged.scene;
  StepLog& log = logged.log;

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int models = 0, materials = 0;
    scene.GetModelAndMaterialCounts(models, materials);
    EXPECT_EQ(fbx_fixtures::OpenRead(scene, log, path, true), FBX_OK);
    ASSERT_EQ(scene.m_models.size(), static_cast<size_t>(models + 1));
    EXPECT_EQ(scene.m_materials.size(), static_cast<size_t>(materials + 2));
    ASSERT_EQ(scene.m_steps.size(), static_cast<size_t>(2 + round));
    const COperation& step = scene.m_steps.back();
    EXPECT_EQ(step.m_type, kStepImport);
    EXPECT_EQ(step.m_param1, models);
    EXPECT_EQ(step.m_param2, materials);
    EXPECT_EQ(step.m_text, kestrin::Cp932("板.fbx"));
    const CModel& board = scene.m_models.back();
    ASSERT_EQ(board.m_vertexInfo.size(), board.m_vertices.size());
  }
  // The second import came in under new names.
  EXPECT_NE(scene.m_models[1].m_name, scene.m_models[2].m_name);
  EXPECT_NE(scene.m_materials[1].m_name, scene.m_materials[3].m_name);
  EXPECT_TRUE(host.modified);

  // Files that cannot be read: nothing added, no step, and a message naming the file and why.
  const size_t models = scene.m_models.size(), materials = scene.m_materials.size();
  const size_t steps = scene.m_steps.size();
  const std::string cut = folder / "cut.fbx";
  fbx_fixtures::WriteBytes(cut, std::string(fbx_fixtures::kQuadAndTriangle).substr(0, 300));
  fbx_fixtures::WriteBytes(folder / "empty.fbx", "");
  const struct {
    std::string path;
    int result;
    const char* reason;
  } failures[] = {{folder / "none.fbx", FBX_ERR_OPEN, "ファイルを開けませんでした。"},
                  {cut, FBX_ERR_READ, "ファイルが壊れているか、途中で切れています。"},
                  {folder / "empty.fbx", FBX_ERR_NOT_FBX, "FBXファイルではありません。"}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.path);
    host.messages.clear();
    EXPECT_EQ(fbx_fixtures::OpenRead(scene, log, f.path, true), f.result);
    EXPECT_EQ(scene.m_models.size(), models);
    EXPECT_EQ(scene.m_materials.size(), materials);
    EXPECT_EQ(scene.m_steps.size(), steps);
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& message = host.messages[0];
    EXPECT_EQ(message.rfind(kestrin::Cp932("FBXファイルを読み込めませんでした。"), 0), 0u) << message;
    EXPECT_NE(message.find(fs::path(f.path).filename().string()), std::string::npos) << message;
    EXPECT_NE(message.find(kestrin::Cp932(f.reason)), std::string::npos) << message;
  }
  // A document that is not yet initialised records nothing.
  fbx_fixtures::OpenRead(scene, log, path, false);
  EXPECT_EQ(scene.m_steps.size(), steps);
}

}  // namespace

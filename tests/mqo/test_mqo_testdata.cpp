// Real MQO files made by other programs: each loads whole, with the objects, vertices and
// faces it holds (counted by reading the files, not by this reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MqoFixtures.h"
#include "platform/Host.h"
#include "support/TestData.h"

using mqo_fixtures::EmptyScene;

namespace {

struct ExpectedModel {
  const char* name;  // raw CP932 bytes, as the file holds them
  int vertices;
  int lines, triangles, quads;
};

struct ExpectedFile {
  const char* file;
  int materials;  // material lines of the file
  std::vector<ExpectedModel> models;
};

// bmqo_single_object_with_bvertex keeps its vertices in a binary BVertex chunk, which is
// skipped: its object arrives without vertices, and its faces, whose corners name no vertex,
// are dropped.
const std::vector<ExpectedFile> kFiles = {
    {"bmqo_multiple_objects.mqo", 0, {{"obj1", 8, 0, 0, 6}, {"obj2", 42, 0, 40, 20}}},
    {"bmqo_simple.mqo", 0, {}},
    {"bmqo_single_material_with_materialex2.mqo", 1, {{"obj1", 8, 0, 0, 6}}},
    {"bmqo_single_object_with_bvertex.mqo", 0, {{"obj1", 0, 0, 0, 0}}},
    {"bmqo_single_object_with_edge.mqo", 0, {{"obj1", 11, 2, 0, 6}}},
    {"bmqo_texture.mqo", 1, {{"obj1", 8, 0, 0, 6}}},
    {"bmqo_vertexattr.mqo", 0, {{"obj1", 8, 0, 0, 6}}},
    {"lsb_cube.mqo",
     1,
     {{"obj1", 0, 0, 0, 0},
      {"obj2", 441, 0, 0, 400},
      {"obj3", 441, 0, 0, 400},
      {"obj4", 441, 0, 0, 400},
      {"obj5", 441, 0, 0, 400},
      {"obj6", 441, 0, 0, 400},
      {"obj7", 441, 0, 0, 400}}},
    {"lsb_medaka.mqo", 1, {{"obj1", 51, 0, 0, 29}, {"obj2", 102, 0, 0, 100}, {"obj3", 102, 0, 0, 100}}},
    {"mqop_includexml.mqo", 0, {{"obj1", 8, 0, 0, 6}}},
    {"mqop_trialnoise.mqo", 0, {{"obj1", 8, 0, 0, 6}}},
    {"psc_torus.mqo", 0, {{"obj1", 900, 0, 1800, 0}}},
    {"wgl_isu.mqo",
     2,
     {{"\x83\x43\x83\x58", 82, 0, 16, 48},
      {"\x90\xda\x91\xb1", 68, 0, 16, 37},
      {"\x83\x4e\x83\x62\x83\x56\x83\x87\x83\x93", 24, 0, 16, 9}}},
};

TEST(MqoTestData, EveryFileLoadsWithTheCountsItHolds) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;  // texture files that are not there show their message here
  kestrin::ScopedHost scoped(&host);
  for (const ExpectedFile& expected : kFiles) {
    SCOPED_TRACE(expected.file);
    CCentigrade scene = EmptyScene();
    const MqoImportResult result = ImportMqoFile(scene, fixtures::TestDataFile(std::string("mqo/") + expected.file));
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.code, MQO_OK);
    // A file without materials gets the one default material.
    EXPECT_EQ(scene.m_materials.size(), static_cast<size_t>(std::max(expected.materials, 1)));
    ASSERT_EQ(scene.m_models.size(), expected.models.size());
    for (size_t i = 0; i < expected.models.size(); ++i) {
      const ExpectedModel& e = expected.models[i];
      const CModel& m = scene.m_models[i];
      EXPECT_EQ(m.m_name, e.name);
      EXPECT_EQ(m.m_vertices.size(), static_cast<size_t>(e.vertices)) << e.name;
      std::map<int, int> corners;
      for (const CFace& f : m.m_faces) {
        ++corners[f.CornerCount()];
        EXPECT_EQ(f.m_uvs.size(), f.m_vertices.size());
        EXPECT_EQ(f.m_edgeSelected.size(), f.m_vertices.size());
        for (int v : f.m_vertices) EXPECT_LT(v, e.vertices);
        EXPECT_GE(f.m_material, 0);
        EXPECT_LT(f.m_material, static_cast<int>(scene.m_materials.size()));
      }
      EXPECT_EQ(corners[2], e.lines) << e.name;
      EXPECT_EQ(corners[3], e.triangles) << e.name;
      EXPECT_EQ(corners[4], e.quads) << e.name;
      EXPECT_EQ(m.m_state, kModelEditable);
    }
    if (!expected.models.empty()) {
      EXPECT_EQ(scene.m_currentModel, static_cast<int>(expected.models.size()) - 1);
    }
  }
}

TEST(MqoTestData, EveryFileInTheFolderLoads) {
  SKIP_WITHOUT_TEST_DATA();
  // Whatever files the folder holds: each reads whole without a failure code.
  const std::filesystem::path folder = std::filesystem::path(fixtures::TestDataFolder()) / "mqo";
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".mqo") continue;
    SCOPED_TRACE(entry.path().string());
    CCentigrade scene;
    EXPECT_TRUE(ImportMqoFile(scene, entry.path().string()).Succeeded());
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(MqoTestData, MaterialsArriveWithTheirValuesAndNames) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  CCentigrade scene = EmptyScene();
  ASSERT_EQ(ImportMqoFile(scene, fixtures::TestDataFile("mqo/wgl_isu.mqo")).code, MQO_OK);
  ASSERT_EQ(scene.m_materials.size(), 2u);
  // Shift-JIS names stay the file's CP932 bytes.
  EXPECT_EQ(scene.m_materials[0].m_name, "\x96\xd8");
  EXPECT_EQ(scene.m_materials[1].m_name, "\x83\x4e\x83\x62\x83\x56\x83\x87\x83\x93");
  EXPECT_FLOAT_EQ(scene.m_materials[0].m_red, 0.698f);
  EXPECT_FLOAT_EQ(scene.m_materials[0].m_green, 0.502f);
  EXPECT_FLOAT_EQ(scene.m_materials[0].m_blue, 0.086f);
  EXPECT_FLOAT_EQ(scene.m_materials[0].m_ambient, 0.6f);
  EXPECT_EQ(scene.m_models[1].m_mirrorAxis, 1);

  CCentigrade textured = EmptyScene();
  ASSERT_EQ(ImportMqoFile(textured, fixtures::TestDataFile("mqo/bmqo_texture.mqo")).code, MQO_OK);
  EXPECT_EQ(textured.m_materials[0].m_textureName, "texture.png");
  EXPECT_EQ(textured.m_materials[0].m_shader, 3);
  EXPECT_FLOAT_EQ(textured.m_materials[0].m_opacity, 0.762f);
  EXPECT_FLOAT_EQ(textured.m_materials[0].m_power, 3.75f);
  // The second face's UVs, as written: 1 0 1 0 1 1 1 1.
  const CFace& face = textured.m_models[0].m_faces[1];
  EXPECT_FLOAT_EQ(face.m_uvs[0].m_u, 1);
  EXPECT_FLOAT_EQ(face.m_uvs[2].m_v, 1);
}

// The same content with CR LF or LF line ends, and with the binary and unknown chunks
// before, inside and after an object, reads alike.
TEST(MqoTestData, LineEndsAndSkippedChunksChangeNothing) {
  SKIP_WITHOUT_TEST_DATA();
  const std::string crlf = mqo_fixtures::ReadBytes(fixtures::TestDataFile("mqo/bmqo_vertexattr.mqo"));
  ASSERT_NE(crlf.find("\r\n"), std::string::npos);
  std::string lf;
  for (char c : crlf)
    if (c != '\r') lf += c;
  CCentigrade a = EmptyScene(), b = EmptyScene();
  ASSERT_EQ(mqo_fixtures::ImportText(a, crlf), MQO_OK);
  ASSERT_EQ(mqo_fixtures::ImportText(b, lf), MQO_OK);
  ASSERT_EQ(a.m_models.size(), b.m_models.size());
  for (size_t i = 0; i < a.m_models.size(); ++i) {
    ASSERT_EQ(a.m_models[i].m_vertices.size(), b.m_models[i].m_vertices.size());
    for (size_t v = 0; v < a.m_models[i].m_vertices.size(); ++v) {
      EXPECT_EQ(a.m_models[i].m_vertices[v].m_x, b.m_models[i].m_vertices[v].m_x);
      EXPECT_EQ(a.m_models[i].m_vertices[v].m_z, b.m_models[i].m_vertices[v].m_z);
    }
    ASSERT_EQ(a.m_models[i].m_faces.size(), b.m_models[i].m_faces.size());
    for (size_t f = 0; f < a.m_models[i].m_faces.size(); ++f)
      EXPECT_EQ(a.m_models[i].m_faces[f].m_vertices, b.m_models[i].m_faces[f].m_vertices);
  }

  // A BVertex chunk's binary block may hold line feeds and braces: it is skipped by length.
  const std::string bvertex = mqo_fixtures::ReadBytes(fixtures::TestDataFile("mqo/bmqo_single_object_with_bvertex.mqo"));
  CCentigrade c = EmptyScene();
  ASSERT_EQ(mqo_fixtures::ImportText(c, bvertex), MQO_OK);
  std::string tricky = bvertex;
  const size_t block = tricky.find("[96]\r\n") + 6;
  ASSERT_NE(block, std::string::npos + 6);
  tricky.replace(block, 4, "}\n{\n");
  CCentigrade d = EmptyScene();
  EXPECT_EQ(mqo_fixtures::ImportText(d, tricky), MQO_OK);
  EXPECT_EQ(d.m_models.size(), 1u);
}

}  // namespace

// A real file cut where one object ends and the next begins, or just before its end mark, has
// lost its "Eof" and maybe objects: it is damaged (a file that ends early), and the scene stays
// as it was. The whole file, for comparison, reads.
TEST(MqoTestData, AFileCutBetweenItsChunksIsDamaged) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  const std::string whole = mqo_fixtures::ReadBytes(fixtures::TestDataFile("mqo/lsb_cube.mqo"));
  ASSERT_FALSE(whole.empty());
  std::vector<size_t> cuts;  // where each object but the first starts, and the end mark
  for (size_t at = whole.find("\nObject"); at != std::string::npos; at = whole.find("\nObject", at + 1))
    cuts.push_back(at + 1);
  ASSERT_GE(cuts.size(), 3u);
  cuts.erase(cuts.begin());
  cuts.push_back(whole.rfind("Eof"));
  CCentigrade scene;
  scene.m_models[0].m_name = "before";
  ASSERT_EQ(mqo_fixtures::ImportText(scene, whole), MQO_OK);
  ASSERT_EQ(scene.m_models.size(), 8u);
  for (const size_t cut : cuts) {
    SCOPED_TRACE("the first " + std::to_string(cut) + " of " + std::to_string(whole.size()) + " bytes");
    CCentigrade cutScene;
    cutScene.m_models[0].m_name = "before";
    EXPECT_EQ(mqo_fixtures::ImportText(cutScene, whole.substr(0, cut)), MQO_ERR_EOF);
    ASSERT_EQ(cutScene.m_models.size(), 1u);
    EXPECT_EQ(cutScene.m_models[0].m_name, "before");
    EXPECT_EQ(cutScene.m_materials.size(), 1u);
  }
}

// A real file cut anywhere in its version line or in the line after its header has lost its
// "Eof" and everything after the cut: it is damaged, never an empty scene.
TEST(MqoTestData, AFileCutInOrJustAfterItsHeaderIsDamaged) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  for (const ExpectedFile& expected : kFiles) {
    SCOPED_TRACE(expected.file);
    const std::string whole = mqo_fixtures::ReadBytes(fixtures::TestDataFile(std::string("mqo/") + expected.file));
    const size_t secondLine = whole.find('\n') + 1;
    const size_t header = whole.find('\n', secondLine) + 1;
    const size_t eof = whole.rfind("Eof");
    ASSERT_TRUE(secondLine > 0 && header > secondLine && eof != std::string::npos && eof >= header);
    const size_t lineAfter = std::min(whole.find('\n', header) + 1, eof);
    for (size_t cut = secondLine; cut <= lineAfter; ++cut) {
      SCOPED_TRACE("the first " + std::to_string(cut) + " bytes");
      CCentigrade scene;
      scene.m_models[0].m_name = "before";
      EXPECT_NE(mqo_fixtures::ImportText(scene, whole.substr(0, cut)), MQO_OK);
      EXPECT_EQ(scene.m_models.size(), 1u);
      EXPECT_EQ(scene.m_materials.size(), 1u);
    }
  }
}

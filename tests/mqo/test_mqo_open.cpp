// The open command's MQO branch: the import added to the open scene and recorded as a type-2
// step with the counts from before it and the bare file name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "MqoFixtures.h"
#include "exchange/FbxImport.h"
#include "image/DibStream.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"
#include "support/ImageFixtures.h"
#include "support/TestData.h"

namespace {

TEST(MqoOpen, EachImportAddsItsModelsAndRecordsItsStep) {
  SKIP_WITHOUT_TEST_DATA();
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  fixtures::LoggedScene logged(true);
  CCentigrade& scene = logged.scene;
  StepLog& log = logged.log;
  fixtures::FakeStepList& list = logged.list;
  const std::string path = fixtures::TestDataFile("mqo/lsb_medaka.mqo");

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int models = 0, materials = 0;
    scene.GetModelAndMaterialCounts(models, materials);
    const MqoImportResult result = OpenMqoFile(scene, log, path, true);
    EXPECT_TRUE(result.Succeeded());
    ASSERT_EQ(scene.m_models.size(), static_cast<size_t>(models + 3));
    EXPECT_EQ(scene.m_materials.size(), static_cast<size_t>(materials + 1));
    ASSERT_EQ(scene.m_steps.size(), static_cast<size_t>(2 + round));
    const COperation& step = scene.m_steps.back();
    EXPECT_EQ(step.m_type, kStepImport);
    EXPECT_EQ(step.m_param1, models);
    EXPECT_EQ(step.m_param2, materials);
    EXPECT_EQ(step.m_text, "lsb_medaka.mqo");
    EXPECT_EQ(scene.m_currentStep, 1 + round);
    // Normals are rebuilt: every vertex of the new models knows its faces.
    const CModel& fish = scene.m_models.back();
    ASSERT_EQ(fish.m_vertexInfo.size(), fish.m_vertices.size());
    EXPECT_FALSE(fish.m_vertexInfo[0].m_faceIndices.empty());
  }
  EXPECT_EQ(list.lines.size(), 3u);
  EXPECT_TRUE(host.modified);
  // The second set of objects came in under new names.
  for (size_t a = 0; a < scene.m_models.size(); ++a)
    for (size_t b = a + 1; b < scene.m_models.size(); ++b) EXPECT_NE(scene.m_models[a].m_name, scene.m_models[b].m_name);
}

// A character the code page cannot hold shows as '?' in the readers' messages and in the
// import's step text, as in every message of the program; never as raw UTF-8 bytes.
TEST(MqoOpen, PathsTheCodePageCannotHoldShowAQuestionMark) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrin_open_names_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  CCentigrade scene;
  StepLog log(scene);
  fixtures::FakeStepList list;
  log.m_list = &list;
  log.StartNewDocument(true);

  const std::string good = (folder / "魚\xF0\x9F\x90\x9F.mqo").string();
  {
    std::ofstream out(good, std::ios::binary);
    out << mqo_fixtures::kHeader << "Object \"a\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
        << "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n";
  }
  ASSERT_TRUE(OpenMqoFile(scene, log, good, true).Succeeded());
  EXPECT_EQ(scene.m_steps.back().m_text, kestrin::Cp932("魚?.mqo"));
  EXPECT_TRUE(host.messages.empty());

  const std::string missing = (folder / "無い\xF0\x9F\x90\x9F.mqo").string();
  const std::string shown = (folder / "無い?.").string();  // the name up to its extension
  EXPECT_FALSE(OpenMqoFile(scene, log, missing, true).Succeeded());
  const std::string fbx = FbxFailureMessage((folder / "無い\xF0\x9F\x90\x9F.fbx").string(), FBX_ERR_OPEN);
  ASSERT_EQ(host.messages.size(), 1u);
  for (const std::string& message : {host.messages[0], fbx}) {
    EXPECT_NE(message.find(kestrin::Cp932(shown.c_str())), std::string::npos) << message;
    EXPECT_EQ(message.find("\xF0\x9F\x90\x9F"), std::string::npos) << message;
  }
  std::filesystem::remove_all(folder);
}

TEST(MqoOpen, FailuresAddNothingRecordNothingAndSayWhy) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrin_open_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string vertices = "\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n";
  struct Case {
    const char* file;
    const char* text;  // null: no such file
    int code;
    const char* reason;  // what the message says was wrong
  } cases[] = {
      // Materials whose textures are missing, read before the failure: the failure is the one
      // message, no texture message comes first for a material that is never added.
      {"cut.mqo",
       "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n\"m\" tex(\"medaka.jpg\")\n}\nObject \"a\" {\n"
       "\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 1 {\n\t\t3 V(0 1 2)\n",
       MQO_ERR_EOF, "チャンクの途中でファイルが終わっています"},
      {"bad face.mqo",
       "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 2 {\n\"m\" tex(\"medaka.jpg\")\n\"n\" tex(\"n.bmp\")\n}\n"
       "Object \"a\" {\n\tface 1 {\n\t\t3 (0 1 2)\n\t}\n}\n",
       MQO_ERR_SYNTAX, "書式に誤りがあります"},
      {"old.mqo", "Metasequoia Document\nFormat Text Ver 0.5\n", MQO_ERR_VERSION, "対応していない形式かバージョンです"},
      {"other.mqo", "hello\n", MQO_ERR_NOT_MQO, "Metasequoiaのファイルではありません"},
      {"none.mqo", nullptr, MQO_OK, "ファイルまたはフォルダーが見つかりません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    kestrin::RecordingHost host;
    kestrin::ScopedHost scoped(&host);
    fixtures::LoggedScene logged(true);
    CCentigrade& scene = logged.scene;
    StepLog& log = logged.log;
    fixtures::FakeStepList& list = logged.list;
    host.modified = false;
    const std::string path = (folder / c.file).string();
    if (c.text) {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      std::fputs(c.text, f);
      std::fclose(f);
    }
    const MqoImportResult result = OpenMqoFile(scene, log, path, true);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.opened, c.text != nullptr);
    if (c.text) { EXPECT_EQ(result.code, c.code); }
    EXPECT_EQ(scene.m_models.size(), 1u);
    EXPECT_EQ(scene.m_materials.size(), 1u);
    EXPECT_EQ(scene.m_currentModel, 0);
    EXPECT_EQ(scene.m_steps.size(), 1u);
    EXPECT_EQ(list.lines.size(), 1u);
    EXPECT_FALSE(host.modified);
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& message = host.messages[0];
    EXPECT_EQ(message.rfind(kestrin::Cp932("MQOファイルを読み込めませんでした。") + "\n" + path, 0), 0u) << message;
    EXPECT_NE(message.find(kestrin::Cp932(c.reason)), std::string::npos) << message;
  }

  // An import before the first document is set up records nothing either way.
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  CCentigrade scene;
  StepLog log(scene);
  const std::string good = (folder / "good.mqo").string();
  {
    std::FILE* f = std::fopen(good.c_str(), "wb");
    std::fputs(("Metasequoia Document\nFormat Text Ver 1.0\nObject \"a\" {\n" + vertices + "}\nEof\n").c_str(), f);
    std::fclose(f);
  }
  EXPECT_TRUE(OpenMqoFile(scene, log, good, false).Succeeded());
  EXPECT_EQ(scene.m_models.size(), 2u);
  EXPECT_TRUE(scene.m_steps.empty());
  EXPECT_TRUE(host.messages.empty());
  std::filesystem::remove_all(folder);
}

// Textures are loaded once the whole file has been read: a texture beside the file is decoded,
// a missing one says so once, and both materials come in.
TEST(MqoOpen, TexturesOfAWholeFileAreLoaded) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrin_open_tex_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  fixtures::BmpSpec bmp;
  bmp.pixels = {0x10, 0x20, 0x30, 0};  // one pixel, its row padded to four bytes
  const std::string image = (folder / "wood.bmp").string();
  ASSERT_TRUE(fixtures::WriteFile(image, fixtures::MakeBmp(bmp)));
  const std::string path = (folder / "textured.mqo").string();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(("Metasequoia Document\nFormat Text Ver 1.0\nMaterial 2 {\n\"wood\" tex(\"" + image +
                "\")\n\"gone\" tex(\"medaka.jpg\")\n}\nObject \"a\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n"
                "\t\t0 1 0\n\t}\n\tface 1 {\n\t\t3 V(0 1 2) M(1)\n\t}\n}\nEof\n")
                   .c_str(),
               f);
    std::fclose(f);
  }
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  fixtures::LoggedScene logged(true);
  CCentigrade& scene = logged.scene;
  StepLog& log = logged.log;
  EXPECT_TRUE(OpenMqoFile(scene, log, path, true).Succeeded());
  ASSERT_EQ(scene.m_materials.size(), 3u);
  const CMaterial& wood = scene.m_materials[1];
  ASSERT_TRUE(wood.m_image);
  EXPECT_EQ(wood.m_image->GetWidth(), 1);
  EXPECT_EQ(scene.m_materials[2].m_textureName, "medaka.jpg");
  EXPECT_FALSE(scene.m_materials[2].m_image && scene.m_materials[2].m_image->GetWidth() > 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], kestrin::Cp932("テクスチャファイルの読み込みに失敗しました") + "\nmedaka.jpg\n" +
                                  kestrin::Cp932("ファイルまたはフォルダーが見つかりません。"));
  EXPECT_EQ(scene.m_steps.size(), 2u);
  std::filesystem::remove_all(folder);
}

}  // namespace

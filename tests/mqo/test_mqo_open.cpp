// The open command's MQO branch: the import added to the open scene and recorded as a type-2
// step with the counts from before it and the bare file name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "MqoFixtures.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"

namespace {

TEST(MqoOpen, EachImportAddsItsModelsAndRecordsItsStep) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  CCentigrade scene;
  StepLog log(scene);
  fixtures::FakeStepList list;
  log.m_list = &list;
  log.StartNewDocument(true);
  const std::string path = mqo_fixtures::TestDataFolder() + "/mqo/lsb_medaka.mqo";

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
    EXPECT_EQ(step.m_type, 2);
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

TEST(MqoOpen, FailuresKeepWhatWasReadAndStillRecord) {
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  CCentigrade scene;
  StepLog log(scene);
  fixtures::FakeStepList list;
  log.m_list = &list;
  log.StartNewDocument(true);

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kestrin_open_" + std::to_string(::getpid()) + ".mqo");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("Metasequoia Document\nFormat Text Ver 1.0\nObject \"a\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n"
               "\t\t0 1 0\n\t}\n\tface 1 {\n\t\t3 V(0 1 2)\n",
               f);
    std::fclose(f);
  }
  const MqoImportResult result = OpenMqoFile(scene, log, path.string(), true);
  std::filesystem::remove(path);
  EXPECT_TRUE(result.opened);
  EXPECT_EQ(result.code, MQO_ERR_EOF);
  ASSERT_EQ(scene.m_models.size(), 2u);
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 1u);
  EXPECT_EQ(scene.m_steps.back().m_type, 2);
  EXPECT_TRUE(host.messages.empty());  // a failed import shows nothing

  // A document that is not yet initialised records nothing.
  const MqoImportResult missing = OpenMqoFile(scene, log, "/no/such/file.mqo", false);
  EXPECT_FALSE(missing.opened);
  EXPECT_EQ(scene.m_steps.size(), 2u);
  EXPECT_EQ(scene.m_models.size(), 2u);
}

}  // namespace

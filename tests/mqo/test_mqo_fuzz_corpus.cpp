// Replays the MQO reader's fuzz corpus: every file reads or stops with a code, leaves only
// faces that index what exists, and what it read writes out as a file that reads back whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "MqoFixtures.h"
#include "exchange/MqoWriter.h"
#include "platform/Host.h"

TEST(MqoCorpus, EveryFileReadsOrStopsCleanly) {
  const std::filesystem::path folder = std::filesystem::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus/mqo";
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped(&host);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    CCentigrade scene;
    const int code = mqo_fixtures::ImportText(scene, mqo_fixtures::ReadBytes(entry.path().string()));
    EXPECT_TRUE(code <= 0 && code >= MQO_ERR_VERSION) << code;
    for (const CModel& model : scene.m_models) {
      for (const CFace& face : model.m_faces) {
        EXPECT_EQ(face.m_uvs.size(), face.m_vertices.size());
        EXPECT_GE(face.CornerCount(), 2);
        EXPECT_LE(face.CornerCount(), 4);
        for (int v : face.m_vertices) {
          EXPECT_GE(v, 0);
          EXPECT_LT(v, static_cast<int>(model.m_vertices.size()));
        }
        EXPECT_GE(face.m_material, 0);
        EXPECT_LT(face.m_material, static_cast<int>(scene.m_materials.size()));
      }
    }
    CCentigrade back;
    EXPECT_EQ(mqo_fixtures::ImportText(back, BuildMqoText(scene)), MQO_OK);
    ++files;
  }
  EXPECT_GT(files, 0);
}

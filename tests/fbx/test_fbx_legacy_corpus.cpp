// Replays the version 6 FBX reader's fuzz corpus (tests/fuzz/corpus/fbxlegacy/) through the
// fuzz target's own check; the seeds themselves read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/FbxLegacyFuzz.h"

TEST(FbxLegacyFuzzCorpus, EveryFileReadsOrFailsKeepingThePromises) {
  const std::filesystem::path folder = std::filesystem::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus/fbxlegacy";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int meshes = fbxfuzz::ReadAndCheck(bytes.data(), bytes.size());
    EXPECT_GE(meshes, 0);
    // The seeds, made by hand, are whole files with meshes.
    if (entry.path().extension() == ".fbx") EXPECT_GT(meshes, 0);
    ++files;
  }
  EXPECT_GT(files, 0);
}

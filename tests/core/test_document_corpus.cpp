// Replays the document reader's fuzz corpus: every file must load or fail without harm.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
#include "scene/Document.h"

TEST(DocumentCorpus, EveryFileLoadsOrFailsCleanly) {
  const std::filesystem::path folder = std::filesystem::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus/document";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kestrin::ReadWholeFile(entry.path().string(), bytes));
    CCentigrade scene;
    CKestrinDoc doc;
    std::string error;
    if (!LoadDocumentBytes(bytes.data(), bytes.size(), scene, doc, &error)) {
      EXPECT_FALSE(error.empty());
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

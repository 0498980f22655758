// File failures are said in Japanese: the common system errors in words of our own, the
// rarer ones in the system's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"

using namespace kestrin;

namespace {

// Bytes written as the saves write them: through the atomic writer, committed.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
  kestrin::AtomicFileWriter writer;
  if (!writer.Open(path, error)) return false;
  writer.Write(data, size);
  return writer.Commit(error);
}

std::string Utf8(const std::string& cp932) { return Cp932ToUtf8(cp932); }

class ErrorTextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("kestrin-errortext-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  std::filesystem::path m_dir;
};

}  // namespace

TEST(ErrorText, CommonErrorsHaveJapaneseSentencesOfTheirOwn) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {ENOENT, "ファイルまたはフォルダーが見つかりません。"},
      {EACCES, "アクセス権がありません。"},
      {EPERM, "アクセス権がありません。"},
      {ENOSPC, "ディスクの空き容量が足りません。"},
      {EROFS, "読み取り専用のファイル システムです。"},
      {EISDIR, "フォルダーです。ファイルを指定してください。"},
      {ENOTDIR, "パスの途中にフォルダーでないものがあります。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(ErrorText(c.code)), c.text) << c.code;
    // As the file functions word a failure: the path, then the system's text.
    const std::string error = std::string("/home/a/model.velmar: ") + std::strerror(c.code);
    std::string path, reason;
    ASSERT_TRUE(SplitFileError(error, &path, &reason)) << error;
    EXPECT_EQ(path, "/home/a/model.velmar");
    EXPECT_EQ(Utf8(reason), c.text) << error;
  }
  // A rarer error falls back to the system's own words.
  EXPECT_EQ(ErrorText(EXDEV), std::string(std::strerror(EXDEV)));
  // Reasons worded otherwise (the document reader's) are left to the caller.
  std::string path = "untouched", reason = "untouched";
  EXPECT_FALSE(SplitFileError("a count larger than the document", &path, &reason));
  EXPECT_FALSE(SplitFileError("/a: something else went wrong", &path, &reason));
  EXPECT_EQ(path, "untouched");
  EXPECT_EQ(reason, "untouched");
  // An exporter out of memory.
  ASSERT_TRUE(SplitFileError("/a/b.fbx: std::bad_alloc", &path, &reason));
  EXPECT_EQ(Utf8(reason), "メモリが足りません。");
}

TEST_F(ErrorTextFiles, TheFileFunctionsFailuresReadInJapanese) {
  std::vector<uint8_t> bytes;
  std::string error, reason;
  // A file that is not there.
  ASSERT_FALSE(ReadWholeFile(Path("missing.velmar"), bytes, &error));
  ASSERT_TRUE(SplitFileError(error, nullptr, &reason)) << error;
  EXPECT_EQ(Utf8(reason), "ファイルまたはフォルダーが見つかりません。");
  // A folder opened as a file.
  std::filesystem::create_directory(Path("folder.velmar"));
  ASSERT_FALSE(ReadWholeFile(Path("folder.velmar"), bytes, &error));
  ASSERT_TRUE(SplitFileError(error, nullptr, &reason)) << error;
  EXPECT_EQ(Utf8(reason), "フォルダーです。ファイルを指定してください。");
  // Something else that is no regular file.
  FileBytes file;
  ASSERT_FALSE(file.Read("/dev/null", &error));
  ASSERT_TRUE(SplitFileError(error, nullptr, &reason)) << error;
  EXPECT_EQ(Utf8(reason), "通常のファイルではありません。");
  // Saving into a folder that is not there, and over a folder.
  const char data[] = "x";
  ASSERT_FALSE(WriteFileAtomically(Path("no/such/folder/a.velmar"), data, 1, &error));
  ASSERT_TRUE(SplitFileError(error, nullptr, &reason)) << error;
  EXPECT_EQ(Utf8(reason), "ファイルまたはフォルダーが見つかりません。");
  ASSERT_FALSE(WriteFileAtomically(Path("folder.velmar"), data, 1, &error));
  ASSERT_TRUE(SplitFileError(error, nullptr, &reason)) << error;
  EXPECT_EQ(Utf8(reason), "フォルダーです。ファイルを指定してください。");
}

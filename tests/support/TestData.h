#pragma once
// Where the tests find the real files they read, and what they do without them. The folder is
// KESTRIN_TESTDATA, else the shared folder beside the checkout.
// - Without the folder, every test that reads it skips whole (SKIP_WITHOUT_TEST_DATA, before it
//   does anything), naming the folder. No test runs its own cases and leaves its real-file cases
//   out: those are a test of their own. The test command names the missing folder in its last
//   line, so that a run of skips is never taken for a pass.
// - With the folder there, a file a test names that is missing from it fails the test
//   (TestDataFile). A test that goes over whatever files a subfolder holds takes the folder as
//   it finds it, and skips, saying so, when the subfolder holds none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fixtures {

inline std::string TestDataFolder() {
  const char* env = std::getenv("KESTRIN_TESTDATA");
  return env && *env ? std::string(env) : std::string(KESTRIN_SOURCE_DIR "/../shared/testdata");
}

inline bool HasTestData() { return std::filesystem::is_directory(TestDataFolder()); }

// The path of a file of the folder ("mqo/lsb_cube.mqo"), in a test that has not skipped; a
// missing file is a failure of the test, never a reason to leave its cases out.
inline std::string TestDataFile(const std::string& relative) {
  const std::string path = TestDataFolder() + "/" + relative;
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << "missing from the test data: " << path;
  return path;
}

}  // namespace fixtures

// Skips the running test when there is no test data folder. A macro, because a skip from a
// helper function would only leave the helper.
#define SKIP_WITHOUT_TEST_DATA() \
  if (!fixtures::HasTestData()) GTEST_SKIP() << "no test data at " << fixtures::TestDataFolder()

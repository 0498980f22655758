#pragma once
// Where the tests find the real files they read: KESTRIN_TESTDATA, else the shared folder beside
// the checkout. Without that folder the tests that read it skip; the test command names the
// folder when it is missing, so a quiet skip is never taken for a pass.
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

}  // namespace fixtures

// Skips the running test when there is no test data folder. A macro, because a skip from a
// helper function would only leave the helper. With the folder there, a file missing from it
// fails the test that reads it.
#define SKIP_WITHOUT_TEST_DATA() \
  if (!fixtures::HasTestData()) GTEST_SKIP() << "no test data at " << fixtures::TestDataFolder()

#pragma once
// Where the tests find the real files they read: KESTRIN_TESTDATA, else the shared folder beside
// the checkout. The test command names the folder when it is missing, so a quiet skip is never
// taken for a pass.
#include <cstdlib>
#include <string>

namespace fixtures {

inline std::string TestDataFolder() {
  const char* env = std::getenv("KESTRIN_TESTDATA");
  return env && *env ? std::string(env) : std::string(KESTRIN_SOURCE_DIR "/../shared/testdata");
}

}  // namespace fixtures

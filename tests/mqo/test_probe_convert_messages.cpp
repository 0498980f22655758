// kestrin-probe convert reports a failed MQO write in UTF-8, as every probe message is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/Shell.h"

#include "MqoFixtures.h"
#include "support/TestData.h"

TEST(ProbeMqo, AFailedWriteIsReportedInUtf8) {
  SKIP_WITHOUT_TEST_DATA();
  const std::string probe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";
  if (access(probe.c_str(), X_OK) != 0) GTEST_SKIP() << "needs the probe";
  const std::string edge = fixtures::TestDataFile("mqo/bmqo_single_object_with_edge.mqo");
  // The folder is named after the process id and never created, so writing the output must fail.
  const std::string out = "/nonexistent-folder-" + std::to_string(getpid()) + "/edge.mqo";
  // Redirecting stderr into stdout lets the probe's failure message reach the captured text.
  const std::string said = fixtures::Shell(probe + " convert '" + edge + "' '" + out + "' 2>&1");
  // rfind from position 0 matches only when the text starts with the prefix.
  EXPECT_EQ(said.rfind("failed: kestrin-probe: ", 0), 0u) << said;
  EXPECT_NE(said.find("MQOファイルを保存できませんでした。"), std::string::npos) << said;
}

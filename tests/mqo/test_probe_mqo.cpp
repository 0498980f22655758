// kestrin-probe info and convert on MQO files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/Shell.h"

#include "MqoFixtures.h"

namespace fs = std::filesystem;

namespace {

using fixtures::Shell;

TEST(ProbeMqo, InfoAndConvert) {
  const std::string probe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";
  if (access(probe.c_str(), X_OK) != 0) GTEST_SKIP() << "needs the probe";
  const std::string edge = mqo_fixtures::TestDataFolder() + "/mqo/bmqo_single_object_with_edge.mqo";
  // A new document's empty model, then the file's object; the import is the second step.
  const std::string expected =
      "{\"result\": 0, \"models\": [{\"name\": \"Model1\", \"removed\": false, \"state\": 0, \"level\": 0, "
      "\"vertices\": 0, \"faces\": {\"2\": 0, \"3\": 0, \"4\": 0}}, {\"name\": \"obj1\", \"removed\": false, "
      "\"state\": 0, \"level\": 0, \"vertices\": 11, \"faces\": {\"2\": 2, \"3\": 0, \"4\": 6}}], \"materials\": "
      "[{\"name\": \"Material1\", \"texture\": \"\", \"removed\": false}], \"steps\": 2}\n";
  EXPECT_EQ(Shell(probe + " info '" + edge + "'"), expected);

  const fs::path dir = fs::temp_directory_path() / ("kestrin-probe-mqo-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string velmar = (dir / "edge.velmar").string(), mqo = (dir / "edge.mqo").string();
  EXPECT_EQ(Shell(probe + " convert '" + edge + "' '" + velmar + "'"), "");
  EXPECT_EQ(Shell(probe + " convert '" + velmar + "' '" + mqo + "'"), "");
  const std::string back = Shell(probe + " info '" + mqo + "'");
  EXPECT_NE(back.find("\"name\": \"obj1\", \"removed\": false, \"state\": 0, \"level\": 0, \"vertices\": 11, "
                      "\"faces\": {\"2\": 2, \"3\": 0, \"4\": 6}"),
            std::string::npos)
      << back;

  const std::string bad = (dir / "bad.mqo").string();
  { std::FILE* f = std::fopen(bad.c_str(), "wb"); std::fputs("Metasequoia Document\nFormat Text Ver 0.5\n", f); std::fclose(f); }
  EXPECT_EQ(Shell(probe + " info '" + bad + "' 2>/dev/null").rfind("failed: {\"result\": -4", 0), 0u);
  EXPECT_EQ(Shell(probe + " convert '" + bad + "' '" + (dir / "x.mqo").string() + "' 2>/dev/null").rfind("failed", 0), 0u);
  EXPECT_FALSE(fs::exists(dir / "x.mqo"));
  // A file that ends inside its object: the code, and the new document as it was.
  const std::string cut = (dir / "cut.mqo").string();
  {
    std::FILE* f = std::fopen(cut.c_str(), "wb");
    std::fputs("Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n\"m\"\n}\nObject \"a\" {\n\tvertex 1 {\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(Shell(probe + " info '" + cut + "' 2>/dev/null"),
            "failed: {\"result\": -2, \"error\": \"MQO reader result -2\", \"models\": [{\"name\": \"Model1\", "
            "\"removed\": false, \"state\": 0, \"level\": 0, \"vertices\": 0, \"faces\": {\"2\": 0, \"3\": 0, \"4\": 0}}], "
            "\"materials\": [{\"name\": \"Material1\", \"texture\": \"\", \"removed\": false}], \"steps\": 1}\n");
  fs::remove_all(dir);
}

}  // namespace

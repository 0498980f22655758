// kestrin-probe info and convert on MQO files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/Shell.h"

#include "MqoFixtures.h"
#include "support/TestData.h"

namespace fs = std::filesystem;

namespace {

using fixtures::Shell;

TEST(ProbeMqo, InfoAndConvert) {
  SKIP_WITHOUT_TEST_DATA();
  const std::string probe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";
  if (access(probe.c_str(), X_OK) != 0) GTEST_SKIP() << "needs the probe";
  const std::string edge = fixtures::TestDataFile("mqo/bmqo_single_object_with_edge.mqo");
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

struct LimitedRun {
  bool signalled = false;  // ended by a signal, such as the abort of an uncaught exception
  int status = -1;
  std::string out, err;
};

// Runs the probe with `args` under an address-space limit of `kb` kilobytes.
LimitedRun RunProbeLimited(const std::string& args, uint64_t kb, const fs::path& errPath) {
  const std::string probe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";
  const std::string command =
      "ulimit -v " + std::to_string(kb) + " && exec " + probe + " " + args + " 2>'" + errPath.string() + "'";
  LimitedRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int wait = pclose(pipe);
  run.signalled = WIFSIGNALED(wait);
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  run.err = mqo_fixtures::ReadBytes(errPath.string());
  return run;
}

// Whatever the memory there is, every subcommand either does its whole work or fails with a
// message: running out while reading the file or while writing the output is never an abort,
// and an import that gave up is never reported as read. The limits run from what the probe
// needs for a tiny file to what it needs for this one, so that memory runs out at every stage.
TEST(ProbeMqo, RunningOutOfMemoryIsAFailureWithAMessage) {
  const std::string probe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";
  if (access(probe.c_str(), X_OK) != 0) GTEST_SKIP() << "needs the probe";
  if (!fixtures::kAddressSpaceLimitWorks) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  const fs::path dir = fs::temp_directory_path() / ("kestrin-probe-memory-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path tiny = dir / "tiny.mqo", many = dir / "many.mqo", err = dir / "err.txt";
  {
    std::FILE* f = std::fopen(tiny.c_str(), "wb");
    std::fprintf(f, "%sEof\n", mqo_fixtures::kHeader);
    std::fclose(f);
    // Forty thousand materials of long names: a few megabytes of file and of output.
    f = std::fopen(many.c_str(), "wb");
    std::fprintf(f, "%sMaterial 40000 {\n", mqo_fixtures::kHeader);
    for (int i = 0; i < 40000; ++i) std::fprintf(f, "\t\"%s%d\" col(1 1 1 1)\n", std::string(100, 'm').c_str(), i);
    std::fputs("}\nEof\n", f);
    std::fclose(f);
  }
  const std::string last = "\"" + std::string(100, 'm') + "39999\"";
  struct Command {
    std::string args;
    std::function<bool(const LimitedRun&)> didItsWork;
  } commands[] = {
      {"info '" + many.string() + "'", [&](const LimitedRun& r) { return r.out.find(last) != std::string::npos; }},
      {"convert '" + many.string() + "' '" + (dir / "out.mqo").string() + "'",
       [&](const LimitedRun&) { return mqo_fixtures::ReadBytes((dir / "out.mqo").string()).find(last) != std::string::npos; }},
  };
  // The smallest limit from `kb` on, in steps of 8 MiB, under which a command succeeds.
  auto smallestLimit = [&](const std::string& args, uint64_t kb) {
    while (kb < (uint64_t{8} << 20) && RunProbeLimited(args, kb, err).status != 0) kb += 8 << 10;
    return kb;
  };
  const uint64_t start = smallestLimit("info '" + tiny.string() + "'", 8 << 10);
  for (const Command& command : commands) {
    SCOPED_TRACE(command.args);
    const uint64_t enough = smallestLimit(command.args, start);
    ASSERT_LT(enough, uint64_t{8} << 20);
    for (uint64_t kb = start; kb <= enough; kb += std::max<uint64_t>((enough - start) / 16, 256)) {
      SCOPED_TRACE(std::to_string(kb) + " KiB");
      fs::remove(dir / "out.mqo");
      const LimitedRun run = RunProbeLimited(command.args, kb, err);
      ASSERT_FALSE(run.signalled) << run.err;
      if (run.status == 0) {
        EXPECT_TRUE(command.didItsWork(run)) << "reported as done";
      } else {
        EXPECT_NE(run.err.find("kestrin-probe: "), std::string::npos) << run.err;
      }
    }
  }
  fs::remove_all(dir);
}

}  // namespace

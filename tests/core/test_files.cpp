// Reading files by name without blocking or running out of memory, and saves that follow
// links, refuse read-only files and clear away what a killed save left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "scene/Document.h"
#include "scene/StepLog.h"
#include "support/ChangingFile.h"
#include "support/ChildProcess.h"
#include "support/DocumentBytes.h"
#include "support/Fixtures.h"
#include "support/MemoryLimit.h"

namespace fs = std::filesystem;

namespace {

// Bytes written as the saves write them: through the atomic writer, committed.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
  kestrin::AtomicFileWriter writer;
  if (!writer.Open(path, error)) return false;
  writer.Write(data, size);
  return writer.Commit(error);
}

// A fresh folder per test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("kestrin-files-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_folder, ignored);
  }

  std::string Path(const std::string& name) const { return (m_folder / name).string(); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path m_folder;
};

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

CCentigrade NewDocumentScene() {
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  return scene;
}

}  // namespace

TEST_F(FilesTest, PipesAndDevicesAreRefusedWithoutWaiting) {
  const std::string fifo = Path("x.velmar");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", Path("zero.velmar").c_str()), 0);
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        for (const std::string& path : {fifo, Path("zero.velmar"), m_folder.string()}) {
          CCentigrade scene;
          CKestrinDoc doc;
          std::string error;
          if (LoadDocumentFile(path, scene, doc, &error)) return path + " loaded";
          if (error.find("not a regular file") == std::string::npos) return path + ": " + error;
          std::vector<uint8_t> bytes;
          if (kestrin::ReadWholeFile(path, bytes)) return path + " read";
          uint64_t size = 0;
          if (kestrin::OpenFileForReading(path, size) >= 0) return path + " opened";
        }
        return "";
      },
      60);
  EXPECT_EQ(failure, "");
}

TEST_F(FilesTest, ReadingIsBoundedByTheSizeAtOpenAndTheCallersLimit) {
  const std::string path = Path("a.bin");
  Put(path, "0123456789");
  uint64_t size = 0;
  const int fd = kestrin::OpenFileForReading(path, size);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(size, 10u);
  ::close(fd);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(kestrin::ReadWholeFile(path, bytes, &error, 9));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  ASSERT_TRUE(kestrin::ReadWholeFile(path, bytes, &error, 10));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
}

// A document that claims as many work steps as its size allows, while its bytes are spent on
// one long name, must fail where it ends: the steps are made only as they are read.
TEST(DocumentMemory, ACountClaimingTheWholeFileCostsNoMoreThanTheFile) {
  if (!fixtures::kAddressSpaceLimitWorks) GTEST_SKIP() << "address-space limits do not hold under the sanitizer";
  // Version 0.7 steps are the shortest (29 bytes) and take 232 in memory: claiming the most
  // steps in 200 MB would cost 1.6 GB if they were made up front.
  CCentigrade scene = NewDocumentScene();
  const std::vector<uint8_t> small = fixtures::DocumentBytes(scene, 0.7f);
  const std::string name = "\x06Model1";
  auto at = std::search(small.begin(), small.end(), name.begin(), name.end());
  ASSERT_NE(at, small.end());
  const size_t offset = static_cast<size_t>(at - small.begin());
  const uint32_t length = 200u << 20;
  std::vector<uint8_t> bytes;
  bytes.reserve(small.size() + length + 7);
  bytes.assign(small.begin(), small.begin() + static_cast<long>(offset));
  const uint8_t prefix[] = {0xFF, 0xFF, 0xFF};
  bytes.insert(bytes.end(), prefix, prefix + 3);
  bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
  bytes.resize(bytes.size() + length, 'n');
  bytes.insert(bytes.end(), small.begin() + static_cast<long>(offset + name.size()), small.end());
  const int32_t steps = static_cast<int32_t>((bytes.size() - 17 - 26 - 41) / 29);
  std::memcpy(bytes.data() + 13, &steps, 4);

  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        CCentigrade target;
        CKestrinDoc doc;
        std::string error;
        if (LoadDocumentBytes(bytes.data(), bytes.size(), target, doc, &error)) return "loaded";
        return error == "the document ends early" ? "" : error;
      },
      60, fixtures::kTestAddressSpace);
  EXPECT_EQ(failure, "");
}

TEST_F(FilesTest, ASaveWritesThroughSymbolicLinks) {
  CCentigrade scene = NewDocumentScene();
  fs::create_directories(m_folder / "real");
  Put(Path("real/target.velmar"), "old");
  ASSERT_EQ(::symlink("real/target.velmar", Path("link.velmar").c_str()), 0);
  ASSERT_EQ(::symlink("link.velmar", Path("link2.velmar").c_str()), 0);
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(Path("link2.velmar"), scene, &error)) << error;
  EXPECT_TRUE(fs::is_symlink(Path("link.velmar")));
  EXPECT_TRUE(fs::is_symlink(Path("link2.velmar")));
  EXPECT_EQ(Content(Path("real/target.velmar")).size(), 425u);
  EXPECT_EQ(Names(), (std::set<std::string>{"real", "link.velmar", "link2.velmar"}));
  EXPECT_EQ(fs::directory_iterator(m_folder / "real")->path().filename(), "target.velmar");

  // A link to a file that does not exist yet creates that file.
  ASSERT_EQ(::symlink("real/new.velmar", Path("dangling.velmar").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomically(Path("dangling.velmar"), "abc", 3, &error)) << error;
  EXPECT_TRUE(fs::is_symlink(Path("dangling.velmar")));
  EXPECT_EQ(Content(Path("real/new.velmar")), "abc");

  // A loop of links is an error, not a hang.
  ASSERT_EQ(::symlink("loop-b", Path("loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", Path("loop-b").c_str()), 0);
  EXPECT_FALSE(WriteFileAtomically(Path("loop-a"), "abc", 3, &error));
  EXPECT_TRUE(fs::is_symlink(Path("loop-a")));
}

TEST_F(FilesTest, ASaveRefusesWhatItMustNotReplace) {
  CCentigrade scene = NewDocumentScene();
  Put(Path("locked.velmar"), "old");
  // No write permission for anyone: refused, even for the superuser.
  fs::permissions(Path("locked.velmar"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(::mkfifo(Path("pipe.velmar").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"locked.velmar", "Permission denied"}, {"pipe.velmar", "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(SaveDocumentFile(Path(c.name), scene, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(Content(Path("locked.velmar")), "old");
  EXPECT_EQ(fs::status(Path("pipe.velmar")).type(), fs::file_type::fifo);
  EXPECT_EQ(Names(), (std::set<std::string>{"locked.velmar", "pipe.velmar"}));
}

TEST_F(FilesTest, TheNextSaveRemovesWhatAKilledSaveLeftBehind) {
  const std::string target = Path("model.velmar");
  Put(target, "old");
  // A save killed while writing: its temporary file stays beside the target.
  const std::string killed = fixtures::RunInChild(
      [&]() -> std::string {
        kestrin::AtomicFileWriter writer;
        if (!writer.Open(target)) return "not opened";
        writer.Write("partial", 7);
        ::raise(SIGKILL);
        return "";
      },
      60);
  EXPECT_EQ(killed, "ended by signal Killed");
  std::set<std::string> leftovers = Names();
  leftovers.erase("model.velmar");
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(leftovers.begin()->rfind(".model.velmar.", 0), 0u) << *leftovers.begin();

  // Names that only look alike, and a save of the same file still under way, are left alone.
  const std::string alike[] = {".model.velmar.kestrin-abc", ".model.velmar.kestrin-abcdefg", "model.velmar.bak",
                               ".other.velmar.kestrin-abcdef"};
  for (const std::string& name : alike) Put(Path(name), "keep");
  kestrin::AtomicFileWriter running;
  ASSERT_TRUE(running.Open(target));
  ASSERT_TRUE(running.Write("running", 7));

  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target, "new", 3, &error)) << error;
  EXPECT_EQ(Content(target), "new");
  for (const std::string& name : alike) EXPECT_TRUE(fs::exists(Path(name))) << name;
  EXPECT_EQ(Names().size(), 1u + std::size(alike) + 1u);  // the running save's file is still there

  ASSERT_TRUE(running.Commit(&error)) << error;
  EXPECT_EQ(Content(target), "running");
  std::set<std::string> expected(std::begin(alike), std::end(alike));
  expected.insert("model.velmar");
  EXPECT_EQ(Names(), expected);
}

namespace {

// A document of a few tens of megabytes: a grid of quads with UVs, named so that a load shows.
std::vector<uint8_t> GridDocument(const std::string& name, int side) {
  CCentigrade scene = NewDocumentScene();
  CModel& model = scene.m_models[0];
  model.m_name = name;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) model.m_vertices.emplace_back(float(x), float((x * y) % 5), float(y));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x;
      CFace face;
      face.SetVertices({a, a + side + 1, a + side + 2, a + 1});
      for (int corner = 0; corner < 4; ++corner) face.m_uvs.emplace_back(float(x), float(y));
      model.m_faces.push_back(std::move(face));
    }
  return fixtures::DocumentBytes(scene);
}

}  // namespace

// Another program cuts the document short, or copies another one over it, while it loads: the
// load fails as a damaged file and the scene stays as it was, or (when the change came too
// late to matter) the whole document loads. Never does the program end. Each attempt starts the
// change the moment the load has the file; the attempts stop once one change hit a load.
TEST_F(FilesTest, ADocumentChangedWhileItLoadsFailsAndKeepsTheScene) {
  const std::string path = Path("changing.velmar");
  const std::vector<uint8_t> original = GridDocument("original", 500);
  const std::vector<uint8_t> other = GridDocument("other", 300);
  const struct {
    const char* name;
    std::function<bool()> change;
  } changes[] = {
      {"cut short", [&] { return ::truncate(path.c_str(), static_cast<off_t>(original.size() / 3)) == 0; }},
      {"copied over", [&] { return fixtures::WriteFileBytes(path, other); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    const std::string failure = fixtures::RunInChild(
        [&]() -> std::string {
          int hits = 0;
          for (int attempt = 0; attempt < 40 && hits == 0; ++attempt) {
            if (!fixtures::WriteFileBytes(path, original)) return "cannot write the document";
            CCentigrade scene = NewDocumentScene();
            scene.m_models[0].m_name = "before";
            const size_t steps = scene.m_steps.size();
            CKestrinDoc doc;
            std::string error;
            bool loaded = false;
            const bool changed = fixtures::ChangeWhileRead(
                path, change.change, [&] { loaded = LoadDocumentFile(path, scene, doc, &error); });
            if (loaded) {
              // Read whole before the change: the original, all of it.
              if (scene.m_models.size() != 1 || scene.m_models[0].m_name != "original" ||
                  scene.m_models[0].m_faces.size() != 500u * 500u)
                return "a load that succeeded holds something else than the document";
              continue;
            }
            if (!changed) return "the load failed with nothing changed: " + error;
            if (scene.m_models.size() != 1 || scene.m_models[0].m_name != "before" || scene.m_steps.size() != steps)
              return "a failed load changed the scene";
            // Said as a damaged document, never as a missing or unreadable file.
            std::string where, reason;
            if (kestrin::SplitFileError(error, &where, &reason)) return "said as a system error: " + error;
            ++hits;
          }
          return hits > 0 ? "" : "no change came while a load ran";
        },
        120);
    EXPECT_EQ(failure, "");
  }
}

// Opening a document holds at most four times its size plus 100 MiB, the file's bytes included.
static void ExpectWithinTheOpenBound(const char* name, uint64_t size, int64_t growthKb) {
  const double held = static_cast<double>(growthKb) * 1024;
  EXPECT_LE(held, 4.0 * static_cast<double>(size) + 100.0 * 1048576)
      << "held " << held / 1048576 << " MiB for a file of " << static_cast<double>(size) / 1048576 << " MiB";
  std::printf("%s: file %.0f MiB, held %.0f MiB\n", name, static_cast<double>(size) / 1048576, held / 1048576);
}

// Documents made of nothing but the smallest records of one kind, each worth several times its
// size in memory: whatever such a document claims, the load holds at most four times the file
// plus 100 MiB (the file's own bytes included) and either loads or fails as too large.
TEST_F(FilesTest, DocumentsOfTheSmallestRecordsTakeMemoryInProportion) {
  if (!fixtures::kAddressSpaceLimitWorks) GTEST_SKIP() << "address-space limits do not hold under the sanitizer";
  constexpr size_t kTarget = size_t{120} << 20;  // bytes of records in each document
  // A document whose last `tail` bytes are one record (or item) of the kind, and where its count is.
  struct Shape {
    const char* name;
    std::function<void(CCentigrade&)> make;
    float version;
    size_t tail;
    bool mustLoad;
  };
  auto countAt = [](const std::vector<uint8_t>& bytes, const Shape& shape) -> size_t {
    const std::string name(shape.name);
    if (name == "models") return 5;
    if (name == "materials") return 9;
    if (name.rfind("steps", 0) == 0) return 13;
    if (name == "empty undo lists") return bytes.size() - 4;
    return bytes.size() - 106 + 6;  // two-corner faces: the face count of the one model
  };
  const Shape shapes[] = {
      {"models", [](CCentigrade& s) { s.m_models[0].m_name.clear(); s.m_materials.clear(); s.m_steps.clear(); },
       1.0f, 26, false},
      {"materials", [](CCentigrade& s) { s.m_materials[0].m_name.clear(); s.m_steps.clear(); }, 1.0f, 41, false},
      {"steps of version 0.7", [](CCentigrade&) {}, 0.7f, 29, false},
      {"steps", [](CCentigrade&) {}, 1.0f, 46, false},
      {"empty undo lists", [](CCentigrade&) {}, 1.0f, 0, false},
      {"two-corner faces",
       [](CCentigrade& s) {
         s.m_models[0].m_name.clear();
         s.m_models[0].m_vertices.resize(2);
         CFace face;
         face.SetVertices({0, 1});
         s.m_models[0].m_faces = {face};
         s.m_materials.clear();
         s.m_steps.clear();
       },
       1.0f, 50, true},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::string path = Path("small.velmar");
    uint64_t size = 0;
    {
      CCentigrade scene = NewDocumentScene();
      shape.make(scene);
      std::vector<uint8_t> bytes = fixtures::DocumentBytes(scene, shape.version);
      const size_t at = countAt(bytes, shape);
      const size_t item = shape.tail ? shape.tail : 4;
      const int32_t count = static_cast<int32_t>(kTarget / item);
      if (shape.tail) {
        const std::vector<uint8_t> record(bytes.end() - static_cast<long>(shape.tail), bytes.end());
        bytes.reserve(bytes.size() + kTarget);
        for (int32_t i = 1; i < count; ++i) bytes.insert(bytes.end(), record.begin(), record.end());
      } else {
        bytes.resize(bytes.size() + kTarget, 0);  // that many empty lists of lists
      }
      std::memcpy(bytes.data() + at, &count, 4);
      ASSERT_TRUE(fixtures::WriteFileBytes(path, bytes));
      size = bytes.size();
    }
    const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
      CCentigrade scene;
      CKestrinDoc doc;
      std::string why;
      if (LoadDocumentFile(path, scene, doc, &why)) return 0;
      return why == "the document is too large" ? 1 : 2;
    });
    ASSERT_TRUE(run.exited) << "ended by a signal";
    EXPECT_EQ(run.code, shape.mustLoad ? 0 : 1);
    ExpectWithinTheOpenBound(shape.name, size, run.growthKb);
    fs::remove(path);
  }
}

// Documents whose faces crowd their vertices, every face's normal its own: quads whose every
// corner is one of 20,000 vertices, and triangles that all share one vertex. The normal pass once
// kept the sums of every corner at a crowded vertex for the whole model, so an 87 MB document of
// such quads took 586 MB to open, past the load's own bound. The whole open as the program does
// it (the load, its steps and the normals) holds at most four times the file plus 100 MiB, as
// the load alone does.
TEST_F(FilesTest, DocumentsOfCrowdedVerticesOpenWithinTheLoadsBoundNormalsIncluded) {
  if (!fixtures::kAddressSpaceLimitWorks) GTEST_SKIP() << "address-space limits do not hold under the sanitizer";
  struct Shape {
    const char* name;
    int faces, shared, corners;  // `shared` 1: every face's first corner the one vertex, the others its own
  };
  const Shape shapes[] = {{"quads over 20,000 vertices", 1400000, 20000, 4},
                          {"triangles around one vertex", 1300000, 1, 3}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::string path = Path("crowded.velmar");
    uint64_t size = 0;
    {
      CCentigrade scene = NewDocumentScene();
      CModel& m = scene.m_models[0];
      std::mt19937 random(7);
      std::uniform_real_distribution<float> near(-10, 10);
      std::uniform_int_distribution<int> pick(0, shape.shared - 1);
      for (int v = 0; v < shape.shared; ++v) m.m_vertices.emplace_back(near(random) * 10, near(random) * 10, near(random));
      for (int f = 0; f < shape.faces; ++f) {
        std::vector<int> corners;
        while (static_cast<int>(corners.size()) < shape.corners) {
          if (shape.shared == 1 && !corners.empty()) {
            corners.push_back(static_cast<int>(m.m_vertices.size()));
            m.m_vertices.emplace_back(near(random), near(random), near(random));
            continue;
          }
          const int v = pick(random);
          if (std::find(corners.begin(), corners.end(), v) == corners.end()) corners.push_back(v);
        }
        m.m_faces.push_back(fixtures::Face(corners));
      }
      const std::vector<uint8_t> bytes = fixtures::DocumentBytes(scene);
      ASSERT_TRUE(fixtures::WriteFileBytes(path, bytes));
      size = bytes.size();
    }
    const uint64_t limit = static_cast<uint64_t>(fixtures::AddressSpaceKb()) * 1024 + 4 * size + (uint64_t{1} << 30);
    const fixtures::ChildRun run = fixtures::RunInLimitedChild(
        [&] {
          CCentigrade scene;
          CKestrinDoc doc;
          if (!LoadDocumentFile(path, scene, doc, nullptr)) return 1;
          StepLog log(scene);
          log.ApplyLoadedSteps(doc.m_keepAllSteps, false);
          scene.UpdateAllNormals();
          return scene.m_models[0].m_faces.back().m_cornerNormals.size() == static_cast<size_t>(shape.corners) ? 0 : 2;
        },
        limit);
    ASSERT_TRUE(run.exited) << "ended by a signal";
    EXPECT_EQ(run.code, 0);
    ExpectWithinTheOpenBound(shape.name, size, run.growthKb);
    fs::remove(path);
  }
}

namespace {

struct ProbeRun {
  int signal = 0;   // the signal that ended it, 0 when it exited
  int status = -1;  // its exit status
  std::string said; // its standard error
};

// Runs kestrin-probe with `args` under a file-size limit of `limit` bytes (0: the test's own), as
// a shell's `ulimit -f` would start it, with SIGXFSZ at its default (ending the process).
ProbeRun RunProbeWithFileSizeLimit(const std::vector<std::string>& args, rlim_t limit) {
  ProbeRun run;
  const std::string probe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit cap{limit, limit};
    if (limit != 0 && ::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(125);
    ::alarm(120);
    std::vector<char*> argv{const_cast<char*>(probe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(probe.c_str(), argv.data());
    ::_exit(126);
  }
  ::close(pipeEnds[1]);
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.said.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (pid > 0 && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  if (pid > 0 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace

// A save past the file-size limit (a quota, `ulimit -f`) fails like any other write fault: the
// process goes on and says why, the old file stays as it was and no temporary file is left.
TEST_F(FilesTest, ASavePastTheFileSizeLimitFailsAndKeepsTheOldFile) {
  const std::string probe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";
  if (::access(probe.c_str(), X_OK) != 0) GTEST_SKIP() << "needs the probe";
  constexpr rlim_t kLimit = 20000;
  // A model whose every form is well past the limit.
  fs::create_directories(m_folder / "in");
  const std::string input = (m_folder / "in" / "grid.velmar").string();
  ASSERT_TRUE(fixtures::WriteFileBytes(input, GridDocument("grid", 40)));
  const std::string old = "the document as it was before\n";
  for (const char* name : {"saved.velmar", "saved.mqo", "saved.fbx"}) {
    SCOPED_TRACE(name);
    Put(Path(name), old);
    // Without the limit the same save succeeds, and is larger than the limit.
    const std::string unlimited = (m_folder / "in" / name).string();
    const ProbeRun free = RunProbeWithFileSizeLimit({"convert", input, unlimited}, 0);
    ASSERT_EQ(free.status, 0) << free.said;
    ASSERT_GT(fs::file_size(unlimited), kLimit);

    const ProbeRun run = RunProbeWithFileSizeLimit({"convert", input, Path(name)}, kLimit);
    EXPECT_EQ(run.signal, 0) << ::strsignal(run.signal);
    EXPECT_EQ(run.status, 1) << run.said;
    EXPECT_NE(run.said.find(std::strerror(EFBIG)), std::string::npos) << run.said;
    EXPECT_EQ(Content(Path(name)), old);
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"in", "saved.velmar", "saved.mqo", "saved.fbx"}));
}

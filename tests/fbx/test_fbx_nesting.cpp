// Elements nested a million deep: the reader follows nesting on lists of its own and takes its
// tree apart the same way, so such a file reads as the same elements side by side do, in their
// time and memory, on any stack; one never closed is refused as damaged.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "FbxBinary.h"
#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "exchange/FbxNodeTree.h"
#include "platform/heap/Heap.h"
#include "support/ChildProcess.h"
#include "support/MemoryLimit.h"

namespace {

using fbx_binary::R;
using fbx_binary::Record;
using fbx_fixtures::Fingerprint;
using fbx_fixtures::ReadRecords;
using fbx_fixtures::Records;

// A million levels; a tenth of that in the unoptimised sanitizer build, where each element costs
// fifty times as much and the old recursion ran out of stack past about fifteen thousand.
constexpr size_t kLevels = fixtures::kUnderAddressSanitizer ? 100000 : 1000000;

// The chain of `levels` elements "x" that is added to a file holding one triangle: each inside
// the one before (deep), each closed at once beside the one before (flat: the same bytes, side
// by side), or nested and never closed, the file ending inside the last.
enum class Chain { Deep, Flat, Unclosed };

std::string Repeated(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string TextFile(Chain chain, size_t levels) {
  const std::string head =
      "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n"
      "\tGeometry: 1, \"Geometry::Tri\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n\t\t}\n"
      "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n\tModel: 2, \"Model::Tri\", \"Mesh\" {\n\t}\n";
  const std::string tail = "}\nConnections:  {\n\tC: \"OO\",1,2\n\tC: \"OO\",2,0\n}\n";
  switch (chain) {
    case Chain::Deep: return head + Repeated("x: {", levels) + Repeated("}", levels) + "\n" + tail;
    case Chain::Flat: return head + Repeated("x: {}", levels) + "\n" + tail;
    case Chain::Unclosed: break;
  }
  return head + tail + Repeated("x: {", levels);
}

// The binary form of the same triangle, in the 32-bit record form before 7500 and the 64-bit one
// from it, the chain after the connections. Every record of the chain takes the same bytes in
// each shape: its head and name, and a list of its own ended by a record of zeros (which holds
// the next record in the deep chain, nothing in the flat one); the unclosed chain has no ends,
// every record claiming the rest of the file.
std::string BinaryFile(uint32_t version, Chain chain, size_t levels) {
  Record header = R("FBXHeaderExtension");
  header.Add(R("FBXVersion").I(static_cast<int32_t>(version)));
  Record geometry = R("Geometry").L(1).S(fbx_binary::Name("Tri", "Geometry")).S("Mesh");
  geometry.Add(R("Vertices").Array<double>('d', {0, 0, 0, 1, 0, 0, 0, 1, 0}, false));
  geometry.Add(R("PolygonVertexIndex").Array<int32_t>('i', {0, 1, -3}, false));
  Record objects = R("Objects");
  objects.Add(geometry).Add(R("Model").L(2).S(fbx_binary::Name("Tri", "Model")).S("Mesh"));
  Record connections = R("Connections");
  connections.Add(R("C").S("OO").L(1).L(2)).Add(R("C").S("OO").L(2).L(0));
  std::string out = fbx_binary::File(version, {&header, &objects, &connections});
  const bool wide = version >= 7500;
  const size_t head = fbx_binary::HeadBytes(wide);
  out.resize(out.size() - head);  // the top-level list's end comes after the chain
  const size_t record = head + 1 + head;
  const size_t fileEnd = out.size() + levels * (chain == Chain::Unclosed ? head + 1 : record) +
                         (chain == Chain::Unclosed ? 0 : head);
  out.reserve(fileEnd);
  const size_t first = out.size();
  for (size_t i = 0; i < levels; ++i) {
    const size_t at = out.size();
    out.append(head - 1, '\0');
    out += "\1x";
    if (chain == Chain::Flat) {
      out.append(head, '\0');
      fbx_binary::PutHead(out, at, wide, out.size(), 0, 0);
    } else if (chain == Chain::Unclosed) {
      fbx_binary::PutHead(out, at, wide, fileEnd, 0, 0);
    }
  }
  if (chain == Chain::Deep) {
    // Record i starts at first + i * (head + 1) and ends after the ends of all within it.
    for (size_t i = 0; i < levels; ++i) out.append(head, '\0');
    for (size_t i = 0; i < levels; ++i)
      fbx_binary::PutHead(out, first + i * (head + 1), wide, first + levels * (head + 1) + (levels - i) * head, 0,
                          0);
  }
  if (chain != Chain::Unclosed) out.append(head, '\0');
  return out;
}

struct Form {
  const char* name;
  std::function<std::string(Chain, size_t)> make;
};

const std::vector<Form>& Forms() {
  static const std::vector<Form> forms = {
      {"text", TextFile},
      {"binary 7400", [](Chain c, size_t n) { return BinaryFile(7400, c, n); }},
      {"binary 7500", [](Chain c, size_t n) { return BinaryFile(7500, c, n); }},
  };
  return forms;
}

// The unoptimised sanitizer build reads both shapes slowly; timings there get more room and
// are taken once.
constexpr double kSlack = fixtures::kUnderAddressSanitizer ? 2 : 1;
constexpr int kRounds = fixtures::kUnderAddressSanitizer ? 1 : 2;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The quicker of `kRounds` reads of each, taken in turn, so that a busy moment does not decide.
void TimeBoth(const std::string& a, const std::string& b, Records& readA, Records& readB, Clock::duration& bestA,
              Clock::duration& bestB) {
  bestA = bestB = Clock::duration::max();
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    readA = ReadRecords(a);
    bestA = std::min(bestA, Clock::now() - start);
    start = Clock::now();
    readB = ReadRecords(b);
    bestB = std::min(bestB, Clock::now() - start);
  }
}

// A million levels read, here in the test's own process, as the same elements side by side do:
// the triangle comes through, in about the same time. The reader's tree was destroyed by a
// recursion a level deep, which ran out of stack past a few hundred thousand levels.
TEST(FbxNesting, AMillionLevelsReadAsTheSameElementsSideBySide) {
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.name);
    const std::string deep = form.make(Chain::Deep, kLevels), flat = form.make(Chain::Flat, kLevels);
    ASSERT_EQ(deep.size(), flat.size());
    Records deepRead, flatRead;
    Clock::duration deepTime, flatTime;
    TimeBoth(deep, flat, deepRead, flatRead, deepTime, flatTime);
    ASSERT_EQ(flatRead.code, FBX_OK) << flatRead.error;
    ASSERT_EQ(deepRead.code, FBX_OK) << deepRead.error;
    ASSERT_EQ(deepRead.meshes.size(), 1u);
    EXPECT_EQ(deepRead.meshes[0].m_indices.size(), 3u);
    EXPECT_EQ(Fingerprint(deepRead), Fingerprint(flatRead));
    std::printf("%s: deep %.3f s, flat %.3f s\n", form.name, Seconds(deepTime), Seconds(flatTime));
    EXPECT_LT(deepTime, 3 * kSlack * flatTime);
  }
}

// In a child limited to a small stack (256 KB, where the test's own stack is several megabytes)
// every shape ends as it should: the deep chains read, the unclosed ones are refused as damaged.
TEST(FbxNesting, ADeepChainNeedsNoDeepStack) {
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.name);
    const std::string deep = form.make(Chain::Deep, kLevels), unclosed = form.make(Chain::Unclosed, kLevels);
    const std::string failure = fixtures::RunInChild(
        [&]() -> std::string {
          const rlimit stack{256 << 10, 256 << 10};
          if (setrlimit(RLIMIT_STACK, &stack) != 0) return "no stack limit";
          const Records deepRead = ReadRecords(deep);
          if (deepRead.code != FBX_OK || deepRead.meshes.size() != 1) return "deep: " + deepRead.error;
          const Records unclosedRead = ReadRecords(unclosed);
          if (unclosedRead.code != FBX_ERR_READ || unclosedRead.error != "the FBX file is damaged or cut short")
            return "unclosed: " + std::to_string(unclosedRead.code) + " " + unclosedRead.error;
          return "";
        },
        120);
    EXPECT_EQ(failure, "");
  }
}

// The unclosed chain is refused as damaged in about the time the closed side-by-side one takes
// to read (its bytes are a few fewer).
TEST(FbxNesting, AChainNeverClosedIsRefusedAsDamagedInTime) {
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.name);
    const std::string unclosed = form.make(Chain::Unclosed, kLevels), flat = form.make(Chain::Flat, kLevels);
    Records unclosedRead, flatRead;
    Clock::duration unclosedTime, flatTime;
    TimeBoth(unclosed, flat, unclosedRead, flatRead, unclosedTime, flatTime);
    EXPECT_EQ(flatRead.code, FBX_OK) << flatRead.error;
    EXPECT_EQ(unclosedRead.code, FBX_ERR_READ);
    EXPECT_EQ(unclosedRead.error, "the FBX file is damaged or cut short");
    EXPECT_TRUE(unclosedRead.meshes.empty());
    std::printf("%s: unclosed %.3f s, flat %.3f s\n", form.name, Seconds(unclosedTime), Seconds(flatTime));
    EXPECT_LT(unclosedTime, 3 * kSlack * flatTime);
  }
}

// The import as the program runs it, the file read in the reader process: the deep chain's
// triangle comes into the scene. The reader process ended by a stack overflow, and the import
// said the reader had stopped on damaged data.
TEST(FbxNesting, TheImportReadsADeepChainInItsReaderProcess) {
  fbx_fixtures::TempFolder folder("nesting");
  const std::string path = folder / "deep.fbx";
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.name);
    fbx_fixtures::WriteBytes(path, form.make(Chain::Deep, kLevels));
    CFbxLoader loader;
    ASSERT_EQ(loader.Load(path), FBX_OK) << loader.m_error;
    ASSERT_EQ(loader.m_meshes.size(), 1u);
    EXPECT_EQ(loader.m_meshes[0].m_triangleMaterials.size(), 1u);
  }
}

// The tree of the deep chain holds about what the flat one's does: a node an element, however
// they nest. (The heap's own figures mean nothing under the sanitizers, which keep a heap of
// their own.)
TEST(FbxNesting, ADeepTreeHoldsTheMemoryOfAFlatOne) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizers' heap has no figures of its own here";
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.name);
    auto treeBytes = [&](Chain chain) {
      const std::string file = form.make(chain, kLevels);
      const size_t before = kestrin::HeapBytesInUse();
      fbxtree::Node root;
      EXPECT_TRUE(fbxtree::Parse(file, root));
      return kestrin::HeapBytesInUse() - before;
    };
    const size_t flat = treeBytes(Chain::Flat), deep = treeBytes(Chain::Deep);
    std::printf("%s: tree deep %zu MB, flat %zu MB\n", form.name, deep >> 20, flat >> 20);
    EXPECT_GT(flat, kLevels * sizeof(fbxtree::Node));
    EXPECT_LT(deep, flat * 3 / 2);
  }
}

}  // namespace

// An import that runs out of memory adds nothing, records nothing and says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "MqoFixtures.h"
#include "exchange/ImportStep.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"
#include "support/MemoryLimit.h"

namespace fs = std::filesystem;

namespace {

const std::string kSaid = kestrin::Cp932("メモリが足りないため、ファイルを読み込めませんでした。\n");

class ImportMemory : public ::testing::Test, protected fixtures::LoggedScene {
 protected:
  ImportMemory() : LoggedScene(true), scoped(&host) {
    scene.m_materials.resize(2);
    scene.m_currentMaterial = 1;
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped;
};

TEST_F(ImportMemory, WhatTheReaderHadAddedGoesAgain) {
  const size_t steps = scene.m_steps.size();
  OpenImportedFileIfRead(scene, log, "/some/where/big.mqo", true, [this]() -> bool {
    scene.m_models.emplace_back();
    scene.m_materials.emplace_back();
    scene.m_currentModel = 1;
    scene.m_currentMaterial = 2;
    throw std::bad_alloc();
  });
  EXPECT_EQ(scene.m_models.size(), 1u);
  EXPECT_EQ(scene.m_materials.size(), 2u);
  EXPECT_EQ(scene.m_currentModel, 0);
  EXPECT_EQ(scene.m_currentMaterial, 1);
  EXPECT_EQ(scene.m_steps.size(), steps);
  EXPECT_FALSE(host.modified);
  EXPECT_EQ(host.messages, std::vector<std::string>{kSaid + "big.mqo"});
}

TEST_F(ImportMemory, AFileLargerThanTheMemoryThereIsAddsNothing) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  // Two million vertices: tens of megabytes once read.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kestrin_large_" + std::to_string(::getpid()) + ".mqo");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Metasequoia Document\nFormat Text Ver 1.0\nObject \"a\" {\n\tvertex 2000000 {\n", f);
    for (int i = 0; i < 2000000; ++i) std::fputs("\t\t0 0 0\n", f);
    std::fputs("\t}\n\tface 0 {\n\t}\n}\nEof\n", f);
    std::fclose(f);
  }
  const size_t steps = scene.m_steps.size();
  const uint64_t limit = static_cast<uint64_t>(fixtures::AddressSpaceKb()) * 1024 + (uint64_t{16} << 20);
  const fixtures::ChildRun run = fixtures::RunInLimitedChild(
      [&] {
        const MqoImportResult result = OpenMqoFile(scene, log, path.string(), true);
        if (result.Succeeded()) return 1;
        if (scene.m_models.size() != 1 || scene.m_materials.size() != 2 || scene.m_steps.size() != steps) return 2;
        // One message, naming the file.
        return host.messages.size() == 1 && host.messages[0].find(path.filename().string()) != std::string::npos ? 0 : 3;
      },
      limit);
  std::filesystem::remove(path);
  ASSERT_TRUE(run.exited) << "ended by a signal";
  EXPECT_EQ(run.code, 0);
}

// Shapes where a short line makes many records: one polygon of four million corners (a fan of
// as many triangles), once in plain ASCII and once with a double-byte character on its line;
// a million material lines. Reading any of them never takes more than 64 times the file plus
// 100 MiB: what cannot be had within that is refused as memory that ran out, and the scene
// stays as it was.
TEST(MqoMemory, LinesThatMakeManyRecordsStayInProportionToTheFile) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  const char* header = "Metasequoia Document\nFormat Text Ver 1.0\n";
  auto fan = [&](std::FILE* f, const char* lineEnd) {
    std::fputs(header, f);
    std::fputs("Object \"fan\" {\n\tvertex 10 {\n", f);
    for (int i = 0; i < 10; ++i) std::fprintf(f, "\t\t%d %d 0\n", i, i * i % 7);
    std::fputs("\t}\n\tface 1 {\n\t\t4000000 V(", f);
    std::string corners;
    for (int i = 0; i < 4000000; ++i) {
      corners += static_cast<char>('0' + i % 10);
      corners += ' ';
      if (corners.size() >= 65536) {
        std::fwrite(corners.data(), 1, corners.size(), f);
        corners.clear();
      }
    }
    std::fwrite(corners.data(), 1, corners.size(), f);
    std::fprintf(f, ") M(0)%s\n\t}\n}\nEof\n", lineEnd);
  };
  struct Shape {
    const char* name;
    std::function<void(std::FILE*)> write;
  } shapes[] = {
      {"a fan of four million corners", [&](std::FILE* f) { fan(f, ""); }},
      {"the same fan with a double-byte character", [&](std::FILE* f) { fan(f, " \"\x82\xA0\""); }},
      {"a million material lines",
       [&](std::FILE* f) {
         std::fputs(header, f);
         std::fputs("Material 1000000 {\n", f);
         for (int i = 0; i < 1000000; ++i) std::fputs("\"m\"\n", f);
         std::fputs("}\nEof\n", f);
       }},
  };
  const fs::path path = fs::temp_directory_path() / ("kestrin_many_" + std::to_string(::getpid()) + ".mqo");
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      shape.write(f);
      std::fclose(f);
    }
    const uint64_t size = fs::file_size(path);
    const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
      CCentigrade scene;
      const MqoImportResult result = ImportMqoFile(scene, path.string());
      if (!result.opened) return 1;
      // Refused, not read: a million records cannot be had within the bound.
      if (result.Succeeded() || !result.outOfMemory) return 2;
      return scene.m_models.size() == 1 && scene.m_materials.size() == 1 ? 0 : 3;
    });
    ASSERT_TRUE(run.exited) << "ended by a signal";
    EXPECT_EQ(run.code, 0);
    ASSERT_GE(run.growthKb, 0);
    EXPECT_LE(static_cast<uint64_t>(run.growthKb), (64 * size + (uint64_t{100} << 20)) / 1024) << size << " bytes";
  }
  std::filesystem::remove(path);
}

// One long line of 20 MB: brackets (a token each byte) or quote characters (an empty token each
// pair), at the top level, in an object chunk, as a material line and as a face line. Such a line once cost forty bytes a token and more; the reader holds to four
// times the file plus 100 MiB, so that under that much more address space than the test holds
// the file reads whole.
TEST(MqoMemory, OneLongLineHoldsToFourTimesTheFile) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  constexpr size_t kLine = 20000000;
  const std::string header = "Metasequoia Document\nFormat Text Ver 1.0\n";
  const struct Shape {
    const char* name;
    std::string before, line, after;
  } shapes[] = {
      {"brackets at the top level", header, std::string(kLine, '('), "Eof\n"},
      {"quote characters at the top level", header, std::string(kLine, '"'), "Eof\n"},
      {"brackets in an object", header + "Object \"a\" {\n", std::string(kLine, '('), "}\nEof\n"},
      {"a material line of brackets", header + "Material 1 {\n\"m\" x", std::string(kLine, '('), "}\nEof\n"},
      // The same in a face chunk, a line the reader drops.
      {"a face line of brackets", header + "Object \"a\" {\n\tface 1 {\n\t\t3 V", std::string(kLine, '('),
       "\t}\n}\nEof\n"},
  };
  const fs::path path = fs::temp_directory_path() / ("kestrin_long_line_" + std::to_string(::getpid()) + ".mqo");
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      const std::string text = shape.before + shape.line + "\n" + shape.after;
      ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
      std::fclose(f);
    }
    const uint64_t bound = 4 * fs::file_size(path) + (uint64_t{100} << 20);
    const uint64_t limit = static_cast<uint64_t>(fixtures::AddressSpaceKb()) * 1024 + bound;
    const fixtures::ChildRun run = fixtures::RunInLimitedChild(
        [&] {
          CCentigrade scene;
          const MqoImportResult result = ImportMqoFile(scene, path.string());
          return result.Succeeded() ? 0 : result.outOfMemory ? 1 : 2;
        },
        limit);
    ASSERT_TRUE(run.exited) << "ended by a signal";
    EXPECT_EQ(run.code, 0) << "1: out of memory, 2: another failure";
    ASSERT_GE(run.growthKb, 0);
    EXPECT_LE(static_cast<uint64_t>(run.growthKb), bound / 1024);
  }
  fs::remove(path);
}

// The bound is no bound on real models: a mesh of 200,000 hexagons and pentagons over 600,000
// vertices, every polygon a fan, reads whole.
TEST(MqoMemory, AMeshOfManyPolygonsOfMoreThanFourCornersReadsWhole) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  const fs::path path = fs::temp_directory_path() / ("kestrin_ngons_" + std::to_string(::getpid()) + ".mqo");
  constexpr int kFaces = 200000, kVertices = 3 * kFaces + 3;
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"ngons\" {\r\n", f);
    std::fprintf(f, "\tvertex %d {\r\n", kVertices);
    for (int i = 0; i < kVertices; ++i) std::fprintf(f, "\t\t%d.2500 %d.5000 0.0000\r\n", i % 1000, i / 1000);
    std::fprintf(f, "\t}\r\n\tface %d {\r\n", kFaces);
    for (int i = 0; i < kFaces; ++i) {
      const int v = 3 * i;  // neighbours share corners, as in a real mesh
      if (i % 2)
        std::fprintf(f, "\t\t6 V(%d %d %d %d %d %d) M(0)\r\n", v, v + 1, v + 2, v + 3, v + 4, v + 5);
      else
        std::fprintf(f, "\t\t5 V(%d %d %d %d %d) M(0)\r\n", v, v + 1, v + 2, v + 3, v + 4);
    }
    std::fputs("\t}\r\n}\r\nEof\r\n", f);
    std::fclose(f);
  }
  const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
    CCentigrade scene;
    const MqoImportResult result = ImportMqoFile(scene, path.string());
    if (!result.Succeeded()) return 1;
    // Three triangles for each pentagon, four for each hexagon.
    return scene.m_models.size() == 2 && scene.m_models[1].m_faces.size() == size_t{kFaces} / 2 * 7 ? 0 : 2;
  });
  ASSERT_TRUE(run.exited) << "ended by a signal";
  EXPECT_EQ(run.code, 0);
  std::filesystem::remove(path);
}

// Memory may run out anywhere: while the file is read, while it is handed over to the scene or
// while the names are made unique. Under every limit from none to enough, the import either
// adds the whole file or adds nothing and says that memory ran out.
TEST(MqoMemory, AnImportCutShortByMemoryAnywhereAddsNothing) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  const fs::path path = fs::temp_directory_path() / ("kestrin_cut_" + std::to_string(::getpid()) + ".mqo");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Long names, each a block of its own; every second one clashes with the one before.
    std::fputs("Metasequoia Document\nFormat Text Ver 1.0\nMaterial 20000 {\n", f);
    for (int i = 0; i < 20000; ++i) std::fprintf(f, "\t\"%s%d\" col(1 0 0 1)\n", std::string(80, 'm').c_str(), i / 2);
    std::fputs("}\nObject \"a\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 1 {\n", f);
    std::fputs("\t\t3 V(0 1 2) M(19999)\n\t}\n}\nEof\n", f);
    std::fclose(f);
  }
  // 0: everything added; 1: nothing added, memory said to have run out; 2: anything else.
  auto importUnder = [&](uint64_t extra) {
    const uint64_t limit = static_cast<uint64_t>(fixtures::AddressSpaceKb()) * 1024 + extra;
    return fixtures::RunInLimitedChild(
        [&] {
          CCentigrade scene;
          const MqoImportResult result = ImportMqoFile(scene, path.string());
          if (result.Succeeded())
            return scene.m_models.size() == 2 && scene.m_materials.size() == 20001 && scene.m_currentModel == 1 ? 0 : 2;
          const bool unchanged =
              scene.m_models.size() == 1 && scene.m_materials.size() == 1 && scene.m_currentModel == 0;
          return result.outOfMemory && unchanged ? 1 : 2;
        },
        limit);
  };
  uint64_t enough = uint64_t{1} << 20;
  while (enough < (uint64_t{1} << 30) && importUnder(enough).code != 0) enough *= 2;
  ASSERT_LT(enough, uint64_t{1} << 30);
  for (uint64_t extra = 0; extra <= enough; extra += enough / 32) {
    SCOPED_TRACE(std::to_string(extra >> 10) + " KiB more");
    const fixtures::ChildRun run = importUnder(extra);
    ASSERT_TRUE(run.exited) << "ended by a signal";
    EXPECT_NE(run.code, 2);
  }
  fs::remove(path);
}

}  // namespace

// An import that runs out of memory adds nothing, records nothing and says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>

#include "MqoFixtures.h"
#include "exchange/ImportStep.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/StepLog.h"
#include "support/FakeStepList.h"
#include "support/MemoryLimit.h"

namespace {

const std::string kSaid = kestrin::Cp932("メモリが足りないため、ファイルを読み込めませんでした。\n");

class ImportMemory : public ::testing::Test {
 protected:
  ImportMemory() : log(scene), scoped(&host) {
    log.m_list = &list;
    log.StartNewDocument(true);
    scene.m_materials.resize(2);
    scene.m_currentMaterial = 1;
  }

  CCentigrade scene;
  StepLog log;
  fixtures::FakeStepList list;
  kestrin::RecordingHost host;
  kestrin::ScopedHost scoped;
};

TEST_F(ImportMemory, WhatTheReaderHadAddedGoesAgain) {
  const size_t steps = scene.m_steps.size();
  OpenImportedFile(scene, log, "/some/where/big.mqo", true, [this] {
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

}  // namespace

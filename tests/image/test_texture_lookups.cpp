// Many materials of one load naming textures in a crowded folder: each distinct name is looked
// for once, whatever came of it (found, found under another letter case, missing), and a folder
// is read at most once, so a missing name costs what a name found as written costs. The files
// are built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/FbxImport.h"
#include "exchange/MqoReader.h"
#include "image/DibStream.h"
#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "scene/Records.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "tests/support/FakeStepList.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MemoryLimit.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The sanitizers slow the small baseline and the crowded case unevenly.
constexpr double kHeadRoom = fixtures::kUnderAddressSanitizer ? 8 : 4;

const std::string kTextureMessage = kestrin::Cp932("テクスチャファイルの読み込みに失敗しました");

// An MQO of one triangle whose materials name these textures.
std::string MqoNaming(const std::vector<std::string>& textures) {
  std::string mqo = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial " +
                    std::to_string(textures.size()) + " {\r\n";
  for (size_t i = 0; i < textures.size(); ++i)
    mqo += "\t\"m" + std::to_string(i) + "\" col(1 1 1 1) tex(\"" + textures[i] + "\")\r\n";
  mqo += "}\r\nObject \"o\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
         "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";
  return mqo;
}

// `count` empty files in `folder`, none of them a picture.
void Crowd(const fs::path& folder, int count) {
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) ASSERT_TRUE(fixtures::WriteFile((folder / ("notes" + std::to_string(i) + ".txt")).string(), {}));
}

// What one open of an MQO file did: as the program opens it, from its own folder.
struct Opened {
  Clock::duration took{};
  std::vector<std::string> said;
  int textured = 0;  // materials holding a picture
  size_t materials = 0;
};

Opened OpenFrom(const fs::path& file) {
  const fs::path previous = fs::current_path();
  fs::current_path(file.parent_path());
  Opened opened;
  kestrin::RecordingHost host;
  {
    kestrin::ScopedHost scope(&host);
    fixtures::LoggedScene logged;
    const auto start = Clock::now();
    EXPECT_TRUE(OpenMqoFile(logged.scene, logged.log, file.string(), true).Succeeded()) << file;
    opened.took = Clock::now() - start;
    opened.materials = logged.scene.m_materials.size();
    for (const CMaterial& m : logged.scene.m_materials)
      if (m.m_image && !m.m_image->IsEmpty()) ++opened.textured;
  }
  opened.said = host.messages;
  fs::current_path(previous);
  return opened;
}

class TextureLookups : public fixtures::TextureFolderTest {};

}  // namespace

// 4,000 materials naming one texture in a folder of 3,000 files: a name that is missing, or
// there only under another letter case, opens in about the time of the name found as written.
// Looking each material's name up again, reading the folder each time, took some 60 times as
// long. What each material gets, and the one message for the missing file, stay as they were.
TEST_F(TextureLookups, OneNameOfManyMaterialsIsLookedForOnce) {
  constexpr int kMaterials = 4000;
  Crowd(m_folder, 3000);
  ASSERT_TRUE(fixtures::WriteFile("present.bmp", fixtures::SmallBmp()));
  struct Case {
    const char* file;
    const char* name;
    bool found;
  };
  const Case cases[] = {{"written.mqo", "present.bmp", true},  // the baseline
                        {"missing.mqo", "missing.bmp", false},
                        {"case.mqo", "PRESENT.BMP", true},
                        {"drive.mqo", "C:\\maps\\Present.Bmp", true}};
  for (const Case& c : cases)
    ASSERT_TRUE(fixtures::WriteFile(c.file, fixtures::Text(MqoNaming(std::vector<std::string>(kMaterials, c.name)))));
  Clock::duration best[std::size(cases)];
  std::fill(std::begin(best), std::end(best), Clock::duration::max());
  // The quicker of two opens each, taken in turn, so that a busy moment does not decide.
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      SCOPED_TRACE(c.name);
      const Opened opened = OpenFrom(m_folder / c.file);
      best[k] = std::min(best[k], opened.took);
      ASSERT_EQ(opened.materials, static_cast<size_t>(kMaterials) + 1);  // after the new document's own
      EXPECT_EQ(opened.textured, c.found ? kMaterials : 0);
      // A missing file is said once for the load, every load.
      const std::vector<std::string> said =
          c.found ? std::vector<std::string>{}
                  : std::vector<std::string>{kTextureMessage + "\n" + c.name + "\n" + kestrin::ErrorText(ENOENT)};
      EXPECT_EQ(opened.said, said);
    }
  }
  for (size_t k = 1; k < std::size(cases); ++k) {
    EXPECT_LT(best[k], kHeadRoom * best[0])
        << cases[k].name << ": " << std::chrono::duration<double>(best[k]).count() << " s against "
        << std::chrono::duration<double>(best[0]).count() << " s";
  }
}

// 3,000 materials each naming a file of its own that is missing, or there under another letter
// case: in a folder of 3,000 other files the open takes about what it takes in a folder of
// three others, as the folder is read once for all the names. Reading it once a name took some 50
// times as long. Each missing file is said once.
TEST_F(TextureLookups, AFolderIsReadOnceALoad) {
  constexpr int kNames = 3000;
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) {
    // Every thirtieth one is there in lower case.
    names.push_back(i % 30 == 0 ? "SHOWN" + std::to_string(i) + ".BMP" : "gone" + std::to_string(i) + ".bmp");
  }
  const fs::path crowded = m_folder / "crowded", sparse = m_folder / "sparse";
  Crowd(crowded, 3000);
  Crowd(sparse, 3);
  for (const fs::path& folder : {crowded, sparse}) {
    for (int i = 0; i < kNames; i += 30)
      ASSERT_TRUE(fixtures::WriteFile((folder / ("shown" + std::to_string(i) + ".bmp")).string(), fixtures::SmallBmp()));
    ASSERT_TRUE(fixtures::WriteFile((folder / "many.mqo").string(), fixtures::Text(MqoNaming(names))));
  }
  Clock::duration crowdedBest = Clock::duration::max(), sparseBest = Clock::duration::max();
  for (int round = 0; round < 2; ++round) {
    for (const fs::path& folder : {sparse, crowded}) {
      const Opened opened = OpenFrom(folder / "many.mqo");
      Clock::duration& best = folder == crowded ? crowdedBest : sparseBest;
      best = std::min(best, opened.took);
      EXPECT_EQ(opened.textured, kNames / 30);
      ASSERT_EQ(opened.said.size(), static_cast<size_t>(kNames - kNames / 30));
      EXPECT_EQ(opened.said[0], kTextureMessage + "\ngone1.bmp\n" + kestrin::ErrorText(ENOENT));
    }
  }
  EXPECT_LT(crowdedBest, kHeadRoom * sparseBest)
      << std::chrono::duration<double>(crowdedBest).count() << " s against "
      << std::chrono::duration<double>(sparseBest).count() << " s";
}

// The FBX import takes its textures through the same search: 4,000 materials naming a missing
// file, or one there under another letter case, import in about the time of the name found as
// written, with one message for the missing file.
TEST_F(TextureLookups, TheFbxImportLooksEachNameUpOnce) {
  constexpr int kMaterials = 4000;
  Crowd(m_folder, 3000);
  ASSERT_TRUE(fixtures::WriteFile("present.bmp", fixtures::SmallBmp()));
  // As FBX files name them: a path of the computer that wrote the file, whose file name is used.
  const char* const names[] = {"C:\\maps\\present.bmp", "C:\\maps\\missing.bmp", "C:\\maps\\PRESENT.BMP"};
  Clock::duration best[std::size(names)];
  std::fill(std::begin(best), std::end(best), Clock::duration::max());
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < std::size(names); ++k) {
      SCOPED_TRACE(names[k]);
      CFbxLoader loader;
      loader.m_materials.resize(kMaterials);
      for (int i = 0; i < kMaterials; ++i) {
        loader.m_materials[i].m_name = "m" + std::to_string(i);
        loader.m_materials[i].m_diffuseTexture = names[k];
      }
      kestrin::RecordingHost host;
      kestrin::ScopedHost scope(&host);
      CCentigrade scene;
      const size_t before = scene.m_materials.size();
      const auto start = Clock::now();
      ASSERT_EQ(AddLoadedFbx(scene, loader), FBX_OK);
      best[k] = std::min(best[k], Clock::now() - start);
      ASSERT_EQ(scene.m_materials.size(), before + kMaterials);
      int textured = 0;
      for (const CMaterial& m : scene.m_materials)
        if (m.m_image && !m.m_image->IsEmpty()) ++textured;
      const bool missing = k == 1;
      EXPECT_EQ(textured, missing ? 0 : kMaterials);
      const std::vector<std::string> said =
          missing ? std::vector<std::string>{kTextureMessage + "\nmissing.bmp\n" + kestrin::ErrorText(ENOENT)}
                  : std::vector<std::string>{};
      EXPECT_EQ(host.messages, said);
    }
  }
  for (size_t k = 1; k < std::size(names); ++k) {
    EXPECT_LT(best[k], kHeadRoom * best[0])
        << names[k] << ": " << std::chrono::duration<double>(best[k]).count() << " s against "
        << std::chrono::duration<double>(best[0]).count() << " s";
  }
}

// FBX files cut short are damaged, never read: every cut of a real file fails as "damaged or cut
// short" with nothing read, except a binary file that lost only its footer, which reads whole.
// The version is found wherever the header puts it, however long the text before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

#include "FbxFixtures.h"
#include "exchange/FbxImport.h"
#include "exchange/FbxLegacy.h"
#include "exchange/FbxNodeTree.h"
#include "platform/Host.h"

namespace {

namespace fs = std::filesystem;

using Read = fbx_fixtures::Records;
using fbx_fixtures::Fingerprint;

Read ReadData(std::string_view data) { return fbx_fixtures::ReadRecords(data); }

template <typename T>
T Load(std::string_view data, size_t at) {
  T value{};
  if (at + sizeof(T) <= data.size()) std::memcpy(&value, data.data() + at, sizeof(T));
  return value;
}

// The offsets where the records of a binary file begin, end and start their nested lists, from
// the list at `at` on. Returns the end of the list's closing null record.
size_t BinaryBoundaries(std::string_view data, size_t at, bool wide, std::set<size_t>& cuts) {
  const size_t header = wide ? 25 : 13;
  while (at + header <= data.size()) {
    cuts.insert(at);
    const uint64_t end = wide ? Load<uint64_t>(data, at) : Load<uint32_t>(data, at);
    const uint64_t length = wide ? Load<uint64_t>(data, at + 16) : Load<uint32_t>(data, at + 8);
    const uint8_t name = Load<uint8_t>(data, at + header - 1);
    if (end == 0) {
      cuts.insert(at + header);
      return at + header;
    }
    const size_t properties = at + header + name + static_cast<size_t>(length);
    cuts.insert(at + header);
    cuts.insert(properties);
    if (properties < end) BinaryBoundaries(data, properties, wide, cuts);
    at = static_cast<size_t>(end);
  }
  ADD_FAILURE() << "the list at " << at << " has no closing record";
  return data.size();
}

std::vector<fs::path> TestFiles() {
  std::vector<fs::path> files;
  const fs::path folder = fs::path(fixtures::TestDataFolder()) / "fbx";
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".fbx") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Every FBX file of the test data cut at every record boundary (binary) or after every line and
// at every brace (ASCII), in its first bytes, and at 64 points spread over it.
TEST(FbxCuts, EveryCutOfATestFileIsDamagedOrTheWholeFile) {
  SKIP_WITHOUT_TEST_DATA();
  const std::vector<fs::path> files = TestFiles();
  if (files.empty()) GTEST_SKIP() << "no FBX files under " << fixtures::TestDataFolder();
  size_t checked = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = fbx_fixtures::ReadBytes(path.string());
    const Read whole = ReadData(bytes);
    ASSERT_EQ(whole.code, FBX_OK) << whole.error;
    ASSERT_FALSE(whole.meshes.empty());
    const std::string expected = Fingerprint(whole);

    std::set<size_t> cuts;
    // Past this point only a binary file's footer is missing, and the file reads whole.
    size_t wholeFrom = bytes.size();
    const bool binary = fbxtree::IsBinary(bytes);
    if (binary) {
      const uint32_t version = Load<uint32_t>(bytes, 23);
      wholeFrom = BinaryBoundaries(bytes, 27, version >= 7500, cuts);
      for (size_t at = wholeFrom; at < bytes.size(); at += 16) cuts.insert(at);
    } else {
      for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\n') cuts.insert(at + 1);
        if (bytes[at] == '{' || bytes[at] == '}') cuts.insert({at, at + 1});
      }
    }
    for (size_t at = 1; at < 32; ++at) cuts.insert(at);
    for (size_t k = 1; k <= 64; ++k) cuts.insert(bytes.size() * k / 65);
    cuts.erase(0);
    cuts.erase(cuts.lower_bound(bytes.size()), cuts.end());

    for (size_t cut : cuts) {
      const Read r = ReadData(std::string_view(bytes).substr(0, cut));
      ++checked;
      if (r.code == FBX_OK) {
        // Only what no scene needs may be missing: the footer, or (in the text form) what
        // follows the connections.
        EXPECT_TRUE(!binary || cut >= wholeFrom) << "a cut at " << cut << " of " << bytes.size() << " was read";
        EXPECT_TRUE(Fingerprint(r) == expected) << "a cut at " << cut << " of " << bytes.size() << " read otherwise";
      } else {
        EXPECT_EQ(r.code, FBX_ERR_READ) << "cut at " << cut << ": " << r.error;
        EXPECT_TRUE(r.meshes.empty() && r.materials.empty()) << "cut at " << cut;
        EXPECT_LT(cut, wholeFrom) << "a file without only its footer fails: " << r.error;
      }
    }
  }
  EXPECT_GT(checked, 0u);
}

// More than 64 KiB before what the reader looks for, in front of the objects or inside the
// header in front of the version: the file reads as it does without it.
TEST(FbxCuts, TheVersionIsFoundWhereverTheHeaderPutsIt) {
  kestrin::RecordingHost host;  // textures are not looked for by the reading stage
  kestrin::ScopedHost scoped(&host);
  std::string definitions;
  for (int i = 0; definitions.size() < 100 * 1024; ++i)
    definitions += "\tObjectType: \"Pad" + std::to_string(i) +
                   "\" {\n\t\tCount: 1\n\t\tPropertyTemplate: \"FbxPad\" {\n\t\t\tProperties70:  {\n"
                   "\t\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,0,0\n\t\t\t}\n\t\t}\n\t}\n";
  std::string thumbnail = "\tThumbnail:  {\n\t\tVersion: 100\n\t\tFormat: 0\n\t\tSize: 128, 128\n\t\tEncoding: 0\n"
                          "\t\tImageData: *" + std::to_string(128 * 128 * 3) + " {\n\t\t\ta: ";
  for (int i = 0; i < 128 * 128 * 3; ++i) thumbnail += (i ? ",255" : "255");
  thumbnail += "\n\t\t}\n\t}\n";
  // The definitions go into the file's own, or make one in front of the objects.
  auto withDefinitions = [&](std::string text) {
    const size_t own = text.find("\nDefinitions:  {\n");
    if (own != std::string::npos) return text.insert(own + 18, definitions);
    return text.insert(text.find("\nObjects:") + 1, "Definitions:  {\n" + definitions + "}\n");
  };
  auto withThumbnail = [&](std::string text) { return text.insert(text.find("\tFBXVersion:"), thumbnail); };

  std::vector<std::pair<std::string, std::string>> texts = {{"board", fbx_fixtures::kQuadAndTriangle},
                                                            {"board of version 6", fbx_fixtures::kLegacyBoard}};
  for (const fs::path& path : TestFiles()) {
    const std::string bytes = fbx_fixtures::ReadBytes(path.string());
    if (!fbxtree::IsBinary(bytes)) texts.push_back({path.filename().string(), bytes});
  }
  fbx_fixtures::TempFolder folder("head");
  for (const auto& [name, text] : texts) {
    for (const bool inHeader : {false, true}) {
      SCOPED_TRACE(name + (inHeader ? ", a thumbnail before the version" : ", definitions before the objects"));
      const std::string padded = inHeader ? withThumbnail(text) : withDefinitions(text);
      ASSERT_GT(padded.size(), text.size() + 100 * 1024);
      fbx_fixtures::WriteBytes(folder / "plain.fbx", text);
      fbx_fixtures::WriteBytes(folder / "padded.fbx", padded);
      CFbxLoader plain, loader;
      ASSERT_EQ(plain.Load(folder / "plain.fbx"), FBX_OK) << plain.m_error;
      ASSERT_EQ(loader.Load(folder / "padded.fbx"), FBX_OK) << loader.m_error;
      ASSERT_FALSE(plain.m_meshes.empty());
      EXPECT_TRUE(Fingerprint({FBX_OK, "", loader.m_meshes, loader.m_materials}) ==
                  Fingerprint({FBX_OK, "", plain.m_meshes, plain.m_materials}));
      // Cut anywhere in what was added, the file is damaged, not something else.
      for (size_t cut : {size_t{70000}, padded.size() - text.size()}) {
        const Read r = ReadData(std::string_view(padded).substr(0, cut));
        EXPECT_EQ(r.code, FBX_ERR_READ) << "cut at " << cut << ": " << r.error;
      }
    }
  }
}

}  // namespace

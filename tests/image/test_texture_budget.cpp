// The texture budget: a picture whose decoded size passes it is refused with the reason before
// anything is made for it, whatever bit depth the file stores; and materials naming one file
// in one load share one decoded picture and one message. The files are built here.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/MqoReader.h"
#include "image/DibStream.h"
#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "scene/Records.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeStepList.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MemoryLimit.h"

namespace fs = std::filesystem;
using fixtures::Bytes;

namespace {

// Far more than refusing needs, far less than any of these claims would take.
constexpr int64_t kModestGrowthKb = 64 * 1024;
constexpr unsigned kSeconds = 60;

const std::string kTextureMessage = kestrin::Cp932("テクスチャファイルの読み込みに失敗しました");
const std::string kTooLarge = kestrin::Cp932("画像が大きすぎます");

// An IFF picture of no planes: its body needs no bytes, whatever size it claims.
Bytes NoPlaneIff(int width, int height) {
  Bytes chunks = fixtures::Chunk("BMHD", fixtures::Bmhd(width, height, 0, 0));
  fixtures::Append(chunks, fixtures::Chunk("BODY", {}));
  return fixtures::Ilbm(chunks);
}

// A 1-bit grey PNG of black rows: deflate packs it about a thousand to one, so 16384 x 16384
// takes some 33 KB.
Bytes OneBitPng(uint32_t width, uint32_t height) {
  const Bytes rows(static_cast<size_t>(height) * (1 + (width + 7) / 8), 0);  // filter 0, black
  return fixtures::PngOf(width, height, {1, 0, 0, 0, 0}, rows);
}

// A run-length BMP that ends its picture at once: every pixel colour 0.
Bytes RunLengthBmp(int width, int height) {
  fixtures::BmpSpec s;
  s.width = width, s.height = height, s.bits = 8, s.compression = 1, s.colorsUsed = 2;
  s.table = {0, 0, 0, 0, 255, 255, 255, 0};
  s.pixels = {0, 1};  // end of bitmap
  s.sizeImage = 2;
  return fixtures::MakeBmp(s);
}

void Marker(Bytes& b, uint8_t code, const Bytes& body) {
  fixtures::Append(b, {0xFF, code});
  fixtures::PutBe16(b, static_cast<unsigned>(body.size() + 2));
  fixtures::Append(b, body);
}

// A grey JPEG with arithmetic coding: no Huffman data bounds what a few bytes stand for.
Bytes ArithmeticJpeg(unsigned width, unsigned height) {
  Bytes b = {0xFF, 0xD8};
  Bytes quant = {0};
  fixtures::Append(quant, Bytes(64, 1));
  Marker(b, 0xDB, quant);
  Bytes frame = {8};
  fixtures::PutBe16(frame, height);
  fixtures::PutBe16(frame, width);
  fixtures::Append(frame, {1, 1, 0x11, 0});
  Marker(b, 0xC9, frame);  // SOF9: sequential, arithmetic
  Marker(b, 0xDA, {1, 1, 0x00, 0, 63, 0});
  fixtures::Append(b, Bytes(16, 0));
  fixtures::Append(b, {0xFF, 0xD9});
  return b;
}

class TextureBudget : public fixtures::TextureFolderTest {};

}  // namespace

TEST_F(TextureBudget, ClaimsPastTheBudgetAreRefusedAsTooLargeBeforeAnythingIsMade) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"zero-planes.iff", NoPlaneIff(16384, 16384)},  // 48 bytes
      {"one-bit.png", OneBitPng(16384, 16384)},       // 33 KB of 1-bit rows, 1 GiB at 32 bits
      {"runs.bmp", RunLengthBmp(16384, 16384)},
      {"arithmetic.jpg", ArithmeticJpeg(16384, 16384)},
      {"runs.tga", fixtures::MakeTga(10, 16384, 16384, 24, 0, {0xFF, 0, 0, 0})},
      {"claim.pgm", fixtures::Text("P5\n16384 16384\n255\n")},
      // One row more than 8192 x 8192, and a side longer than any reader takes.
      {"one-row-over.iff", NoPlaneIff(8192, 8193)},
      {"too-wide.iff", NoPlaneIff(16385, 1)},
      {"too-tall.pgm", fixtures::Text("P5\n1 20000\n255\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fixtures::WriteFile(c.name, c.file));
    const std::string failure = fixtures::RunInChild(
        [&]() -> std::string {
          kestrin::RecordingHost host;
          kestrin::ScopedHost scope(&host);
          const int64_t before = fixtures::PeakAddressSpaceKb();
          CMaterial material;
          material.m_textureName = c.name;
          if (material.LoadTexture()) return "loaded";
          const int64_t growth = fixtures::PeakAddressSpaceKb() - before;
          if (growth > kModestGrowthKb) return "took " + std::to_string(growth) + " KB";
          if (host.messages.size() != 1) return std::to_string(host.messages.size()) + " messages";
          const std::string first = kTextureMessage + "\n" + c.name + "\n";
          if (host.messages[0].rfind(first + kTooLarge, 0) != 0) {
            return "said " + kestrin::Cp932ToUtf8(host.messages[0]);
          }
          return "";
        },
        kSeconds, fixtures::kTestAddressSpace);
    EXPECT_EQ(failure, "");
  }
  EXPECT_LT(OneBitPng(16384, 16384).size(), 40'000u);
}

TEST_F(TextureBudget, PicturesJustInsideTheBoundLoad) {
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
  };
  const Case cases[] = {
      {"square.iff", NoPlaneIff(8192, 8192), 8192, 8192},
      {"one-bit.png", OneBitPng(8192, 8192), 8192, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fixtures::WriteFile(c.name, c.file));
    kestrin::RecordingHost host;
    kestrin::ScopedHost scope(&host);
    CMaterial material;
    material.m_textureName = c.name;
    ASSERT_TRUE(material.LoadTexture());
    EXPECT_TRUE(host.messages.empty());
    ASSERT_TRUE(material.m_image);
    EXPECT_EQ(material.m_image->GetWidth(), c.width);
    EXPECT_EQ(material.m_image->GetAbsHeight(), c.height);
    EXPECT_EQ(material.m_image->GetBitCount(), 24);
  }
}

TEST_F(TextureBudget, MaterialsOfOneLoadShareOnePictureAndOneMessagePerFile) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  // 8192 x 8192 at 24 bits is 192 MiB: six copies of it do not fit under the limit.
  ASSERT_TRUE(fixtures::WriteFile("inside.iff", NoPlaneIff(8192, 8192)));
  ASSERT_TRUE(fixtures::WriteFile("huge.iff", NoPlaneIff(16384, 16384)));
  std::string mqo = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 11 {\r\n";
  for (int i = 0; i < 11; ++i) {
    const char* texture = i < 6 ? "inside.iff" : i < 9 ? "huge.iff" : "missing.bmp";
    mqo += "\t\"m" + std::to_string(i) + "\" col(1 1 1 1) tex(\"" + texture + "\")\r\n";
  }
  mqo += "}\r\nEof\r\n";
  ASSERT_TRUE(fixtures::WriteFile("six.mqo", fixtures::Text(mqo)));
  const std::string path = (m_folder / "six.mqo").string();

  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        kestrin::RecordingHost host;
        kestrin::ScopedHost scope(&host);
        fixtures::LoggedScene logged(true);
        CCentigrade& scene = logged.scene;
        StepLog& log = logged.log;
        const int64_t before = fixtures::PeakAddressSpaceKb();
        if (!OpenMqoFile(scene, log, path, true).Succeeded()) return "not read";
        const int64_t growth = fixtures::PeakAddressSpaceKb() - before;
        // One picture and its 4-bit first form, with room to spare; not six.
        if (growth > 400 * 1024) return "took " + std::to_string(growth) + " KB";
        if (scene.m_materials.size() != 12) return std::to_string(scene.m_materials.size()) + " materials";
        const DibStream* shared = scene.m_materials[1].m_image.get();
        if (!shared || shared->GetWidth() != 8192 || shared->GetAbsHeight() != 8192) return "no picture";
        for (int i = 1; i <= 6; ++i) {
          if (scene.m_materials[i].m_image.get() != shared) return "material " + std::to_string(i) + " has its own";
          if (scene.m_materials[i].m_textureId != 0u) return "a texture name before any upload";
        }
        for (int i = 7; i <= 11; ++i) {
          const CMaterial& m = scene.m_materials[i];
          if (m.m_textureName.empty() || (m.m_image && !m.m_image->IsEmpty())) return "failed texture kept";
        }
        const std::vector<std::string> said = {
            kTextureMessage + "\nhuge.iff\n" +
                kestrin::Cp932("画像が大きすぎます（幅と高さは 16384 ピクセルまで、全体で 8192 × 8192 ピクセルまでです）。"),
            kTextureMessage + "\nmissing.bmp\n" + kestrin::ErrorText(ENOENT)};
        if (host.messages != said) {
          return std::to_string(host.messages.size()) + " messages, first " +
                 (host.messages.empty() ? "" : kestrin::Cp932ToUtf8(host.messages[0]));
        }
        // Each load says it again.
        host.messages.clear();
        if (!OpenMqoFile(scene, log, path, true).Succeeded()) return "not read again";
        if (host.messages != said) return "second load said " + std::to_string(host.messages.size());
        return "";
      },
      kSeconds, fixtures::kTestAddressSpace);
  EXPECT_EQ(failure, "");
}

namespace {

// An MQO of one triangle a material, the materials naming these textures.
std::string MqoNaming(const std::vector<std::string>& textures) {
  std::string mqo = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial " +
                    std::to_string(textures.size()) + " {\r\n";
  for (size_t i = 0; i < textures.size(); ++i) {
    mqo += "\t\"m" + std::to_string(i) + "\" col(1 1 1 1) tex(\"" + textures[i] + "\")\r\n";
  }
  mqo += "}\r\nEof\r\n";
  return mqo;
}

// Opens an MQO file as the program does, into a fresh scene.
bool OpenMqo(const std::string& path, CCentigrade& scene) {
  StepLog log(scene);
  fixtures::FakeStepList list;
  log.m_list = &list;
  log.StartNewDocument(true);
  return OpenMqoFile(scene, log, path, true).Succeeded();
}

// A run-length BMP of 8192 x 8192 with a full table: 1,080 bytes for 192 MiB decoded.
Bytes LargeRunLengthBmp() {
  fixtures::BmpSpec s;
  s.width = 8192, s.height = 8192, s.bits = 8, s.compression = 1, s.colorsUsed = 256;
  s.table.assign(1024, 0);
  s.pixels = {0, 1};
  s.sizeImage = 2;
  return fixtures::MakeBmp(s);
}

}  // namespace

TEST_F(TextureBudget, NamesThatReachOneFileShareOnePicture) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  const Bytes bmp = LargeRunLengthBmp();
  ASSERT_EQ(bmp.size(), 1080u);
  fs::create_directories(m_folder / "dir");
  ASSERT_TRUE(fixtures::WriteFile("tex.bmp", bmp));
  fs::create_hard_link(m_folder / "tex.bmp", m_folder / "link.bmp");
  const std::string here = m_folder.filename().string();
  // Twelve names of one file: letter case, "./", "../", a folder and back, a hard link.
  const std::vector<std::string> names = {
      "tex.bmp",      "./tex.BmP",   "../" + here + "/tex.bmp", "TEX.BMP",          "dir/../tex.bmp", ".//Tex.Bmp",
      "./dir/../TEX.bmp", "tEx.bMp", "../" + here + "/TEX.BMP", "dir\\..\\tex.bmp", "link.bmp",       "./LINK.BMP"};
  ASSERT_TRUE(fixtures::WriteFile("twelve.mqo", fixtures::Text(MqoNaming(names))));
  const std::string path = (m_folder / "twelve.mqo").string();
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        kestrin::RecordingHost host;
        kestrin::ScopedHost scope(&host);
        CCentigrade scene;
        const int64_t before = fixtures::PeakAddressSpaceKb();
        if (!OpenMqo(path, scene)) return "not read";
        const int64_t growth = fixtures::PeakAddressSpaceKb() - before;
        // The picture and its 8-bit first form, once; twelve of them would be 2.3 GiB.
        if (growth > 400 * 1024) return "took " + std::to_string(growth) + " KB";
        if (!host.messages.empty()) return "said " + kestrin::Cp932ToUtf8(host.messages[0]);
        if (scene.m_materials.size() != 13) return std::to_string(scene.m_materials.size()) + " materials";
        const DibStream* shared = scene.m_materials[1].m_image.get();
        if (!shared || shared->GetWidth() != 8192) return "no picture";
        for (size_t i = 1; i < scene.m_materials.size(); ++i) {
          if (scene.m_materials[i].m_image.get() != shared) return names[i - 1] + " has a picture of its own";
        }
        return "";
      },
      kSeconds, fixtures::kTestAddressSpace);
  EXPECT_EQ(failure, "");
}

TEST_F(TextureBudget, OneLoadsPicturesAreHeldToItsTotal) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  // Twenty files of 8192 x 8192, each named by two materials, under a total of two pictures.
  const Bytes bmp = LargeRunLengthBmp();
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "p" + std::to_string(i) + ".bmp";
    ASSERT_TRUE(fixtures::WriteFile(name, bmp));
    names.push_back(name);
  }
  for (int i = 0; i < 20; ++i) names.push_back("P" + std::to_string(i) + ".BMP");
  ASSERT_TRUE(fixtures::WriteFile("twenty.mqo", fixtures::Text(MqoNaming(names))));
  const std::string path = (m_folder / "twenty.mqo").string();
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        ::setenv("KESTRIN_TEXTURE_MEMORY", std::to_string(uint64_t{512} << 20).c_str(), 1);
        kestrin::RecordingHost host;
        kestrin::ScopedHost scope(&host);
        CCentigrade scene;
        const int64_t before = fixtures::PeakAddressSpaceKb();
        if (!OpenMqo(path, scene)) return "not read";
        const int64_t growth = fixtures::PeakAddressSpaceKb() - before;
        // Two pictures of 192 MiB and the 8-bit form of one more.
        if (growth > 600 * 1024) return "took " + std::to_string(growth) + " KB";
        int loaded = 0;
        for (size_t i = 1; i < scene.m_materials.size(); ++i) {
          const CMaterial& m = scene.m_materials[i];
          if (m.m_image && m.m_image->HasPixels()) ++loaded;
          if (m.m_textureName.empty()) return "a refused texture lost its name";
        }
        if (loaded != 4) return std::to_string(loaded) + " materials textured";
        // Once per file, naming it, with the memory message.
        if (host.messages.size() != 18) return std::to_string(host.messages.size()) + " messages";
        for (int i = 2; i < 20; ++i) {
          const std::string said = kTextureMessage + "\np" + std::to_string(i) + ".bmp\n" + kestrin::ErrorText(ENOMEM);
          if (host.messages[i - 2] != said) return "said " + kestrin::Cp932ToUtf8(host.messages[i - 2]);
        }
        // The next load has a total of its own.
        host.messages.clear();
        CCentigrade again;
        if (!OpenMqo(path, again) || again.m_materials[1].m_image->GetWidth() != 8192) return "not again";
        return host.messages.size() == 18 ? "" : "second load said " + std::to_string(host.messages.size());
      },
      kSeconds, fixtures::kTestAddressSpace);
  EXPECT_EQ(failure, "");
  EXPECT_LE(TextureLoadTotal(), uint64_t{2} << 30);
}

// Texture files that are not files: pipes, devices and huge sparse files named like pictures
// fail at once, through the own readers and through the decoder plug-ins alike.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/Host.h"
#include "scene/Document.h"
#include "scene/StepLog.h"
#include "support/ChildProcess.h"
#include "image/DibStream.h"

namespace fs = std::filesystem;

namespace {

const char* const kExtensions[] = {"tga", "bmp", "ppm", "iff", "png", "jpg"};

class TextureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("kestrin-texfiles-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }
  std::string Path(const std::string& name) const { return (m_folder / name).string(); }

  fs::path m_folder;
};

}  // namespace

TEST_F(TextureFiles, PipesAreRefusedWithoutWaiting) {
  for (const char* ext : kExtensions) ASSERT_EQ(::mkfifo(Path(std::string("x.") + ext).c_str(), 0600), 0);
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        for (const char* ext : kExtensions) {
          DibStream image;
          if (ReadTextureImage(Path(std::string("x.") + ext), image)) return std::string(ext) + " read";
        }
        return "";
      },
      60);
  EXPECT_EQ(failure, "");
}

// Opening a document whose textures beside it are a pipe and links to endless devices: each
// texture fails with the message and keeps its name, and nothing waits or fills memory.
TEST_F(TextureFiles, PipesAndDevicesBesideADocumentFailAtOnce) {
  if (!fixtures::kAddressSpaceLimitWorks) GTEST_SKIP() << "address-space limits do not hold under the sanitizer";
  const std::pair<const char*, const char*> textures[] = {
      {"pipe.tga", nullptr},       {"zero.tga", "/dev/zero"}, {"random.bmp", "/dev/urandom"},
      {"zero.png", "/dev/zero"},   {"zero.jpg", "/dev/zero"}, {"zero.ppm", "/dev/zero"},
  };
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  scene.m_materials.clear();
  for (const auto& [name, device] : textures) {
    if (device)
      ASSERT_EQ(::symlink(device, Path(name).c_str()), 0);
    else
      ASSERT_EQ(::mkfifo(Path(name).c_str(), 0600), 0);
    scene.m_materials.emplace_back().m_textureName = name;
  }
  std::string error;
  ASSERT_TRUE(SaveDocumentFile(Path("doc.velmar"), scene, &error)) << error;

  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        // As the open command does: the document's folder is the current directory.
        if (::chdir(m_folder.c_str()) != 0) return "no folder";
        kestrin::RecordingHost host;
        kestrin::ScopedHost scoped(&host);
        CCentigrade opened;
        CKestrinDoc doc;
        std::string why;
        if (!LoadDocumentFile("doc.velmar", opened, doc, &why)) return "document: " + why;
        for (CMaterial& material : opened.m_materials) {
          if (material.LoadTexture()) return material.m_textureName + " loaded";
          if (material.m_textureName.empty()) return "a name was lost";
        }
        return host.messages.size() == std::size(textures) ? "" : "messages: " + std::to_string(host.messages.size());
      },
      60, fixtures::kTestAddressSpace);
  EXPECT_EQ(failure, "");
}

// A sparse file of 3 GB is larger than any picture's encoding: refused before it is read.
TEST_F(TextureFiles, AHugeSparseFileIsRefusedUnread) {
  if (!fixtures::kAddressSpaceLimitWorks) GTEST_SKIP() << "address-space limits do not hold under the sanitizer";
  for (const char* ext : kExtensions) {
    const std::string path = Path(std::string("huge.") + ext);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // An uncompressed 32-bit TGA header of 16384 x 16384 pixels leads the TGA; the rest is a hole.
    const uint8_t tga[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x40, 32, 0x28};
    ASSERT_EQ(::write(fd, tga, sizeof tga), static_cast<ssize_t>(sizeof tga));
    ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
    ::close(fd);
  }
  const std::string failure = fixtures::RunInChild(
      [&]() -> std::string {
        for (const char* ext : kExtensions) {
          DibStream image;
          if (ReadTextureImage(Path(std::string("huge.") + ext), image)) return std::string(ext) + " read";
        }
        return "";
      },
      60, fixtures::kTestAddressSpace);
  EXPECT_EQ(failure, "");
}

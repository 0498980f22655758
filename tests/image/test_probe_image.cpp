// kestrin-probe image FILE: size, bits and the SHA-256 of the RGBA pixels, top row first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/Shell.h"

#include "tests/support/ImageFixtures.h"
#include "image/DibStream.h"

namespace fs = std::filesystem;

namespace {

using fixtures::Shell;

}  // namespace

TEST(ProbeImage, PrintsSizeBitsAndTheDigestOfTheRgbaPixels) {
  const std::string probe = KESTRIN_BINARY_DIR "/bin/kestrin-probe";
  if (access(probe.c_str(), X_OK) != 0 || access("/usr/bin/sha256sum", X_OK) != 0) {
    GTEST_SKIP() << "needs the probe and sha256sum";
  }
  fs::path dir = fs::temp_directory_path() / ("kestrin-probe-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // 3x2, 24 bits, bottom-up in the file; 70 pixels wide as well, so the digest spans blocks.
  for (int width : {3, 70}) {
    fixtures::BmpSpec s;
    s.width = width, s.height = 2, s.bits = 24;
    s.pixels.resize(DibStride(width, 24) * 2);
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>(i * 7);
    fixtures::Bytes file = fixtures::MakeBmp(s);
    std::string bmp = (dir / "p.BMP").string();
    ASSERT_TRUE(fixtures::WriteFile(bmp, file));
    DibStream image;
    ASSERT_TRUE(ReadBmpMemory(file.data(), file.size(), image));
    std::vector<uint8_t> rgba = image.ToRgba();
    std::string raw = (dir / "p.rgba").string();
    ASSERT_TRUE(fixtures::WriteFile(raw, rgba));
    std::string digest = Shell("/usr/bin/sha256sum '" + raw + "'").substr(0, 64);
    EXPECT_EQ(Shell(probe + " image '" + bmp + "'"),
              std::to_string(width) + " 2 24 sha256=" + digest + "\n");
  }
  // A failure gives the reason the texture message gives.
  EXPECT_EQ(Shell(probe + " image '" + (dir / "missing.bmp").string() + "' 2>&1"),
            "failed: kestrin-probe: cannot decode " + (dir / "missing.bmp").string() +
                ": ファイルまたはフォルダーが見つかりません。\n");
  fixtures::BmpSpec wide;
  wide.width = 16385;
  ASSERT_TRUE(fixtures::WriteFile((dir / "wide.bmp").string(), fixtures::MakeBmp(wide)));
  EXPECT_NE(Shell(probe + " image '" + (dir / "wide.bmp").string() + "' 2>&1").find(": 画像が大きすぎます"),
            std::string::npos);
  fs::remove_all(dir);
}

// Replays the image fuzz corpora (tests/fuzz/corpus/<name>/) through the fuzz targets' own
// entries, so every seed and every crash once found runs in CI.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/DecoderPlugin.h"
#include "tests/support/ImageFuzz.h"
#include "image/ProgramFolder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<uint8_t>> Corpus(const std::string& name) {
  std::vector<std::vector<uint8_t>> files;
  fs::path folder = fs::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus" / name;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return files;
}

using Plugin = fixtures::DecoderPlugin;

}  // namespace

TEST(ImageFuzzCorpus, ReadersReplayTheirCorpora) {
  const std::pair<const char*, imagefuzz::Reader> readers[] = {
      {"bmp", ReadBmpMemory}, {"tga", ReadTgaMemory}, {"pnm", ReadPnmMemory}, {"iff", ReadIffMemory}};
  for (const auto& [name, reader] : readers) {
    auto files = Corpus(name);
    EXPECT_FALSE(files.empty()) << name;
    for (const auto& bytes : files) imagefuzz::Run(reader, bytes.data(), bytes.size());
  }
}

TEST(ImageFuzzCorpus, PluginsReplayTheirCorpora) {
  Plugin jpeg("mlibjpg.so", "LoadJPGMemory"), png("mlibpng.so", "LoadPNGMemory");
  ASSERT_NE(jpeg.Entry(), nullptr) << "mlibjpg.so not found in " << kestrin::PluginDirectory();
  ASSERT_NE(png.Entry(), nullptr) << "mlibpng.so not found in " << kestrin::PluginDirectory();
  auto jpegFiles = Corpus("mlibjpg"), pngFiles = Corpus("mlibpng");
  EXPECT_FALSE(jpegFiles.empty());
  EXPECT_FALSE(pngFiles.empty());
  for (const auto& bytes : jpegFiles) {
    imagefuzz::Jpeg(reinterpret_cast<LoadJpgMemoryFunction>(jpeg.Entry()), bytes.data(), bytes.size());
  }
  for (const auto& bytes : pngFiles) {
    imagefuzz::Png(reinterpret_cast<LoadPngMemoryFunction>(png.Entry()), bytes.data(), bytes.size());
  }
}

TEST(ImageFuzzCorpus, AMissingPluginMakesItsFormatFail) {
  const char* previous = std::getenv("KESTRIN_PLUGIN_DIR");
  std::string saved = previous ? previous : "";
  fs::path empty = fs::temp_directory_path() / ("kestrin-no-plugins-" + std::to_string(getpid()));
  fs::create_directories(empty);
  setenv("KESTRIN_PLUGIN_DIR", empty.c_str(), 1);
  fs::path jpg = fs::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus/mlibjpg/colour.jpg";
  fs::path png = fs::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus/mlibpng/rgb.png";
  DibStream image;
  EXPECT_FALSE(LoadJpegWithDll(jpg.string(), image));
  EXPECT_FALSE(LoadPngWithDll(png.string(), image));
  if (previous) {
    setenv("KESTRIN_PLUGIN_DIR", saved.c_str(), 1);
  } else {
    unsetenv("KESTRIN_PLUGIN_DIR");
  }
  EXPECT_TRUE(LoadJpegWithDll(jpg.string(), image));
  EXPECT_TRUE(LoadPngWithDll(png.string(), image));
  fs::remove(empty);
}

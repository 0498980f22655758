// Replays the image fuzz corpora (tests/fuzz/corpus/<name>/) and the empty input through the
// fuzz targets' own entries, so every seed and every crash once found runs in CI.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/DecoderPlugin.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ImageFuzz.h"
#include "platform/ProgramFolder.h"

namespace fs = std::filesystem;

namespace {

using Plugin = fixtures::DecoderPlugin;

}  // namespace

// Each corpus input goes through the same entry its fuzz target uses, and the entry must return
// zero. The four built-in readers are passed in directly. The JPEG and PNG decoders are looked up
// in shared libraries in the plugin directory. The last test points KESTRIN_PLUGIN_DIR at an empty
// temporary folder so both plugin loads fail, then restores the variable and expects the same
// files to load.
TEST(ImageFuzzCorpus, ReadersReplayTheirCorpora) {
  const std::pair<const char*, imagefuzz::Reader> readers[] = {
      {"bmp", ReadBmpMemory}, {"tga", ReadTgaMemory}, {"pnm", ReadPnmMemory}, {"iff", ReadIffMemory}};
  for (const auto& [name, reader] : readers) {
    for (const fixtures::FuzzInput& input : fixtures::FuzzInputs(name)) {
      SCOPED_TRACE(std::string(name) + "/" + input.name);
      EXPECT_EQ(imagefuzz::Run(reader, input.bytes.data(), input.bytes.size()), 0);
    }
  }
}

TEST(ImageFuzzCorpus, PluginsReplayTheirCorpora) {
  // A null Entry() means the library or its symbol was not found; the ASSERTs end the test before
  // the loops below could call through a null pointer.
  Plugin jpeg("mlibjpg.so", "LoadJPGMemory"), png("mlibpng.so", "LoadPNGMemory");
  ASSERT_NE(jpeg.Entry(), nullptr) << "mlibjpg.so not found in " << kestrin::PluginDirectory();
  ASSERT_NE(png.Entry(), nullptr) << "mlibpng.so not found in " << kestrin::PluginDirectory();
  for (const fixtures::FuzzInput& input : fixtures::FuzzInputs("mlibjpg")) {
    SCOPED_TRACE("mlibjpg/" + input.name);
    EXPECT_EQ(imagefuzz::Jpeg(reinterpret_cast<LoadJpgMemoryFunction>(jpeg.Entry()), input.bytes.data(),
                              input.bytes.size()),
              0);
  }
  for (const fixtures::FuzzInput& input : fixtures::FuzzInputs("mlibpng")) {
    SCOPED_TRACE("mlibpng/" + input.name);
    EXPECT_EQ(imagefuzz::Png(reinterpret_cast<LoadPngMemoryFunction>(png.Entry()), input.bytes.data(),
                             input.bytes.size()),
              0);
  }
}

TEST(ImageFuzzCorpus, AMissingPluginMakesItsFormatFail) {
  const char* previous = std::getenv("KESTRIN_PLUGIN_DIR");
  // Copied out because the pointer getenv returned may not stay valid after the setenv below.
  std::string saved = previous ? previous : "";
  // The process id in the name keeps test processes running at once from sharing one folder.
  fs::path empty = fs::temp_directory_path() / ("kestrin-no-plugins-" + std::to_string(getpid()));
  fs::create_directories(empty);
  setenv("KESTRIN_PLUGIN_DIR", empty.c_str(), 1);
  fs::path jpg = fs::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus/mlibjpg/colour.jpg";
  fs::path png = fs::path(KESTRIN_SOURCE_DIR) / "tests/fuzz/corpus/mlibpng/rgb.png";
  DibStream image;
  EXPECT_FALSE(LoadJpegWithDll(jpg.string(), image));
  EXPECT_FALSE(LoadPngWithDll(png.string(), image));
  // An unset variable is unset again rather than left empty, so the loads below see the
  // environment the test started with.
  if (previous) {
    setenv("KESTRIN_PLUGIN_DIR", saved.c_str(), 1);
  } else {
    unsetenv("KESTRIN_PLUGIN_DIR");
  }
  // Loading the same files again shows the two failures above came from the empty directory, not
  // from the files.
  EXPECT_TRUE(LoadJpegWithDll(jpg.string(), image));
  EXPECT_TRUE(LoadPngWithDll(png.string(), image));
  fs::remove(empty);
}

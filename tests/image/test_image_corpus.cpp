// Real images: every supported file decodes to ImageMagick's pixels (apart from the
// departures below), every unsupported variant and every damaged file fails cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "tests/support/ImageFixtures.h"
#include "image/DibStream.h"

namespace fs = std::filesystem;
using fixtures::Bytes;

namespace {

// The reference decoder: ImageMagick 6 by its full name (plain "convert" may be something else).
const char* const kConvert = "/usr/bin/convert-im6.q16";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const fs::path& p) {
  std::string e = Lower(p.extension().string());
  return e.empty() ? e : e.substr(1);
}

bool IsImageExtension(const std::string& e) {
  static const std::set<std::string> known = {"bmp", "tga", "ppm", "pgm", "pnm", "pbm", "iff",
                                              "jpg", "jpeg", "png"};
  return known.count(e) != 0;
}

// Why our readers do not take a file, judged from its header alone; empty when they should.
std::string UnsupportedReason(const fs::path& path, const Bytes& b) {
  std::string e = Extension(path);
  if (e != "bmp" && e != "tga" && e != "ppm" && e != "pgm" && e != "iff" && e != "jpg" && e != "png") {
    return "extension not read";
  }
  if (e == "bmp") {
    if (b.size() < 54) return "truncated";
    uint32_t headerSize = b[14] | b[15] << 8 | b[16] << 16 | static_cast<uint32_t>(b[17]) << 24;
    unsigned bits = b[28] | b[29] << 8;
    uint32_t compression = b[30] | b[31] << 8 | b[32] << 16 | static_cast<uint32_t>(b[33]) << 24;
    if (headerSize != 40) return "not a 40-byte header (OS/2, V4, V5, ...)";
    if (compression != 0 && compression != 1) return "compression other than BI_RGB and BI_RLE8";
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return "bit count";
  }
  if (e == "tga") {
    if (b.size() < 18) return "truncated";
    int type = b[2], mapBits = b[7], depth = b[16];
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10) return "image type (11: grey RLE)";
    if ((type == 1 || type == 9) && mapBits != 24) return "colour map entries other than 24 bits";
    if (type == 3 && depth != 8) return "grey with alpha";
  }
  if (e == "ppm" || e == "pgm") {
    std::string text(b.begin(), b.begin() + std::min<size_t>(b.size(), 512));
    std::string magic = text.substr(0, 3);
    if (magic != "P2\n" && magic != "P3\n" && magic != "P5\n" && magic != "P6\n") return "PNM variant";
    // Header lines: magic, comments, size, maximum value.
    std::vector<std::string> lines;
    size_t pos = 0;
    while (lines.size() < 16 && pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) break;
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    size_t i = 1;
    while (i < lines.size() && !lines[i].empty() && lines[i][0] == '#') ++i;
    if (i + 1 >= lines.size()) return "truncated header";
    int w = 0, h = 0, max = 0;
    std::sscanf(lines[i].c_str(), "%d %d", &w, &h);
    std::sscanf(lines[i + 1].c_str(), "%d", &max);
    if (max > 255) return "two-byte samples";
    size_t header = 0;
    for (size_t k = 0; k <= i + 1; ++k) header += lines[k].size() + 1;
    size_t need = static_cast<size_t>(w) * h * (magic == "P6\n" ? 3 : 1);
    if ((magic == "P5\n" || magic == "P6\n") && b.size() < header + need) return "truncated pixels";
  }
  return {};
}

// A PNG without its gamma and colour-space chunks: ImageMagick converts by them, our decoder
// delivers the stored samples (as the texture upload did).
Bytes StripPngColorChunks(const Bytes& png) {
  Bytes out(png.begin(), png.begin() + std::min<size_t>(8, png.size()));
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    size_t length = static_cast<size_t>(png[pos]) << 24 | png[pos + 1] << 16 | png[pos + 2] << 8 | png[pos + 3];
    std::string type(png.begin() + pos + 4, png.begin() + pos + 8);
    size_t end = std::min(png.size(), pos + 12 + length);
    if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP") {
      out.insert(out.end(), png.begin() + pos, png.begin() + end);
    }
    pos = end;
  }
  return out;
}

// The reference RGBA pixels (top row first); false when ImageMagick refuses the file.
bool ReferencePixels(const fs::path& path, Bytes& rgba) {
  fs::path input = path;
  fs::path temporary;
  if (Extension(path) == "png") {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    temporary = fs::temp_directory_path() / ("kestrin-ref-" + std::to_string(getpid()) + ".png");
    fixtures::WriteFile(temporary.string(), StripPngColorChunks(bytes));
    input = temporary;
  }
  std::string command = std::string(kConvert) + " '" + input.string() + "' -auto-orient -depth 8 rgba:- 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  rgba.clear();
  if (pipe) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) rgba.insert(rgba.end(), buffer, buffer + n);
  }
  int status = pipe ? pclose(pipe) : -1;
  if (!temporary.empty()) fs::remove(temporary);
  return status == 0 && !rgba.empty();
}

std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && IsImageExtension(Extension(entry.path()))) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(ImageCorpus, SupportedFilesMatchTheReferenceDecoder) {
  SKIP_WITHOUT_TEST_DATA();
  if (access(kConvert, X_OK) != 0) GTEST_SKIP() << kConvert << " is not installed";
  std::vector<fs::path> files = FilesUnder(fs::path(fixtures::TestDataFolder()) / "images");
  if (files.empty()) GTEST_SKIP() << "no images under " << fixtures::TestDataFolder();
  int compared = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason = UnsupportedReason(path, bytes);
    DibStream image;
    bool ok = ReadTextureImage(path.string(), image);
    if (!reason.empty()) {
      EXPECT_FALSE(ok) << "read although unsupported: " << reason;
      EXPECT_TRUE(image.IsEmpty());
      continue;
    }
    ASSERT_TRUE(ok) << "a supported file failed";
    Bytes ours = image.ToRgba();
    Bytes reference;
    // ImageMagick refuses some files we read (an oversized palette): nothing to compare.
    if (!ReferencePixels(path, reference)) continue;
    ASSERT_EQ(ours.size(), reference.size());
    // 5-5-5 pixels are widened by a shift (as the texture upload did), ImageMagick scales:
    // the top five bits agree. Their sixteenth bit (a TGA's attribute bit) is not alpha here.
    bool fiveBits = image.GetBitCount() == 16;
    uint8_t mask = fiveBits ? 0xF8 : 0xFF;
    // 16-bit PNG samples: converters differ by one in rounding to 8 bits.
    bool sixteenBitPng = Extension(path) == "png" && bytes.size() > 24 && bytes[24] == 16;
    int tolerance = sixteenBitPng ? 1 : 0;
    size_t mismatches = 0, first = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      uint8_t a = ours[i], b = reference[i];
      bool alpha = i % 4 == 3;
      bool same = alpha ? (std::abs(a - b) <= tolerance || fiveBits)
                        : std::abs((a & mask) - (b & mask)) <= tolerance;
      if (!same && mismatches++ == 0) first = i;
    }
    EXPECT_EQ(mismatches, 0u) << "first at byte " << first << ": ours " << int(ours[first]) << ", reference "
                              << int(reference[first]);
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(ImageCorpus, DamagedFilesFailCleanly) {
  SKIP_WITHOUT_TEST_DATA();
  // Header fields that no reader uses (the resolution, and the image size of rows that are
  // all there) are no damage to us.
  const std::set<std::string> harmless = {"bmpsuite_b_baddens1.bmp", "bmpsuite_b_baddens2.bmp",
                                          "bmpsuite_b_badbitssize.bmp"};
  std::vector<fs::path> files = FilesUnder(fs::path(fixtures::TestDataFolder()) / "bad");
  if (files.empty()) GTEST_SKIP() << "no files under " << fixtures::TestDataFolder() << "/bad";
  for (const fs::path& path : files) {
    DibStream image;
    bool ok = ReadTextureImage(path.string(), image);
    if (harmless.count(path.filename().string())) {
      EXPECT_TRUE(ok) << path;
      continue;
    }
    EXPECT_FALSE(ok) << path;
    EXPECT_TRUE(image.IsEmpty()) << path;
  }
}

#pragma once
// Small image files built byte by byte for reader tests, and the test data folders.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/Records.h"
#include "support/TestData.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutLe32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutBe16(Bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void PutBe32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct BmpSpec {
  int32_t width = 1, height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  uint32_t colorsUsed = 0;
  uint32_t sizeImage = 0;
  uint16_t planes = 1;
  Bytes table;   // colour table bytes (blue, green, red, 0 each)
  Bytes pixels;  // pixel data as stored in the file
};

// A BMP file: file header, info header (zero-padded to headerSize), table, pixels.
inline Bytes MakeBmp(const BmpSpec& s) {
  uint32_t offBits = 14 + s.headerSize + static_cast<uint32_t>(s.table.size());
  Bytes b = {'B', 'M'};
  PutLe32(b, offBits + static_cast<uint32_t>(s.pixels.size()));
  PutLe32(b, 0);
  PutLe32(b, offBits);
  PutLe32(b, s.headerSize);
  PutLe32(b, static_cast<uint32_t>(s.width));
  PutLe32(b, static_cast<uint32_t>(s.height));
  PutLe16(b, s.planes);
  PutLe16(b, s.bits);
  PutLe32(b, s.compression);
  PutLe32(b, s.sizeImage);
  PutLe32(b, 2835);
  PutLe32(b, 2835);
  PutLe32(b, s.colorsUsed);
  PutLe32(b, 0);
  b.resize(14 + s.headerSize, 0);
  Append(b, s.table);
  Append(b, s.pixels);
  return b;
}

// An 18-byte TGA header followed by the body.
inline Bytes MakeTga(uint8_t type, int width, int height, uint8_t depth, uint8_t descriptor, const Bytes& body,
                     uint8_t mapType = 0, uint16_t mapLength = 0, uint8_t mapBits = 0) {
  Bytes b = {0, mapType, type};
  PutLe16(b, 0);
  PutLe16(b, mapLength);
  b.push_back(mapBits);
  PutLe16(b, 0);
  PutLe16(b, 0);
  PutLe16(b, static_cast<unsigned>(width));
  PutLe16(b, static_cast<unsigned>(height));
  b.push_back(depth);
  b.push_back(descriptor);
  Append(b, body);
  return b;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A PNG chunk: its length, type, data and the CRC of type and data.
inline Bytes PngChunk(const char* type, const Bytes& data) {
  Bytes b;
  PutBe32(b, static_cast<uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  Append(typed, data);
  Append(b, typed);
  PutBe32(b, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  return b;
}

// A PNG of `width` x `height` whose header ends in `fields` (depth, colour type, compression,
// filter, interlace) and whose one IDAT chunk holds `rows` deflated.
inline Bytes PngOf(uint32_t width, uint32_t height, const Bytes& fields, const Bytes& rows) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBe32(header, width);
  PutBe32(header, height);
  Append(header, fields);
  Append(png, PngChunk("IHDR", header));
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  Bytes packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9), Z_OK);
  packed.resize(size);
  Append(png, PngChunk("IDAT", packed));
  Append(png, PngChunk("IEND", {}));
  return png;
}

// A 2x2 8-bit palette BMP, a picture every load can read.
inline Bytes SmallBmp() {
  BmpSpec s;
  s.width = 2, s.height = 2, s.bits = 8, s.colorsUsed = 2;
  s.table = {0, 0, 255, 0, 255, 0, 0, 0};
  s.pixels = {0, 1, 0, 0, 1, 0, 0, 0};
  return MakeBmp(s);
}

// An IFF chunk: id, big-endian size, body, a pad byte for an odd size.
inline Bytes Chunk(const char* id, const Bytes& body) {
  Bytes b(id, id + 4);
  PutBe32(b, static_cast<uint32_t>(body.size()));
  Append(b, body);
  if (body.size() & 1) b.push_back(0);
  return b;
}

inline Bytes Bmhd(int width, int height, int planes, int compression, int masking = 0) {
  Bytes b;
  PutBe16(b, static_cast<unsigned>(width));
  PutBe16(b, static_cast<unsigned>(height));
  PutBe16(b, 0);
  PutBe16(b, 0);
  b.push_back(static_cast<uint8_t>(planes));
  b.push_back(static_cast<uint8_t>(masking));
  b.push_back(static_cast<uint8_t>(compression));
  b.push_back(0);
  PutBe16(b, 0);
  b.push_back(1);
  b.push_back(1);
  PutBe16(b, static_cast<unsigned>(width));
  PutBe16(b, static_cast<unsigned>(height));
  return b;
}

inline Bytes Ilbm(const Bytes& chunks) {
  Bytes form = Text("ILBM");
  Append(form, chunks);
  return Chunk("FORM", form);
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Runs each test in a fresh temporary folder as the current directory, and takes the texture
// names its materials left for GL, so no test sees another's.
class TextureFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    m_folder = std::filesystem::temp_directory_path() /
               ("kestrin-texture-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_folder);
    std::filesystem::current_path(m_folder);
  }
  void TearDown() override {
    std::filesystem::current_path(m_previous);
    std::filesystem::remove_all(m_folder);
    TakeOrphanedTextureNames();
  }

  std::filesystem::path m_previous, m_folder;
};

}  // namespace fixtures

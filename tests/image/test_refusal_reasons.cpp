// The reason a reader gives for a picture it refuses, judged from the header alone: past the
// texture budget (sides past 16384 pixels, or more than 8192 x 8192 in all) it is too large,
// whatever the format and whatever the size field can hold; in a coding of its format that the
// reader does not decode, that coding is not read (before the size is looked at); otherwise a
// refusal means damage. Every reader, every value of its size fields. The files are built here.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/DibStream.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "platform/ProgramFolder.h"
#include "scene/Records.h"
#include "tests/support/DecoderPlugin.h"
#include "tests/support/ImageFixtures.h"

namespace {

using fixtures::Bytes;

enum class Reason { Loads, Damaged, TooLarge, Coding, NotThisFormat };

const char* Name(Reason r) {
  switch (r) {
    case Reason::Loads: return "loads";
    case Reason::Damaged: return "damaged";
    case Reason::TooLarge: return "too large";
    case Reason::Coding: return "coding not read";
    case Reason::NotThisFormat: return "not this format";
  }
  return "?";
}

Reason ReasonOf(bool ok, const DibStream& image) {
  if (ok) return Reason::Loads;
  switch (image.m_refusal) {
    case ImageRefusal::TooLarge: return Reason::TooLarge;
    case ImageRefusal::UnsupportedCoding: return Reason::Coding;
    case ImageRefusal::Unsupported: return Reason::NotThisFormat;
    default: return Reason::Damaged;
  }
}

// ---- files of each format, whole for the size they claim ----

Bytes Bmp(uint32_t width, uint32_t height) {
  fixtures::BmpSpec s;
  s.width = static_cast<int32_t>(width), s.height = static_cast<int32_t>(height), s.bits = 8, s.colorsUsed = 1;
  s.table = {9, 9, 9, 0};
  const int64_t w = s.width, h = s.height < 0 ? -int64_t{s.height} : s.height;
  if (w >= 1 && w * h <= 65536) s.pixels.assign(static_cast<size_t>((w + 3) / 4 * 4 * h), 0);
  return fixtures::MakeBmp(s);
}

Bytes Tga(uint32_t width, uint32_t height) {
  const uint64_t pixels = uint64_t{width} * height;
  return fixtures::MakeTga(3, static_cast<int>(width), static_cast<int>(height), 8, 0,
                           Bytes(pixels <= 65536 ? static_cast<size_t>(pixels) : 16, 7));
}

Bytes Pgm(const std::string& width, const std::string& height, uint64_t pixels) {
  Bytes b = fixtures::Text("P5\n" + width + " " + height + "\n255\n");
  b.resize(b.size() + (pixels <= 65536 ? pixels : 16), 7);
  return b;
}

Bytes Iff(uint32_t width, uint32_t height) {
  const uint64_t body = uint64_t{(width + 15) / 16} * 2 * height;
  Bytes chunks = fixtures::Chunk("BMHD", fixtures::Bmhd(static_cast<int>(width), static_cast<int>(height), 1, 0));
  fixtures::Append(chunks, fixtures::Chunk("BODY", Bytes(body <= 65536 ? static_cast<size_t>(body) : 16, 0)));
  return fixtures::Ilbm(chunks);
}

void Marker(Bytes& b, uint8_t code, const Bytes& body) {
  fixtures::Append(b, {0xFF, code});
  fixtures::PutBe16(b, static_cast<unsigned>(body.size() + 2));
  fixtures::Append(b, body);
}

// A grey JPEG whose one-symbol Huffman tables code every block in two bits (a DC difference of
// 0, an end of block), so each zero byte of data is four blocks of mid grey. `frame` is the
// frame marker and `precision` its sample precision; a lossless frame (SOF3, SOF11) takes the
// same tables and data as predictor 1 with every difference 0.
Bytes Jpeg(uint32_t width, uint32_t height, uint8_t frame = 0xC0, uint8_t precision = 8, const Bytes& before = {}) {
  Bytes b = {0xFF, 0xD8};
  fixtures::Append(b, before);
  Bytes quant = {0};
  fixtures::Append(quant, Bytes(64, 1));
  Marker(b, 0xDB, quant);
  Bytes head = {precision};
  fixtures::PutBe16(head, height);
  fixtures::PutBe16(head, width);
  fixtures::Append(head, {1, 1, 0x11, 0});
  Marker(b, frame, head);
  for (uint8_t table : {0x00, 0x10}) {
    Bytes huffman = {table, 1};
    fixtures::Append(huffman, Bytes(15, 0));
    huffman.push_back(0);
    Marker(b, 0xC4, huffman);
  }
  const bool lossless = frame == 0xC3 || frame == 0xCB;
  Marker(b, 0xDA, lossless ? Bytes{1, 1, 0x00, 1, 0, 0} : Bytes{1, 1, 0x00, 0, 63, 0});
  const uint64_t units = lossless ? uint64_t{width} * height : uint64_t{(width + 7) / 8} * ((height + 7) / 8) * 2;
  fixtures::Append(b, Bytes(units <= 65536 * 8 ? static_cast<size_t>((units + 7) / 8) : 16, 0));
  fixtures::Append(b, {0xFF, 0xD9});
  return b;
}

// An 8-bit grey PNG; its rows only when they are few.
Bytes Png(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t colourType = 0, uint8_t interlace = 0) {
  const uint64_t rowBytes = 1 + uint64_t{width};
  const Bytes rows(rowBytes * height <= 65536 * 2 ? static_cast<size_t>(rowBytes * height) : 16, 0);
  return fixtures::PngOf(width, height, {depth, colourType, 0, 0, interlace}, rows);
}

// ---- the readers ----

using Reader = std::function<bool(const Bytes&, DibStream&)>;

struct Decoders {
  fixtures::DecoderPlugin jpeg{"mlibjpg.so", "LoadJPGMemory"};
  fixtures::DecoderPlugin png{"mlibpng.so", "LoadPNGMemory"};
};

Reason Judge(const Reader& read, const Bytes& file) {
  DibStream image;
  const bool ok = read(file, image);
  if (!ok) {
    EXPECT_TRUE(image.IsEmpty());
  }
  return ReasonOf(ok, image);
}

struct Format {
  const char* name;
  Reader read;
  std::function<Bytes(uint32_t, uint32_t)> make;
  uint64_t fieldMax;  // the largest value the size fields hold
};

std::vector<Format> Formats(const Decoders& decoders) {
  auto jpeg = decoders.jpeg.Entry<LoadJpgMemoryFunction>();
  auto png = decoders.png.Entry<LoadPngMemoryFunction>();
  return {
      {"BMP", [](const Bytes& f, DibStream& i) { return ReadBmpMemory(f.data(), f.size(), i); }, Bmp, UINT32_MAX},
      {"TGA", [](const Bytes& f, DibStream& i) { return ReadTgaMemory(f.data(), f.size(), i); }, Tga, 65535},
      {"PGM", [](const Bytes& f, DibStream& i) { return ReadPnmMemory(f.data(), f.size(), i); },
       [](uint32_t w, uint32_t h) { return Pgm(std::to_string(w), std::to_string(h), uint64_t{w} * h); }, UINT32_MAX},
      {"IFF", [](const Bytes& f, DibStream& i) { return ReadIffMemory(f.data(), f.size(), i); }, Iff, 65535},
      {"JPEG", [jpeg](const Bytes& f, DibStream& i) { return LoadJpegFromMemory(jpeg, f.data(), f.size(), i); },
       [](uint32_t w, uint32_t h) { return Jpeg(w, h); }, 65535},
      {"PNG", [png](const Bytes& f, DibStream& i) { return LoadPngFromMemory(png, f.data(), f.size(), i); },
       [](uint32_t w, uint32_t h) { return Png(w, h); }, UINT32_MAX},
  };
}

// What a side of `value` (the other side 1) must give.
Reason ExpectedForSide(const std::string& format, bool heightField, uint64_t value) {
  if (format == "BMP") {
    // Signed fields: a negative width is no picture; a negative height is a top-down picture.
    const int32_t stored = static_cast<int32_t>(static_cast<uint32_t>(value));
    if (!heightField && stored < 1) return Reason::Damaged;
    if (heightField && stored == 0) return Reason::Damaged;
    const int64_t side = stored < 0 ? -int64_t{stored} : stored;
    return side <= kMaxImageSide ? Reason::Loads : Reason::TooLarge;
  }
  if (value == 0) return Reason::Damaged;
  if (format == "PNG" && value > 0x7FFFFFFF) return Reason::Damaged;  // no PNG's size
  return value <= kMaxImageSide ? Reason::Loads : Reason::TooLarge;
}

class RefusalReasons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_decoders.jpeg.Entry(), nullptr) << "mlibjpg.so not found in " << kestrin::PluginDirectory();
    ASSERT_NE(m_decoders.png.Entry(), nullptr) << "mlibpng.so not found in " << kestrin::PluginDirectory();
  }
  Decoders m_decoders;
};

}  // namespace

// A JPEG of 65,501 pixels a side (past libjpeg's own 65,500) and a TGA of 40,000 (its unsigned
// 16-bit width read as signed) were refused as damaged; a PNG past libpng's own million and a
// PGM past the int range likewise.
TEST_F(RefusalReasons, EverySideOfEveryFormatGivesTheRightReason) {
  const uint64_t values[] = {0,     1,     16384, 16385,      32767,      32768,      40000,     65500,
                             65501, 65535, 65536, 1000001,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  for (const Format& format : Formats(m_decoders)) {
    for (bool heightField : {false, true}) {
      for (uint64_t value : values) {
        if (value > format.fieldMax) continue;
        const uint32_t v = static_cast<uint32_t>(value);
        const Bytes file = heightField ? format.make(1, v) : format.make(v, 1);
        const Reason expected = ExpectedForSide(format.name, heightField, value);
        EXPECT_EQ(Name(Judge(format.read, file)), std::string(Name(expected)))
            << format.name << (heightField ? " height " : " width ") << value;
      }
    }
    // The budget in all: one row more than 8192 x 8192, and both sides at the limit.
    EXPECT_EQ(Name(Judge(format.read, format.make(8192, 8193))), std::string("too large")) << format.name;
    EXPECT_EQ(Name(Judge(format.read, format.make(16384, 16384))), std::string("too large")) << format.name;
    EXPECT_EQ(Name(Judge(format.read, format.make(256, 256))), std::string("loads")) << format.name;
  }
  // A size in text holds any number: past the int range, and past 64 bits, it is too large; a
  // negative one is no picture.
  const Reader pnm = [](const Bytes& f, DibStream& i) { return ReadPnmMemory(f.data(), f.size(), i); };
  EXPECT_EQ(Judge(pnm, Pgm("99999999999", "1", 0)), Reason::TooLarge);
  EXPECT_EQ(Judge(pnm, Pgm("1", "123456789012345678901234567890", 0)), Reason::TooLarge);
  EXPECT_EQ(Judge(pnm, Pgm("-5", "1", 0)), Reason::Damaged);
  EXPECT_EQ(Judge(pnm, Pgm("1", "-99999999999", 0)), Reason::Damaged);
}

// Codings of each format that its reader does not decode are said to be so, before the size
// is judged; values no file of the format holds are damage; another kind of file is not one of
// this format.
TEST_F(RefusalReasons, CodingsNotReadAreSaidToBeSo) {
  const std::vector<Format> formats = Formats(m_decoders);
  const Reader& bmp = formats[0].read;
  const Reader& tga = formats[1].read;
  const Reader& pnm = formats[2].read;
  const Reader& iff = formats[3].read;
  const Reader& jpeg = formats[4].read;
  const Reader& png = formats[5].read;
  auto bmpWith = [](std::function<void(fixtures::BmpSpec&)> change) {
    fixtures::BmpSpec s;
    s.width = 2, s.height = 2, s.bits = 8, s.colorsUsed = 2, s.table = {0, 0, 0, 0, 255, 255, 255, 0};
    s.pixels = Bytes(8, 1);
    change(s);
    return fixtures::MakeBmp(s);
  };
  auto ilbm = [](const char* kind, int planes, int width) {
    Bytes form = fixtures::Text(kind);
    fixtures::Append(form, fixtures::Chunk("BMHD", fixtures::Bmhd(width, 1, planes, 0)));
    fixtures::Append(form, fixtures::Chunk("BODY", Bytes(64, 0)));
    return fixtures::Chunk("FORM", form);
  };
  const Bytes map24 = Bytes(6, 0);
  struct Case {
    const char* what;
    const Reader& read;
    Bytes file;
    Reason expected;
  } cases[] = {
      // JPEG: only 8-bit DCT frames, sequential or progressive, Huffman or arithmetic coded.
      {"JPEG 12-bit extended", jpeg, Jpeg(8, 8, 0xC1, 12), Reason::Coding},
      {"JPEG 12-bit baseline", jpeg, Jpeg(8, 8, 0xC0, 12), Reason::Coding},
      {"JPEG 12-bit progressive", jpeg, Jpeg(8, 8, 0xC2, 12), Reason::Coding},
      {"JPEG 12-bit arithmetic", jpeg, Jpeg(8, 8, 0xC9, 12), Reason::Coding},
      {"JPEG lossless", jpeg, Jpeg(8, 8, 0xC3), Reason::Coding},
      {"JPEG lossless 16-bit", jpeg, Jpeg(8, 8, 0xC3, 16), Reason::Coding},
      {"JPEG lossless arithmetic", jpeg, Jpeg(8, 8, 0xCB), Reason::Coding},
      {"JPEG differential sequential", jpeg, Jpeg(8, 8, 0xC5), Reason::Coding},
      {"JPEG differential progressive", jpeg, Jpeg(8, 8, 0xC6), Reason::Coding},
      {"JPEG differential lossless", jpeg, Jpeg(8, 8, 0xC7), Reason::Coding},
      {"JPEG differential arithmetic", jpeg, Jpeg(8, 8, 0xCD), Reason::Coding},
      {"JPEG hierarchical", jpeg, [] {
         Bytes dhp = {8, 0, 8, 0, 8, 1, 1, 0x11, 0};
         Bytes before;
         Marker(before, 0xDE, dhp);
         return Jpeg(8, 8, 0xC0, 8, before);
       }(), Reason::Coding},
      {"JPEG-LS", jpeg, Jpeg(8, 8, 0xF7), Reason::Coding},
      {"JPEG 12-bit and too large", jpeg, Jpeg(65535, 65535, 0xC1, 12), Reason::Coding},
      {"JPEG 8-bit extended", jpeg, Jpeg(8, 8, 0xC1), Reason::Loads},
      {"JPEG precision 7", jpeg, Jpeg(8, 8, 0xC0, 7), Reason::Damaged},
      {"JPEG unknown marker before a lossless frame", jpeg, [] {
         Bytes before;
         Marker(before, 0x4F, {1, 2});
         return Jpeg(8, 8, 0xC3, 8, before);
       }(), Reason::Damaged},
      {"JPEG no frame", jpeg, Bytes{0xFF, 0xD8, 0xFF, 0xD9}, Reason::Damaged},
      {"not JPEG", jpeg, fixtures::Text("GIF89a"), Reason::NotThisFormat},
      // PNG: every coding is read; a header of no PNG's is damage, whatever size it claims.
      {"PNG bit depth 3", png, Png(20000, 1, 3), Reason::Damaged},
      {"PNG too large, interlaced", png, Png(20000, 1, 8, 0, 1), Reason::TooLarge},
      // BMP: other header versions, compressions and bit counts.
      {"BMP 124-byte header", bmp, bmpWith([](fixtures::BmpSpec& s) { s.headerSize = 124; }), Reason::Coding},
      {"BMP 108-byte header", bmp, bmpWith([](fixtures::BmpSpec& s) { s.headerSize = 108; }), Reason::Coding},
      {"BMP OS/2 header", bmp, bmpWith([](fixtures::BmpSpec& s) { s.headerSize = 12; }), Reason::Coding},
      {"BMP 66-byte header", bmp, bmpWith([](fixtures::BmpSpec& s) { s.headerSize = 66; }), Reason::Damaged},
      {"BMP RLE4", bmp, bmpWith([](fixtures::BmpSpec& s) { s.compression = 2, s.bits = 4; }), Reason::Coding},
      {"BMP bit fields", bmp, bmpWith([](fixtures::BmpSpec& s) { s.compression = 3, s.bits = 32; }), Reason::Coding},
      {"BMP holding a JPEG", bmp, bmpWith([](fixtures::BmpSpec& s) { s.compression = 4, s.bits = 0; }), Reason::Coding},
      {"BMP holding a PNG", bmp, bmpWith([](fixtures::BmpSpec& s) { s.compression = 5, s.bits = 0; }), Reason::Coding},
      {"BMP compression 9", bmp, bmpWith([](fixtures::BmpSpec& s) { s.compression = 9; }), Reason::Damaged},
      {"BMP 2 bits", bmp, bmpWith([](fixtures::BmpSpec& s) { s.bits = 2; }), Reason::Coding},
      {"BMP 64 bits", bmp, bmpWith([](fixtures::BmpSpec& s) { s.bits = 64; }), Reason::Coding},
      {"BMP 30000 bits", bmp, bmpWith([](fixtures::BmpSpec& s) { s.bits = 30000; }), Reason::Damaged},
      {"BMP RLE4 and too large", bmp, bmpWith([](fixtures::BmpSpec& s) { s.compression = 2, s.width = 40000; }),
       Reason::Coding},
      {"not BMP", bmp, fixtures::Text("not a picture"), Reason::NotThisFormat},
      // TGA: grey run-length and Huffman-coded types, depths and map entries other than those read.
      {"TGA grey run-length", tga, fixtures::MakeTga(11, 1, 1, 8, 0, {0x00, 7}), Reason::Coding},
      {"TGA Huffman", tga, fixtures::MakeTga(32, 1, 1, 8, 0, {0}), Reason::Coding},
      {"TGA 15-bit", tga, fixtures::MakeTga(2, 1, 1, 15, 0, {0, 0}), Reason::Coding},
      {"TGA 15-bit and too large", tga, fixtures::MakeTga(2, 40000, 1, 15, 0, {0, 0}), Reason::Coding},
      {"TGA grey with alpha", tga, fixtures::MakeTga(3, 1, 1, 16, 0, {0, 0}), Reason::Coding},
      {"TGA 16-bit map", tga, fixtures::MakeTga(1, 1, 1, 8, 0, {0, 0, 0}, 1, 1, 16), Reason::Coding},
      {"TGA run-length, 32-bit map", tga, fixtures::MakeTga(9, 1, 1, 8, 0, {0, 0, 0, 0, 0x00, 0}, 1, 1, 32),
       Reason::Coding},
      {"TGA 16-bit indices", tga, fixtures::MakeTga(1, 1, 1, 16, 0, map24, 1, 2, 24), Reason::Coding},
      {"TGA run-length of 8 bits", tga, fixtures::MakeTga(10, 1, 1, 8, 0, {0x00, 7}), Reason::Coding},
      {"TGA mapped without a map", tga, fixtures::MakeTga(1, 1, 1, 8, 0, {0}), Reason::Damaged},
      {"TGA type 0", tga, fixtures::MakeTga(0, 1, 1, 8, 0, {0}), Reason::NotThisFormat},
      // PNM: bitmaps, arbitrary maps and two-byte samples.
      {"PBM raw", pnm, fixtures::Text("P4\n8 1\n\xFF"), Reason::Coding},
      {"PBM plain", pnm, fixtures::Text("P1\n2 1\n0 1\n"), Reason::Coding},
      {"PAM", pnm, fixtures::Text("P7\nWIDTH 1\n"), Reason::Coding},
      {"PBM too large", pnm, fixtures::Text("P4\n99999 99999\n\xFF"), Reason::Coding},
      {"PGM two-byte samples", pnm, fixtures::Text(std::string("P5\n1 1\n65535\n\x01\x02", 15)), Reason::Coding},
      {"PGM maximum past two bytes", pnm, fixtures::Text(std::string("P5\n1 1\n65536\n\x01\x02", 15)),
       Reason::Coding},
      {"not PNM", pnm, fixtures::Text("GIF89a"), Reason::NotThisFormat},
      // IFF: deep ILBMs and the other kinds of IFF picture.
      {"ILBM of 32 planes", iff, ilbm("ILBM", 32, 1), Reason::Coding},
      {"ILBM of 32 planes, too large", iff, ilbm("ILBM", 32, 40000), Reason::Coding},
      {"IFF PBM", iff, ilbm("PBM ", 8, 1), Reason::Coding},
      {"IFF DEEP", iff, ilbm("DEEP", 8, 1), Reason::Coding},
      {"IFF sound", iff, ilbm("8SVX", 8, 1), Reason::NotThisFormat},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(Judge(c.read, c.file)), std::string(Name(c.expected))) << c.what;
  }
}

// The texture message gives the reasons above in words.
TEST_F(RefusalReasons, TheTextureMessageSaysWhy) {
  const std::string folder = ::testing::TempDir() + "kestrin-reasons-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  const std::string tooLarge =
      kestrin::Cp932("画像が大きすぎます（幅と高さは 16384 ピクセルまで、全体で 8192 × 8192 ピクセルまでです）。");
  const std::string coding = kestrin::Cp932("この符号化方式（ビット数や圧縮の種類）の画像は読み込めません。");
  struct Case {
    const char* name;
    Bytes file;
    std::string reason;
  } cases[] = {
      {"wide.jpg", Jpeg(65501, 1), tooLarge},
      {"wide.tga", Tga(40000, 1), tooLarge},
      {"twelve.jpg", Jpeg(8, 8, 0xC1, 12), coding},
      {"lossless.jpg", Jpeg(8, 8, 0xC3), coding},
      {"rle4.bmp", fixtures::MakeBmp([] {
         fixtures::BmpSpec s;
         s.compression = 2, s.bits = 4;
         return s;
       }()), coding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    ASSERT_TRUE(fixtures::WriteFile(path, c.file));
    kestrin::RecordingHost host;
    kestrin::ScopedHost scope(&host);
    CMaterial material;
    material.m_textureName = path;
    EXPECT_FALSE(material.LoadTexture());
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& message = host.messages[0];
    EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.reason.size())), c.reason)
        << kestrin::Cp932ToUtf8(message);
  }
  std::filesystem::remove_all(folder);
  TakeOrphanedTextureNames();
}

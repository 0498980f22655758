// What a few bytes may make the decoder plug-ins allocate or do: no chunk length and no claimed
// picture size beyond what the file can hold reaches an allocation, and neither what trails a
// picture's data nor scans repeated over it cost time out of proportion. The files are built
// here.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "scene/Records.h"
#include "tests/support/DecoderPlugin.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/JpegEncode.h"
#include "tests/support/MemoryLimit.h"
#include "image/DibStream.h"
#include "platform/ProgramFolder.h"

namespace {

using fixtures::Bytes;

// Far more than any of these small files needs, far less than what their claims would take.
constexpr int64_t kModestGrowthKb = 64 * 1024;

using Plugin = fixtures::DecoderPlugin;

// ---- PNG files ----

// A chunk as PNG stores it; `claimed` replaces the stated length (the CRC covers the real data).
Bytes PngChunk(const char* type, const Bytes& data, int64_t claimed = -1) {
  Bytes b;
  fixtures::PutBe32(b, static_cast<uint32_t>(claimed >= 0 ? claimed : static_cast<int64_t>(data.size())));
  Bytes typed(type, type + 4);
  fixtures::Append(typed, data);
  fixtures::Append(b, typed);
  fixtures::PutBe32(b, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  return b;
}

Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// A PNG of 8-bit samples (colour type 2 RGB, 6 RGBA) with `extra` chunks before the pixels,
// every row filled with `sample`.
Bytes MakePng(uint32_t width, uint32_t height, int colourType, uint8_t sample, const Bytes& extra = {}) {
  const int channels = colourType == 6 ? 4 : 3;
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  fixtures::PutBe32(header, width);
  fixtures::PutBe32(header, height);
  fixtures::Append(header, {8, static_cast<uint8_t>(colourType), 0, 0, 0});
  fixtures::Append(png, PngChunk("IHDR", header));
  fixtures::Append(png, extra);
  Bytes raw;
  raw.reserve(static_cast<size_t>(height) * (1 + width * channels));
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), static_cast<size_t>(width) * channels, sample);
  }
  fixtures::Append(png, PngChunk("IDAT", Deflate(raw)));
  fixtures::Append(png, PngChunk("IEND", {}));
  return png;
}

Bytes Filled(size_t n, uint8_t value) { return Bytes(n, value); }

TEST(PngPlugin, AChunkClaimingAGigabyteAllocatesNothing) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  Plugin plugin("mlibpng.so", "LoadPNGMemory");
  auto decode = plugin.Entry<LoadPngMemoryFunction>();
  ASSERT_NE(decode, nullptr) << "mlibpng.so not found in " << kestrin::PluginDirectory();
  // Each claims 1.1 GB and holds 800 bytes, in a file of under a kilobyte.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "pCAL", "sCAL", "prVt"}) {
    SCOPED_TRACE(type);
    Bytes data = fixtures::Text("Comment");
    data.push_back(0);
    fixtures::Append(data, Filled(800, 'x'));
    const Bytes file = MakePng(4, 4, 2, 0x80, PngChunk(type, data, 1'100'000'000));
    ASSERT_LT(file.size(), 1024u);
    const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
      DibStream image;
      return LoadPngFromMemory(decode, file.data(), file.size(), image) ? 1 : 0;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0);  // the chunk runs past the end of the file
    EXPECT_GE(run.growthKb, 0);
    EXPECT_LT(run.growthKb, kModestGrowthKb);
  }
}

TEST(PngPlugin, LargeChunksThatAreThereAreSteppedOver) {
  Plugin plugin("mlibpng.so", "LoadPNGMemory");
  auto decode = plugin.Entry<LoadPngMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  Bytes text = fixtures::Text("Comment");
  text.push_back(0);
  fixtures::Append(text, Filled(300'000, 'x'));
  Bytes extra = PngChunk("tEXt", text);
  fixtures::Append(extra, PngChunk("prVt", Filled(300'000, 7)));
  fixtures::Append(extra, PngChunk("tRNS", {0, 0x10, 0, 0x20, 0, 0x30}));  // a colour no pixel has
  const Bytes file = MakePng(5, 3, 2, 0x40, extra);
  DibStream image;
  ASSERT_TRUE(LoadPngFromMemory(decode, file.data(), file.size(), image));
  EXPECT_EQ(image.GetWidth(), 5);
  EXPECT_EQ(image.GetAbsHeight(), 3);
  const std::vector<uint8_t> rgba = image.ToRgba();
  ASSERT_EQ(rgba.size(), 5u * 3 * 4);
  EXPECT_EQ(rgba[0], 0x40);
  EXPECT_EQ(rgba[3], 0xFF);
}

TEST(PngPlugin, APictureTheFileCannotHoldIsRefusedBeforeItIsMade) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  Plugin plugin("mlibpng.so", "LoadPNGMemory");
  auto decode = plugin.Entry<LoadPngMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  // The largest picture the budget allows (256 MiB of pixels) with one row of data behind it.
  Bytes file = MakePng(1, 1, 6, 0);
  const Bytes header = {0, 0, 0x20, 0, 0, 0, 0x20, 0, 8, 6, 0, 0, 0};  // 8192 x 8192 RGBA
  const Bytes ihdr = PngChunk("IHDR", header);
  std::copy(ihdr.begin(), ihdr.end(), file.begin() + 8);
  const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
    DibStream image;
    return LoadPngFromMemory(decode, file.data(), file.size(), image) ? 1 : 0;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  EXPECT_GE(run.growthKb, 0);
  EXPECT_LT(run.growthKb, kModestGrowthKb);

  // Deflate's best ratio is about 1030 to 1, and a picture that compressible still reads.
  const Bytes flat = MakePng(2048, 2048, 6, 0);
  ASSERT_LT(flat.size(), 2048u * 2048 * 4 / 1000);
  DibStream image;
  ASSERT_TRUE(LoadPngFromMemory(decode, flat.data(), flat.size(), image));
  EXPECT_EQ(image.GetWidth(), 2048);
}

// A black 1-bit grey PNG of 8192 x 8192: 8 KB of file, 192 MiB as 24-bit rows.
Bytes BlackOneBitPng8192() {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  fixtures::Append(file, PngChunk("IHDR", {0, 0, 0x20, 0, 0, 0, 0x20, 0, 1, 0, 0, 0, 0}));
  fixtures::Append(file, PngChunk("IDAT", Deflate(Bytes(8192 * (1 + 8192 / 8), 0))));
  fixtures::Append(file, PngChunk("IEND", {}));
  return file;
}

TEST(PngPlugin, TheDecodedPictureIsAdoptedWithoutACopy) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  Plugin plugin("mlibpng.so", "LoadPNGMemory");
  auto decode = plugin.Entry<LoadPngMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  const Bytes file = BlackOneBitPng8192();
  const int64_t pictureKb = 8192 * 8192 * 3 / 1024;
  const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
    DibStream image;
    if (!LoadPngFromMemory(decode, file.data(), file.size(), image)) return 1;
    return image.GetWidth() == 8192 && image.GetBitCount() == 24 && image.GetScanLine(8191)[0] == 0 ? 0 : 2;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  // One picture and the decoder's rows; a copy at the hand-over would be two pictures.
  EXPECT_GE(run.growthKb, pictureKb);
  EXPECT_LT(run.growthKb, pictureKb + 32 * 1024);
}

// A picture past what the load may still take is refused before the plug-in decodes it: the
// plug-in makes its picture before the host sees it, so twenty large pictures in one load held
// one more than the load's total at the peak.
TEST(PngPlugin, APicturePastTheLoadsAllowanceIsRefusedBeforeItIsDecoded) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  Plugin plugin("mlibpng.so", "LoadPNGMemory");
  auto decode = plugin.Entry<LoadPngMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  // 256 MiB as the budget counts it.
  const Bytes file = BlackOneBitPng8192();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kestrin-allowance-" + std::to_string(getpid()) + ".png");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "from the file" : "from memory");
    const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
      const TextureAllowance allowance(uint64_t{128} << 20);
      DibStream image;
      const bool loaded = fromFile ? LoadPngWithDll(path.string(), image)
                                   : LoadPngFromMemory(decode, file.data(), file.size(), image);
      if (loaded) return 1;
      return image.m_refusal == ImageRefusal::OutOfMemory && image.IsEmpty() ? 0 : 2;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0);  // refused with the memory message
    EXPECT_GE(run.growthKb, 0);
    EXPECT_LT(run.growthKb, 32 * 1024);  // the picture would be 192 MiB
  }
  // Within the allowance it loads.
  DibStream image;
  const TextureAllowance allowance(uint64_t{256} << 20);
  EXPECT_TRUE(LoadPngWithDll(path.string(), image));
  EXPECT_EQ(image.GetWidth(), 8192);
  std::filesystem::remove(path);
}

// ---- what trails a PNG picture's last row ----

// The filtered rows of a picture of one colour (three samples a pixel), in the seven passes
// when it is interlaced.
Bytes OneColourRows(uint32_t width, uint32_t height, bool interlaced, const Bytes& pixel) {
  static const uint32_t kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kDx[7] = {8, 8, 4, 4, 2, 2, 1};
  static const uint32_t kY0[7] = {0, 0, 4, 0, 2, 0, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
  Bytes raw;
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const uint32_t x0 = interlaced ? kX0[pass] : 0, dx = interlaced ? kDx[pass] : 1;
    const uint32_t y0 = interlaced ? kY0[pass] : 0, dy = interlaced ? kDy[pass] : 1;
    const uint32_t columns = width > x0 ? (width - x0 + dx - 1) / dx : 0;
    const uint32_t rows = height > y0 ? (height - y0 + dy - 1) / dy : 0;
    for (uint32_t y = 0; columns && y < rows; ++y) {
      raw.push_back(0);  // no filter
      for (uint32_t x = 0; x < columns; ++x) fixtures::Append(raw, pixel);
    }
  }
  return raw;
}

// Deflate blocks for `raw` that end on a byte (a sync flush) and refer to nothing before them,
// so that any number of them in a row make one valid stream; no final block.
Bytes DeflateBlocks(const Bytes& raw) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
  z.next_in = const_cast<uint8_t*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  EXPECT_EQ(z.avail_in, 0u);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// A zlib stream of `raw` and then `zeros` zero bytes, made of one block of at most 16 MiB of
// zeros deflated once and repeated (a gigabyte in a few dozen milliseconds). `finished`: with
// the final block and the checksum.
Bytes ZlibStream(const Bytes& raw, uint64_t zeros = 0, bool finished = true) {
  Bytes stream = {0x78, 0xDA};
  fixtures::Append(stream, DeflateBlocks(raw));
  uLong adler = adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()));
  if (zeros > 0) {
    const Bytes block(static_cast<size_t>(std::min<uint64_t>(zeros, uint64_t{16} << 20)), 0);
    EXPECT_EQ(zeros % block.size(), 0u);
    const Bytes packed = DeflateBlocks(block);
    const uLong blockAdler = adler32(adler32(0, nullptr, 0), block.data(), static_cast<uInt>(block.size()));
    for (uint64_t n = 0; n < zeros / block.size(); ++n) {
      fixtures::Append(stream, packed);
      adler = adler32_combine(adler, blockAdler, static_cast<z_off_t>(block.size()));
    }
  }
  if (finished) {
    fixtures::Append(stream, {0x01, 0x00, 0x00, 0xFF, 0xFF});  // an empty final stored block
    fixtures::PutBe32(stream, static_cast<uint32_t>(adler));
  }
  return stream;
}

// An 8-bit RGB PNG whose IDAT chunks hold `idats`, then its IEND chunk.
Bytes PngOfIdats(uint32_t width, uint32_t height, bool interlaced, const std::vector<Bytes>& idats) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  fixtures::PutBe32(header, width);
  fixtures::PutBe32(header, height);
  fixtures::Append(header, {8, 2, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
  fixtures::Append(png, PngChunk("IHDR", header));
  for (const Bytes& idat : idats) fixtures::Append(png, PngChunk("IDAT", idat));
  fixtures::Append(png, PngChunk("IEND", {}));
  return png;
}

// The progress a decoding reports; it is stopped once a fraction reaches `stopAt`.
struct ProgressLog {
  std::vector<float> fractions;
  float stopAt = 2;
};

int LogProgress(float fraction, void* context) {
  auto* log = static_cast<ProgressLog*>(context);
  log->fractions.push_back(fraction);
  return fraction < log->stopAt ? 1 : 0;
}

// Whether every pixel of the picture is `rgb` (opaque).
bool AllPixelsAre(const DibStream& image, const Bytes& rgb) {
  const std::vector<uint8_t> rgba = image.ToRgba();
  if (rgba.empty()) return false;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (rgba[i] != rgb[0] || rgba[i + 1] != rgb[1] || rgba[i + 2] != rgb[2] || rgba[i + 3] != 0xFF) return false;
  }
  return true;
}

// The decoder stops reading once the last row is in: what trails it in the zlib stream is
// neither inflated nor looked at, while the chunk the rows end in must still be whole and
// match its CRC. The progress still ends at 1, where a stop still fails the picture.
TEST(PngPlugin, WhatTrailsTheLastRowIsNotRead) {
  Plugin plugin("mlibpng.so", "LoadPNGMemory");
  auto decode = plugin.Entry<LoadPngMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  const Bytes colour = {0x40, 0x80, 0xC0};
  for (const bool interlaced : {false, true}) {
    // 5 x 5 has rows in every pass but the second.
    const Bytes raw = OneColourRows(5, 5, interlaced, colour);
    const Bytes whole = ZlibStream(raw);
    Bytes trailing = whole;
    fixtures::Append(trailing, Filled(100, 0xAB));
    const Bytes unfinished = ZlibStream(raw, 0, false);
    const Bytes continued = ZlibStream(raw, 4096);
    Bytes badCrc = PngOfIdats(5, 5, interlaced, {whole});
    badCrc[badCrc.size() - 12 - 1] ^= 1;  // the last byte of the IDAT's CRC, before IEND
    Bytes cut = PngOfIdats(5, 5, interlaced, {trailing});
    cut.resize(cut.size() - 12 - 4 - 50);  // IEND, the CRC and half of what trails are gone
    struct Case {
      const char* what;
      Bytes file;
      bool loads;
    };
    const Case cases[] = {
        {"the stream whole", PngOfIdats(5, 5, interlaced, {whole}), true},
        // libpng inflated these to their end and accepted them.
        {"bytes after the stream's end", PngOfIdats(5, 5, interlaced, {trailing}), true},
        {"more zeros in a second IDAT",
         PngOfIdats(5, 5, interlaced,
                    {unfinished, Bytes(continued.begin() + static_cast<std::ptrdiff_t>(unfinished.size()),
                                       continued.end())}),
         true},
        // libpng refused this one, finding IEND where it looked for the stream's end.
        {"the stream without its end", PngOfIdats(5, 5, interlaced, {unfinished}), true},
        // libpng checked the chunk's CRC after the rows.
        {"the IDAT's CRC wrong", badCrc, false},
        {"the file cut inside the IDAT after the rows", cut, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (interlaced ? ", interlaced" : ""));
      DibStream image;
      ASSERT_EQ(LoadPngFromMemory(decode, c.file.data(), c.file.size(), image), c.loads);
      if (!c.loads) {
        EXPECT_TRUE(image.IsEmpty());
        continue;
      }
      EXPECT_EQ(image.GetWidth(), 5);
      EXPECT_TRUE(AllPixelsAre(image, colour));
      for (const float stopAt : {2.0f, 1.0f}) {
        ProgressLog log;
        log.stopAt = stopAt;
        void* header = nullptr;
        void* bits = nullptr;
        const int result = decode(c.file.data(), c.file.size(), &header, &bits, LogProgress, &log);
        EXPECT_EQ(result, stopAt > 1 ? 1 : 0);
        EXPECT_EQ(header != nullptr, stopAt > 1);
        EXPECT_EQ(bits != nullptr, stopAt > 1);
        std::free(header);
        std::free(bits);
        ASSERT_EQ(log.fractions.size(), interlaced ? 35u : 5u);  // every row of every pass
        EXPECT_TRUE(std::is_sorted(log.fractions.begin(), log.fractions.end()));
        EXPECT_EQ(log.fractions.back(), 1.0f);
      }
    }
  }
}

// A 1 x 1 picture with 16 GiB of compressed zeros behind its row (a 16 MB file) took 17 s:
// libpng inflated it all looking for the stream's end. Now the decoding takes a small part of
// what inflating those zeros takes, and no memory to speak of.
TEST(PngPlugin, ZerosBehindTheLastRowCostNothing) {
  Plugin plugin("mlibpng.so", "LoadPNGMemory");
  auto decode = plugin.Entry<LoadPngMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  constexpr uint64_t kZeros = uint64_t{256} << 20;
  const Bytes colour = {0x40, 0x80, 0xC0};
  const Bytes stream = ZlibStream(OneColourRows(1, 1, false, colour), kZeros);
  const Bytes file = PngOfIdats(1, 1, false, {stream});
  // The baseline: inflating the stream once, as the decoder did.
  const auto start = std::chrono::steady_clock::now();
  z_stream z{};
  ASSERT_EQ(inflateInit(&z), Z_OK);
  Bytes out(1 << 20);
  z.next_in = const_cast<uint8_t*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    status = inflate(&z, Z_NO_FLUSH);
  }
  const uint64_t inflated = z.total_out;
  inflateEnd(&z);
  const double inflating = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(status, Z_STREAM_END);
  ASSERT_EQ(inflated, kZeros + 4);

  auto check = [&] {
    double fastest = 1e9;
    for (int k = 0; k < 3; ++k) {
      const auto begun = std::chrono::steady_clock::now();
      DibStream image;
      if (!LoadPngFromMemory(decode, file.data(), file.size(), image)) return 1;
      fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
      if (!AllPixelsAre(image, colour)) return 2;
    }
    if (fastest * 10 > inflating) {
      std::fprintf(stderr, "decoding took %.3f s, inflating %.3f s\n", fastest, inflating);
      return 3;
    }
    return 0;
  };
  if (fixtures::kUnderAddressSanitizer) {
    EXPECT_EQ(check(), 0);
    return;
  }
  const fixtures::ChildRun run = fixtures::RunInLimitedChild(check);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);  // 1: not loaded, 2: other pixels, 3: too slow
  EXPECT_GE(run.growthKb, 0);
  EXPECT_LT(run.growthKb, kModestGrowthKb);
}

// ---- JPEG files ----

void Marker(Bytes& b, uint8_t code, const Bytes& body) {
  fixtures::Append(b, {0xFF, code});
  fixtures::PutBe16(b, static_cast<unsigned>(body.size() + 2));
  fixtures::Append(b, body);
}

// A sequential grey JPEG whose Huffman tables give every block the shortest codes there are
// (one bit for a DC difference of 0, one for end of block), so each zero byte of data codes
// four blocks of mid grey. `dataBytes` of them follow the scan header.
// The start of image and one quantisation table of ones.
Bytes JpegStart() {
  Bytes b = {0xFF, 0xD8};
  Bytes quant = {0};
  fixtures::Append(quant, Filled(64, 1));
  Marker(b, 0xDB, quant);
  return b;
}

// A frame header's sample precision and size; its components follow.
Bytes FrameHead(unsigned width, unsigned height) {
  Bytes frame = {8};
  fixtures::PutBe16(frame, height);
  fixtures::PutBe16(frame, width);
  return frame;
}

// Everything of a grey JPEG before its first scan: the frame (`frameMarker`: sequential or
// progressive) and the two one-symbol Huffman tables.
Bytes GreyJpegHead(unsigned width, unsigned height, uint8_t frameMarker) {
  Bytes b = JpegStart();
  Bytes frame = FrameHead(width, height);
  fixtures::Append(frame, {1, 1, 0x11, 0});
  Marker(b, frameMarker, frame);
  for (uint8_t table : {0x00, 0x10}) {
    Bytes huffman = {table, 1};
    fixtures::Append(huffman, Filled(15, 0));
    huffman.push_back(0);  // the one symbol: DC category 0, or AC end of block
    Marker(b, 0xC4, huffman);
  }
  return b;
}

Bytes MakeGreyJpeg(unsigned width, unsigned height, size_t dataBytes) {
  Bytes b = GreyJpegHead(width, height, 0xC0);
  Marker(b, 0xDA, {1, 1, 0x00, 0, 63, 0});
  fixtures::Append(b, Filled(dataBytes, 0));
  fixtures::Append(b, {0xFF, 0xD9});
  return b;
}

TEST(JpegPlugin, ASequentialPictureLongerThanItsDataIsRefused) {
  Plugin plugin("mlibjpg.so", "LoadJPGMemory");
  auto decode = plugin.Entry<LoadJpgMemoryFunction>();
  ASSERT_NE(decode, nullptr) << "mlibjpg.so not found in " << kestrin::PluginDirectory();
  // 64 x 64 is 64 blocks: 16 bytes of data hold them all.
  DibStream image;
  const Bytes whole = MakeGreyJpeg(64, 64, 16);
  ASSERT_TRUE(LoadJpegFromMemory(decode, whole.data(), whole.size(), image));
  EXPECT_EQ(image.GetWidth(), 64);
  EXPECT_EQ(image.ToRgba()[0], 128);
  // 4096 x 4096 is 262144 blocks, at least 64 KB of data; these 16 bytes cannot be it.
  const Bytes claim = MakeGreyJpeg(4096, 4096, 16);
  EXPECT_FALSE(LoadJpegFromMemory(decode, claim.data(), claim.size(), image));
  EXPECT_TRUE(image.IsEmpty());
}

TEST(JpegPlugin, APictureWhoseCoefficientsPassTheBudgetIsRefusedBeforeTheyAreMade) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  Plugin plugin("mlibjpg.so", "LoadJPGMemory");
  auto decode = plugin.Entry<LoadJpgMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  // A progressive CMYK header of 8192 x 8192 cut after its first scan's header: a progressive
  // picture keeps every coefficient, 4 x 1024 x 1024 blocks of 128 bytes, 512 MiB.
  Bytes file = JpegStart();
  Marker(file, 0xC2, {8, 0x20, 0, 0x20, 0, 4, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 4, 0x11, 0});
  Bytes huffman = {0x00, 1};
  fixtures::Append(huffman, Filled(15, 0));
  huffman.push_back(0);
  Marker(file, 0xC4, huffman);
  Marker(file, 0xDA, {4, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 0});
  fixtures::Append(file, Filled(64, 0));
  const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
    DibStream image;
    if (LoadJpegFromMemory(decode, file.data(), file.size(), image)) return 1;
    return image.m_refusal == ImageRefusal::OutOfMemory ? 0 : 2;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);  // refused with the memory message, not as damaged
  EXPECT_GE(run.growthKb, 0);
  EXPECT_LT(run.growthKb, kModestGrowthKb);
}

// A progressive grey JPEG of one DC scan and `acScans` scans of the AC coefficients, every scan
// coding each block with one bit (a DC difference of 0, an end-of-block run of one).
Bytes MakeProgressiveGreyJpeg(unsigned width, unsigned height, int acScans) {
  Bytes b = GreyJpegHead(width, height, 0xC2);
  const size_t dataBytes = (static_cast<size_t>((width + 7) / 8) * ((height + 7) / 8) + 7) / 8;
  Marker(b, 0xDA, {1, 1, 0x00, 0, 0, 0});
  fixtures::Append(b, Filled(dataBytes, 0));
  for (int k = 0; k < acScans; ++k) {
    Marker(b, 0xDA, {1, 1, 0x00, 1, 63, 0});
    fixtures::Append(b, Filled(dataBytes, 0));
  }
  fixtures::Append(b, {0xFF, 0xD9});
  return b;
}

TEST(JpegPlugin, APictureOfMoreScansThanTheLimitIsRefusedAsDamaged) {
  Plugin plugin("mlibjpg.so", "LoadJPGMemory");
  auto decode = plugin.Entry<LoadJpgMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  // 500 scans in all are read; one more makes the picture damaged (each repeats the AC scan,
  // which the decoder only warns about). Each scan of 8192 x 8192 pixels would take 5 ms
  // however small; these are 64 x 64.
  DibStream image;
  const Bytes within = MakeProgressiveGreyJpeg(64, 64, 499);
  ASSERT_TRUE(LoadJpegFromMemory(decode, within.data(), within.size(), image));
  EXPECT_EQ(image.GetWidth(), 64);
  EXPECT_EQ(image.ToRgba()[0], 128);
  const Bytes past = MakeProgressiveGreyJpeg(64, 64, 500);
  EXPECT_FALSE(LoadJpegFromMemory(decode, past.data(), past.size(), image));
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(image.m_refusal, ImageRefusal::None);  // the damaged-picture message
}

// ---- progressive JPEG files of the largest sizes ----

using fixtures::EncodeOptions;
using fixtures::EncodePixels;
using fixtures::ScanSpec;

// libjpeg's own progression script for a picture of this colour space, as its compressor
// writes it: 10 scans for YCbCr, 2 + 4 a component for the others (14 for RGB, 18 for CMYK).
std::vector<ScanSpec> SimpleProgression(J_COLOR_SPACE colourSpace, int components) {
  jpeg_compress_struct c{};
  jpeg_error_mgr error{};
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  c.input_components = components;
  c.in_color_space = colourSpace;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  std::vector<ScanSpec> script;
  for (int i = 0; i < c.num_scans; ++i) {
    const jpeg_scan_info& s = c.scan_info[i];
    script.push_back({std::vector<int>(s.component_index, s.component_index + s.comps_in_scan), s.Ss, s.Se, s.Ah, s.Al});
  }
  jpeg_destroy_compress(&c);
  return script;
}

// Entropy-coded bits, 0xFF bytes followed by a stuffed zero, the last byte padded with ones.
class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    while (count-- > 0) {
      m_byte = static_cast<uint8_t>(m_byte << 1 | ((value >> count) & 1));
      if (++m_bits == 8) {
        m_out.push_back(m_byte);
        if (m_byte == 0xFF) m_out.push_back(0);
        m_byte = 0;
        m_bits = 0;
      }
    }
  }
  Bytes Finish() {
    while (m_bits != 0) Put(1, 1);
    return m_out;
  }

 private:
  Bytes m_out;
  uint8_t m_byte = 0;
  int m_bits = 0;
};

struct Sampling {
  unsigned h, v;
};

// A progressive JPEG whose every coefficient is zero (a flat picture, mid grey for YCbCr) coded
// by `script`, with components 1, 2, ... sampled as given. A DC scan spends one bit on each
// block (the one DC code, a difference of 0; or a refinement bit); an AC scan codes its blocks
// as end-of-band runs of up to 32767 (its table holds the fifteen EOBr codes, 4 bits each, r
// for EOBr). So every scan passes over all its blocks, in a few bytes for an AC scan.
Bytes FlatProgressiveJpeg(unsigned width, unsigned height, const std::vector<Sampling>& components,
                          const std::vector<ScanSpec>& script) {
  Bytes b = JpegStart();
  Bytes frame = FrameHead(width, height);
  frame.push_back(static_cast<uint8_t>(components.size()));
  unsigned hMax = 1, vMax = 1;
  for (size_t c = 0; c < components.size(); ++c) {
    fixtures::Append(frame, {static_cast<uint8_t>(c + 1), static_cast<uint8_t>(components[c].h << 4 | components[c].v), 0});
    hMax = std::max(hMax, components[c].h);
    vMax = std::max(vMax, components[c].v);
  }
  Marker(b, 0xC2, frame);
  Bytes dc = {0x00, 1};
  fixtures::Append(dc, Filled(15, 0));
  dc.push_back(0);  // category 0
  Marker(b, 0xC4, dc);
  Bytes ac = {0x10, 0, 0, 0, 15};
  fixtures::Append(ac, Filled(12, 0));
  for (uint8_t r = 0; r < 15; ++r) ac.push_back(static_cast<uint8_t>(r << 4));  // EOB0 ... EOB14
  Marker(b, 0xC4, ac);
  auto blocks = [&](const Sampling& s) {
    const uint64_t columns = ((width * s.h + hMax - 1) / hMax + 7) / 8;
    const uint64_t rows = ((height * s.v + vMax - 1) / vMax + 7) / 8;
    return columns * rows;
  };
  const uint64_t mcus = static_cast<uint64_t>((width + 8 * hMax - 1) / (8 * hMax)) * ((height + 8 * vMax - 1) / (8 * vMax));
  for (const ScanSpec& scan : script) {
    Bytes header = {static_cast<uint8_t>(scan.components.size())};
    for (int c : scan.components) fixtures::Append(header, {static_cast<uint8_t>(c + 1), 0x00});
    fixtures::Append(header, {static_cast<uint8_t>(scan.ss), static_cast<uint8_t>(scan.se),
                              static_cast<uint8_t>(scan.ah << 4 | scan.al)});
    Marker(b, 0xDA, header);
    if (scan.ss == 0) {
      uint64_t count = 0;
      for (int c : scan.components) count += components[c].h * components[c].v;
      count = scan.components.size() > 1 ? count * mcus : blocks(components[scan.components[0]]);
      fixtures::Append(b, Bytes((count + 7) / 8, 0));
    } else {
      BitWriter bits;
      for (uint64_t left = blocks(components[scan.components[0]]); left > 0;) {
        const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, 32767));
        int r = 0;
        while ((run >> (r + 1)) != 0) ++r;
        bits.Put(static_cast<uint32_t>(r), 4);
        bits.Put(run - (1u << r), r);
        left -= run;
      }
      fixtures::Append(b, bits.Finish());
    }
  }
  fixtures::Append(b, {0xFF, 0xD9});
  return b;
}

// Takes the rows of a decoding into one buffer, counting the calls.
struct RowSink {
  std::vector<uint8_t> row;
  int begun = 0;
  int rows = 0;
};

int SinkBegin(const JpegImageInfo* info, void* context) {
  auto* sink = static_cast<RowSink*>(context);
  ++sink->begun;
  sink->row.assign(static_cast<size_t>(info->width) * info->bitsPerPixel / 8, 0);
  return 1;
}

uint8_t* SinkRow(int, void* context) {
  auto* sink = static_cast<RowSink*>(context);
  ++sink->rows;
  return sink->row.data();
}

const std::vector<Sampling> kYcc420 = {{2, 2}, {1, 1}, {1, 1}};

TEST(JpegPlugin, ProgressivePicturesOfTheLargestSizesDecode) {
  Plugin plugin("mlibjpg.so", "LoadJPGMemory");
  auto decode = plugin.Entry<LoadJpgMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  struct Case {
    const char* what;
    unsigned width, height;
    std::vector<Sampling> components;
    std::vector<ScanSpec> script;
  };
  // Every size the texture bounds allow: 8192 x 8192 or 16384 x 4096 pixels of 4:2:0 YCbCr take
  // the same blocks. Four full planes (CMYK at 8192 x 8192) would pass the budget of one
  // picture's coefficients: 8192 x 4000 is as large as it may be, and 18 scans pass over every
  // block six times.
  const Case cases[] = {
      {"YCbCr 4:2:0, 10 scans", 16384, 4096, kYcc420, SimpleProgression(JCS_RGB, 3)},
      {"CMYK, 18 scans", 8192, 4000, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, SimpleProgression(JCS_CMYK, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = FlatProgressiveJpeg(c.width, c.height, c.components, c.script);
    RowSink sink;
    EXPECT_EQ(decode(file.data(), file.size(), SinkBegin, SinkRow, &sink), 1);
    EXPECT_EQ(sink.rows, static_cast<int>(c.height));
  }
}

// Each scan of a progressive picture passes over all its blocks however few bytes it holds: 500
// scans over 8192 x 8192 pixels took 12 s, where the usual 10 take a second. A picture whose
// scans would pass over more blocks than the decoder's budget is refused as damaged before
// any scan is read, in a small part of the time the usual picture of its size takes.
TEST(JpegPlugin, AFullSizePictureOfManyScansIsRefusedBeforeItsScansAreRead) {
  Plugin plugin("mlibjpg.so", "LoadJPGMemory");
  auto decode = plugin.Entry<LoadJpgMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  std::vector<ScanSpec> script = SimpleProgression(JCS_RGB, 3);
  ASSERT_EQ(script.size(), 10u);
  const Bytes usual = FlatProgressiveJpeg(8192, 8192, kYcc420, script);
  RowSink sink;
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(decode(usual.data(), usual.size(), SinkBegin, SinkRow, &sink), 1);
  const double baseline = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(sink.rows, 8192);
  EXPECT_EQ(sink.row[0], 128);
  // The last scan (the last bit of the luma's AC coefficients) again and again, 500 scans in
  // all: within the count the decoder takes (the decoder warns of each repeat, and reads it).
  while (script.size() < 500) script.push_back(script.back());
  const Bytes many = FlatProgressiveJpeg(8192, 8192, kYcc420, script);
  double fastest = 1e9;
  for (int k = 0; k < 3; ++k) {
    RowSink refused;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(decode(many.data(), many.size(), SinkBegin, SinkRow, &refused), 0);
    fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_EQ(refused.begun, 0);
    EXPECT_EQ(refused.rows, 0);
  }
  EXPECT_LT(fastest * 10, baseline) << "refused in " << fastest << " s; the usual picture took " << baseline << " s";
}

// ---- pictures made by libjpeg's own encoder ----

// A JPEG file's pieces: each marker segment with its scan data, if any, behind it.
struct JpegSegment {
  uint8_t code;
  Bytes bytes;  // the marker, its length and body, and a scan's data
};

std::vector<JpegSegment> JpegSegments(const Bytes& file) {
  std::vector<JpegSegment> segments;
  size_t pos = 2;
  while (pos + 3 < file.size() && file[pos] == 0xFF && file[pos + 1] != 0xD9) {
    const size_t start = pos;
    pos += 2 + (static_cast<size_t>(file[pos + 2]) << 8 | file[pos + 3]);
    if (file[start + 1] == 0xDA) {
      while (pos + 1 < file.size() && !(file[pos] == 0xFF && file[pos + 1] != 0 && (file[pos + 1] & 0xF8) != 0xD0)) ++pos;
    }
    segments.push_back({file[start + 1], Bytes(file.begin() + static_cast<std::ptrdiff_t>(start),
                                               file.begin() + static_cast<std::ptrdiff_t>(pos))});
  }
  return segments;
}

Bytes JoinJpeg(const std::vector<JpegSegment>& segments, bool endOfImage = true) {
  Bytes file = {0xFF, 0xD8};
  for (const JpegSegment& segment : segments) fixtures::Append(file, segment.bytes);
  if (endOfImage) fixtures::Append(file, {0xFF, 0xD9});
  return file;
}

// A grey JPEG of coefficients given directly, as libjpeg's encoder writes them: every block's DC
// is 0 and each AC coefficient `ac` (a picture of one 8 x 8 pattern over and over).
Bytes EncodeCoefficients(unsigned width, unsigned height, int16_t ac, const EncodeOptions& options) {
  fixtures::JpegMemoryEncoder encoder(width, height, 1, JCS_GRAYSCALE);
  jpeg_compress_struct& c = encoder.c;
  for (int i = 0; i < DCTSIZE2; ++i) c.quant_tbl_ptrs[0]->quantval[i] = 1;
  c.arith_code = options.arithmetic;
  std::vector<jpeg_scan_info> scans;
  for (const ScanSpec& spec : options.script) {
    jpeg_scan_info scan{};
    scan.comps_in_scan = 1;
    scan.Ss = spec.ss, scan.Se = spec.se, scan.Ah = spec.ah, scan.Al = spec.al;
    scans.push_back(scan);
  }
  if (!scans.empty()) {
    c.scan_info = scans.data();
    c.num_scans = static_cast<int>(scans.size());
  }
  const JDIMENSION columns = (width + 7) / 8, rows = (height + 7) / 8;
  jvirt_barray_ptr coefficients[1] = {
      c.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, FALSE, columns, rows, 1)};
  jpeg_write_coefficients(&c, coefficients);
  for (JDIMENSION y = 0; y < rows; ++y) {
    JBLOCKARRAY row = c.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&c), coefficients[0], y, 1, TRUE);
    for (JDIMENSION x = 0; x < columns; ++x) {
      row[0][x][0] = 0;
      for (int k = 1; k < DCTSIZE2; ++k) row[0][x][k] = ac;
    }
  }
  return encoder.Finish();
}

// An arithmetic decoder adapts until a decision costs next to nothing: a first scan of a single
// coefficient that every block has at the largest magnitude takes about 150 ns a block and a few
// dozen bytes. 63 such scans over 8192 x 8192 pixels kept within the 64M block-scans that bound
// Huffman-coded scans and took 9-17 s; arithmetic-coded blocks now weigh what their scans may
// cost, and past the budget the picture is refused as too large before any scan is read, in a
// small part of the time the same picture in two scans takes. Within the budget such pictures
// load.
TEST(JpegPlugin, ArithmeticCodedScansAreWeighedByWhatTheyMayCost) {
  Plugin plugin("mlibjpg.so", "LoadJPGMemory");
  auto decode = plugin.Entry<LoadJpgMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  // libjpeg's encoder writes the DC scan and one of the first AC coefficient; the others of the
  // 63 repeat that scan's data for coefficients 2 to 62 (every coefficient is alike, and each
  // scan starts the decoder's statistics afresh).
  auto picture = [](unsigned side, size_t scans) {
    EncodeOptions options;
    options.arithmetic = true;
    options.script = {{{0}, 0, 0, 0, 0}, {{0}, 1, 1, 0, 0}};
    std::vector<JpegSegment> segments = JpegSegments(EncodeCoefficients(side, side, 16384, options));
    const JpegSegment acScan = segments.back();
    EXPECT_EQ(acScan.code, 0xDA);
    for (size_t k = 2; k < scans; ++k) {
      JpegSegment scan = acScan;
      scan.bytes[4 + 1 + 2 + 0] = scan.bytes[4 + 1 + 2 + 1] = static_cast<uint8_t>(k);  // Ss, Se
      segments.push_back(scan);
    }
    return JoinJpeg(segments);
  };
  const Bytes twoScans = picture(8192, 2);
  RowSink sink;
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(decode(twoScans.data(), twoScans.size(), SinkBegin, SinkRow, &sink), 1);
  const double baseline = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(sink.rows, 8192);

  struct Case {
    const char* what;
    Bytes file;
    int result;
  };
  EncodeOptions sequential;
  sequential.arithmetic = true;
  const Case cases[] = {
      {"63 scans of 8192 x 8192", picture(8192, 63), kDecodeTooCostly},
      // One sequential scan of every coefficient at its largest: 9.5 us a block, in 8 bytes.
      {"sequential, 8192 x 2048", EncodeCoefficients(8192, 2048, 16384, sequential), kDecodeTooCostly},
      {"63 scans of 2048 x 2048", picture(2048, 63), 1},
      {"sequential, 2048 x 1024", EncodeCoefficients(2048, 1024, 16384, sequential), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(c.file.size(), 40'000'000u);
    double fastest = 1e9;
    for (int k = 0; k < (c.result == 1 ? 1 : 3); ++k) {
      RowSink rows;
      start = std::chrono::steady_clock::now();
      EXPECT_EQ(decode(c.file.data(), c.file.size(), SinkBegin, SinkRow, &rows), c.result);
      fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      EXPECT_EQ(rows.begun, c.result == 1 ? 1 : 0);
    }
    if (c.result != 1) {
      EXPECT_LT(fastest * 10, baseline) << "refused in " << fastest << " s; two scans took " << baseline << " s";
    }
  }
}

// A picture whose data end before its last block is damaged, whether a marker follows or not:
// libjpeg decodes what is missing as zeros and only warns. So is a picture of several scans in
// which a component is given by no scan (for a progressive one, by no first DC scan: libjpeg's
// encoder requires that much of a script too, the AC coefficients and the lower bits may be left
// out). What leaves every block decoded (bytes between the data and the next marker) still
// loads, with the pixels of the whole file.
TEST(JpegPlugin, APictureWhoseDataAreMissingIsDamaged) {
  Plugin plugin("mlibjpg.so", "LoadJPGMemory");
  auto decode = plugin.Entry<LoadJpgMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  // The first half of the data of the scan at `index`, its end and what follows left out.
  auto cutScan = [](const Bytes& whole, size_t index, bool endOfImage) {
    std::vector<JpegSegment> segments = JpegSegments(whole);
    EXPECT_EQ(segments.at(index).code, 0xDA);
    Bytes& scan = segments[index].bytes;
    const size_t header = 2 + (static_cast<size_t>(scan[2]) << 8 | scan[3]);
    size_t keep = header + (scan.size() - header) / 2;
    while (keep > header && scan[keep - 1] == 0xFF) --keep;
    scan.resize(keep);
    segments.resize(index + 1);
    return JoinJpeg(segments, endOfImage);
  };
  auto scanIndices = [](const Bytes& file) {
    std::vector<size_t> scans;
    const std::vector<JpegSegment> segments = JpegSegments(file);
    for (size_t i = 0; i < segments.size(); ++i)
      if (segments[i].code == 0xDA) scans.push_back(i);
    return scans;
  };
  // Without the scans of some components, or without their data.
  auto keepScans = [](const Bytes& whole, const std::function<bool(const JpegSegment&)>& kept, bool data) {
    std::vector<JpegSegment> segments;
    for (JpegSegment segment : JpegSegments(whole)) {
      if (segment.code == 0xDA && !kept(segment)) continue;
      if (segment.code == 0xDA && !data) segment.bytes.resize(2 + (static_cast<size_t>(segment.bytes[2]) << 8 | segment.bytes[3]));
      segments.push_back(segment);
    }
    return JoinJpeg(segments);
  };
  auto dcFirst = [](const JpegSegment& scan) {  // Ss 0 and Ah 0
    const size_t band = 5 + 2 * static_cast<size_t>(scan.bytes[4]);
    return scan.bytes[band] == 0 && (scan.bytes[band + 2] >> 4) == 0;
  };
  auto namesComponent = [](int id) {
    return [id](const JpegSegment& scan) {
      for (unsigned i = 0; i < scan.bytes[4]; ++i)
        if (scan.bytes[5 + 2 * i] == id) return true;
      return false;
    };
  };

  EncodeOptions plain, progressive, restarts, arithmeticRestarts, arithmetic;
  progressive.progressive = true;
  restarts.restartRows = 2;
  arithmeticRestarts.arithmetic = arithmeticRestarts.progressive = true;
  arithmeticRestarts.restartRows = 1;
  arithmetic.arithmetic = arithmetic.progressive = true;
  const Bytes baseline = EncodePixels(96, 64, 3, plain);
  const Bytes grey = EncodePixels(96, 64, 1, plain);
  const Bytes layered = EncodePixels(96, 64, 3, progressive);
  const Bytes restarted = EncodePixels(96, 64, 3, restarts);
  // The arithmetic decoder takes a marker as the end of its data and decodes the rest as zeros,
  // as the standard has it (its encoder leaves out the zero bytes that end a scan): only a
  // restart marker missing at the next interval shows the data cut.
  const Bytes arithmeticRestarted = EncodePixels(96, 256, 3, arithmeticRestarts);
  const Bytes arithmeticLayered = EncodePixels(96, 64, 3, arithmetic);
  const std::vector<size_t> layers = scanIndices(layered);
  ASSERT_EQ(layers.size(), 10u);
  Bytes trailing = baseline;  // bytes between the scan's data and the end of image
  trailing.insert(trailing.end() - 2, {0x12, 0x34, 0x56});
  // A restart interval's marker lost: the next interval's data run into the one before.
  Bytes lostRestart = restarted;
  for (size_t i = lostRestart.size() / 2; i + 1 < lostRestart.size(); ++i) {
    if (lostRestart[i] == 0xFF && (lostRestart[i + 1] & 0xF8) == 0xD0) {
      lostRestart.erase(lostRestart.begin() + static_cast<std::ptrdiff_t>(i), lostRestart.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  }
  ASSERT_LT(lostRestart.size(), restarted.size());
  const Bytes dcAlone = keepScans(layered, dcFirst, true);  // a blurred picture, every block given

  struct Case {
    const char* what;
    Bytes file;
    const Bytes* samePixelsAs;  // loads with these pixels; null: refused
  };
  const Case cases[] = {
      {"sequential, whole", baseline, &baseline},
      {"sequential, data between the scan and the end", trailing, &baseline},
      {"progressive, whole", layered, &layered},
      {"progressive, its first DC scan alone", dcAlone, &dcAlone},
      {"sequential, cut at half with the end of image", cutScan(baseline, scanIndices(baseline)[0], true), nullptr},
      {"sequential, cut at half", cutScan(baseline, scanIndices(baseline)[0], false), nullptr},
      {"grey, cut at half with the end of image", cutScan(grey, scanIndices(grey)[0], true), nullptr},
      {"restart intervals, cut at half with the end of image", cutScan(restarted, scanIndices(restarted)[0], true),
       nullptr},
      {"restart intervals, a marker lost", lostRestart, nullptr},
      {"progressive, the first scan cut at half with the end of image", cutScan(layered, layers[0], true), nullptr},
      {"progressive, the last scan cut at half with the end of image", cutScan(layered, layers.back(), true), nullptr},
      {"progressive, no scan with data", keepScans(layered, dcFirst, false), nullptr},
      {"progressive, no first DC scan", keepScans(layered, [&](const JpegSegment& s) { return !dcFirst(s); }, true),
       nullptr},
      {"progressive, a component without its DC",
       keepScans(layered, [&](const JpegSegment& s) { return !dcFirst(s) || !namesComponent(3)(s); }, true), nullptr},
      {"arithmetic, restart intervals cut at half with the end of image",
       cutScan(arithmeticRestarted, scanIndices(arithmeticRestarted)[0], true), nullptr},
      {"arithmetic, cut at half", cutScan(arithmeticLayered, scanIndices(arithmeticLayered)[0], false), nullptr},
      {"arithmetic, a component without its DC",
       keepScans(arithmeticLayered, [&](const JpegSegment& s) { return !dcFirst(s) || !namesComponent(3)(s); }, true),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DibStream image;
    const bool loaded = LoadJpegFromMemory(decode, c.file.data(), c.file.size(), image);
    EXPECT_EQ(loaded, c.samePixelsAs != nullptr);
    if (!loaded || !c.samePixelsAs) {
      EXPECT_TRUE(image.IsEmpty());
      EXPECT_EQ(image.m_refusal, ImageRefusal::None);  // the damaged-picture message
      continue;
    }
    DibStream reference;
    ASSERT_TRUE(LoadJpegFromMemory(decode, c.samePixelsAs->data(), c.samePixelsAs->size(), reference));
    EXPECT_EQ(image.ToRgba(), reference.ToRgba());
  }
}

// A progressive picture of 8192 x 8192 whose scans hold no data, 251 bytes, loaded as a grey
// picture after making 675 MB of coefficients and pixels. Its DC scans cannot code a block in
// less than a bit, so it is refused from its markers, before the coefficients are made.
TEST(JpegPlugin, AProgressivePictureWithoutDataIsRefusedBeforeItsCoefficientsAreMade) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  Plugin plugin("mlibjpg.so", "LoadJPGMemory");
  auto decode = plugin.Entry<LoadJpgMemoryFunction>();
  ASSERT_NE(decode, nullptr);
  std::vector<ScanSpec> script = SimpleProgression(JCS_RGB, 3);
  std::vector<JpegSegment> segments = JpegSegments(FlatProgressiveJpeg(8192, 8192, kYcc420, script));
  for (JpegSegment& segment : segments)
    if (segment.code == 0xDA) segment.bytes.resize(2 + (static_cast<size_t>(segment.bytes[2]) << 8 | segment.bytes[3]));
  const Bytes empty = JoinJpeg(segments);
  ASSERT_LT(empty.size(), 400u);
  const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
    RowSink sink;
    return decode(empty.data(), empty.size(), SinkBegin, SinkRow, &sink) == 0 && sink.begun == 0 ? 0 : 1;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  EXPECT_GE(run.growthKb, 0);
  EXPECT_LT(run.growthKb, kModestGrowthKb);  // the coefficients alone are 192 MiB
}

// ---- a picture larger than the memory there is ----

TEST(TextureMemory, APictureTooLargeForTheMemoryThereIsFailsAndSaysSo) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  // A run-length BMP may end its picture at once: a few bytes stand for 8192 x 8192 pixels
  // of colour 0 (within the budget), 64 MiB as they are stored, three times that as the
  // texture's 24-bit copy.
  fixtures::BmpSpec s;
  s.width = 8192, s.height = 8192, s.bits = 8, s.compression = 1, s.colorsUsed = 2;
  s.table = {0, 0, 255, 0, 255, 0, 0, 0};
  s.pixels = {0, 1};  // end of bitmap
  s.sizeImage = 2;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kestrin-large-" + std::to_string(getpid()) + ".bmp");
  {
    const fixtures::Bytes file = fixtures::MakeBmp(s);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  }
  // Room for the stored picture, not for its copy.
  const uint64_t limit = static_cast<uint64_t>(fixtures::AddressSpaceKb()) * 1024 + (uint64_t{160} << 20);
  const fixtures::ChildRun run = fixtures::RunInLimitedChild(
      [&] {
        kestrin::RecordingHost host;
        kestrin::ScopedHost scope(&host);
        CMaterial material;
        material.m_textureName = path.string();
        const bool loaded = material.LoadTexture();
        const bool said = host.messages.size() == 1 &&
                          host.messages[0].find(kestrin::ErrorText(ENOMEM)) != std::string::npos;
        return (loaded ? 1 : 0) | (said ? 2 : 0) | (material.m_textureName == path.string() ? 4 : 0);
      },
      limit);
  std::filesystem::remove(path);
  ASSERT_TRUE(run.exited) << "ended by a signal";
  EXPECT_EQ(run.code, 2 | 4);  // not loaded, the texture message shown, the name kept
}

}  // namespace

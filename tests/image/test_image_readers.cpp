// The bitmap class and the four readers of our own, on small hand-made files.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/ImageFixtures.h"
#include "image/DibStream.h"

using fixtures::Bytes;

namespace {

// Pixel (x, y from the top) as RGBA.
std::vector<uint8_t> Rgba(const DibStream& image, int x, int y) {
  std::vector<uint8_t> all = image.ToRgba();
  size_t at = (static_cast<size_t>(y) * image.GetWidth() + x) * 4;
  return {all[at], all[at + 1], all[at + 2], all[at + 3]};
}

using Color = std::vector<uint8_t>;
const Color kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255};

}  // namespace

TEST(DibStream, CreateAddressesRowsFromTheTopInBothOrders) {
  DibStream image;
  ASSERT_TRUE(image.Create(3, 2, 24));
  EXPECT_EQ(image.GetStride(), 12u);  // 9 bytes of pixels, 3 fill bytes
  EXPECT_EQ(image.m_bits.size(), 24u);
  EXPECT_EQ(image.GetScanLine(0), image.m_bits.data() + 12);  // bottom-up: top row stored last
  ASSERT_TRUE(image.Create(3, -2, 24));
  EXPECT_EQ(image.GetScanLine(0), image.m_bits.data());
  EXPECT_EQ(image.GetScanLine(2), nullptr);

  for (int bits : {1, 4, 8, 16, 24, 32}) EXPECT_TRUE(image.Create(5, 5, bits)) << bits;
  EXPECT_FALSE(image.Create(5, 5, 2));
  EXPECT_FALSE(image.Create(0, 5, 24));
  EXPECT_FALSE(image.Create(kMaxImageSide + 1, 1, 24));
  EXPECT_TRUE(image.IsEmpty());
}

TEST(DibStream, ConvertTo24BitThroughTablesAndWords) {
  DibStream image;
  ASSERT_TRUE(image.Create(2, 1, 16));
  // 5-5-5 words: red 31, then blue 1.
  image.m_bits[0] = 0x00, image.m_bits[1] = 0x7C, image.m_bits[2] = 0x01, image.m_bits[3] = 0x00;
  ASSERT_TRUE(image.ConvertTo24Bit());
  EXPECT_EQ(image.GetBitCount(), 24);
  EXPECT_EQ(Rgba(image, 0, 0), (Color{248, 0, 0, 255}));
  EXPECT_EQ(Rgba(image, 1, 0), (Color{0, 0, 8, 255}));

  ASSERT_TRUE(image.Create(9, -1, 1));  // white, black, ... across a byte boundary
  image.m_bits[0] = 0xAA, image.m_bits[1] = 0x80;
  ASSERT_TRUE(image.ConvertTo24Bit());
  EXPECT_LT(image.GetHeight(), 0);  // keeps its orientation
  EXPECT_EQ(Rgba(image, 0, 0)[0], 255);
  EXPECT_EQ(Rgba(image, 1, 0)[0], 0);
  EXPECT_EQ(Rgba(image, 8, 0)[0], 255);

  DibStream empty;
  EXPECT_FALSE(empty.ConvertTo24Bit());
}

TEST(DibStream, CopiesAreDeepAndCopyFromChecksTheHeader) {
  DibStream a;
  ASSERT_TRUE(a.Create(2, 2, 8));
  a.m_bits[0] = 7;
  DibStream b = a;
  b.m_bits[0] = 9;
  EXPECT_EQ(a.m_bits[0], 7);

  DibStream c;
  ASSERT_TRUE(c.CopyFrom(a.m_header.data(), a.m_bits.data()));
  EXPECT_EQ(c.m_header, a.m_header);
  EXPECT_EQ(c.m_bits, a.m_bits);

  Bytes bad = a.m_header;
  bad[0] = 12;  // not a 40-byte header
  EXPECT_FALSE(c.CopyFrom(bad.data(), a.m_bits.data()));
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_FALSE(c.Attach(a.m_header, {}));
  EXPECT_FALSE(c.Attach(a.m_header, PixelBlock(Bytes(3))));  // fewer pixel bytes than the header needs
}

// ---- BMP ----

TEST(ReadBmp, ReadsEveryUncompressedDepth) {
  // One 2x2 picture (top: red, green; bottom: blue, red) in each depth.
  Bytes pal = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};  // red, green, blue (BGR0)
  struct Case {
    uint16_t bits;
    Bytes table, pixels;
  } cases[] = {
      {24, {}, {255, 0, 0, 0, 0, 255, 0, 0, /*top*/ 0, 0, 255, 0, 255, 0, 0, 0}},
      {32, {}, {255, 0, 0, 0, 0, 0, 255, 0, /*top*/ 0, 0, 255, 0, 0, 255, 0, 0}},
      {16, {}, {0x1F, 0, 0, 0x7C, /*top*/ 0, 0x7C, 0xE0, 0x03}},
      {8, pal, {2, 0, 0, 0, /*top*/ 0, 1, 0, 0}},
      {4, pal, {0x20, 0, 0, 0, /*top*/ 0x01, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    fixtures::BmpSpec s;
    s.width = 2, s.height = 2, s.bits = c.bits, s.table = c.table, s.pixels = c.pixels;
    if (!c.table.empty()) s.colorsUsed = 3;
    DibStream image;
    Bytes file = fixtures::MakeBmp(s);
    ASSERT_TRUE(ReadBmpMemory(file.data(), file.size(), image)) << c.bits;
    Color red = c.bits == 16 ? Color{248, 0, 0, 255} : kRed;
    Color green = c.bits == 16 ? Color{0, 248, 0, 255} : kGreen;
    Color blue = c.bits == 16 ? Color{0, 0, 248, 255} : kBlue;
    EXPECT_EQ(Rgba(image, 0, 0), red) << c.bits;
    EXPECT_EQ(Rgba(image, 1, 0), green) << c.bits;
    EXPECT_EQ(Rgba(image, 0, 1), blue) << c.bits;
    EXPECT_EQ(Rgba(image, 1, 1), red) << c.bits;
  }
}

TEST(ReadBmp, ThirtyTwoBitAlphaIsOpaqueOnlyWhenAllZero) {
  fixtures::BmpSpec s;
  s.width = 2, s.bits = 32;
  s.pixels = {0, 0, 255, 0, 0, 255, 0, 0};
  Bytes file = fixtures::MakeBmp(s);
  DibStream image;
  ASSERT_TRUE(ReadBmpMemory(file.data(), file.size(), image));
  EXPECT_EQ(Rgba(image, 0, 0)[3], 255);
  EXPECT_EQ(Rgba(image, 1, 0)[3], 255);

  s.pixels = {0, 0, 255, 128, 0, 255, 0, 0};
  file = fixtures::MakeBmp(s);
  ASSERT_TRUE(ReadBmpMemory(file.data(), file.size(), image));
  EXPECT_EQ(Rgba(image, 0, 0)[3], 128);
  EXPECT_EQ(Rgba(image, 1, 0)[3], 0);
}

TEST(ReadBmp, Rle8RunsLiteralsAndMoves) {
  // 4x3 picture; stored rows bottom first. An odd literal run of 3 takes 4 bytes of data.
  Bytes pal(4 * 4, 0);
  pal[4 + 2] = 255;   // 1 red
  pal[8 + 1] = 255;   // 2 green
  pal[12 + 0] = 255;  // 3 blue
  fixtures::BmpSpec s;
  s.width = 4, s.height = 3, s.bits = 8, s.compression = 1, s.colorsUsed = 4, s.table = pal;
  s.pixels = {4, 1, 0, 0,              // bottom row: 4 red, end of line
              0, 3, 2, 3, 2, 0, 1, 2,  // literal green, blue, green (+ pad), then 1 green
              0, 0,                    // end of line
              0, 2, 2, 0,              // move right 2
              2, 3,                    // top row: 2 blue at x = 2
              0, 1};                   // end of bitmap
  s.sizeImage = static_cast<uint32_t>(s.pixels.size());
  Bytes file = fixtures::MakeBmp(s);
  DibStream image;
  ASSERT_TRUE(ReadBmpMemory(file.data(), file.size(), image));
  EXPECT_EQ(Rgba(image, 0, 2), kRed);
  EXPECT_EQ(Rgba(image, 3, 2), kRed);
  EXPECT_EQ(Rgba(image, 0, 1), kGreen);
  EXPECT_EQ(Rgba(image, 1, 1), kBlue);
  EXPECT_EQ(Rgba(image, 3, 1), kGreen);
  EXPECT_EQ(Rgba(image, 0, 0), (Color{0, 0, 0, 255}));  // skipped: index 0
  EXPECT_EQ(Rgba(image, 2, 0), kBlue);

  // Writers encode whole padded rows: a 3-pixel row is 4 bytes, and a run may fill them all.
  s.width = 3, s.height = 1;
  s.pixels = {4, 2, 0, 1};
  s.sizeImage = 4;
  file = fixtures::MakeBmp(s);
  ASSERT_TRUE(ReadBmpMemory(file.data(), file.size(), image));
  EXPECT_EQ(Rgba(image, 2, 0), kGreen);
}

TEST(ReadBmp, RefusesWhatItDoesNotReadAndDamagedData) {
  Bytes pal = {0, 0, 0, 0, 255, 255, 255, 0};
  fixtures::BmpSpec good;
  good.width = 2, good.height = 2, good.bits = 8, good.colorsUsed = 2, good.table = pal;
  good.pixels = Bytes(8, 1);
  struct Case {
    const char* what;
    void (*change)(fixtures::BmpSpec&);
  } cases[] = {
      {"124-byte header", [](fixtures::BmpSpec& s) { s.headerSize = 124; }},
      {"12-byte header", [](fixtures::BmpSpec& s) { s.headerSize = 12; }},
      {"BI_BITFIELDS", [](fixtures::BmpSpec& s) { s.compression = 3; }},
      {"RLE4", [](fixtures::BmpSpec& s) { s.compression = 2; }},
      {"2 bits", [](fixtures::BmpSpec& s) { s.bits = 2; }},
      {"2 planes", [](fixtures::BmpSpec& s) { s.planes = 2; }},
      {"width 0", [](fixtures::BmpSpec& s) { s.width = 0; }},
      {"negative width", [](fixtures::BmpSpec& s) { s.width = -2; }},
      {"too wide", [](fixtures::BmpSpec& s) { s.width = kMaxImageSide + 1; }},
      {"too tall", [](fixtures::BmpSpec& s) { s.height = -(kMaxImageSide + 1); }},
      {"huge palette", [](fixtures::BmpSpec& s) { s.colorsUsed = 0x7FFFFFFF; }},
      {"index past the table", [](fixtures::BmpSpec& s) { s.pixels[0] = 2; }},
      {"short pixels", [](fixtures::BmpSpec& s) { s.pixels.resize(7); }},
      {"RLE top-down", [](fixtures::BmpSpec& s) {
         s.compression = 1, s.height = -2, s.pixels = {2, 1, 0, 0, 2, 1, 0, 1};
       }},
      // Rows of 2 pixels are 4 bytes long: runs may cover the fill bytes, not more.
      {"RLE run past the row", [](fixtures::BmpSpec& s) { s.compression = 1, s.pixels = {5, 1, 0, 1}; }},
      {"RLE literal past the row", [](fixtures::BmpSpec& s) {
         s.compression = 1, s.pixels = {0, 5, 1, 1, 1, 1, 1, 0};
       }},
      {"RLE move out of the picture", [](fixtures::BmpSpec& s) { s.compression = 1, s.pixels = {0, 2, 0, 5}; }},
      {"RLE data ends early", [](fixtures::BmpSpec& s) { s.compression = 1, s.pixels = {2, 1, 0, 0}; }},
      {"RLE literal data missing", [](fixtures::BmpSpec& s) { s.compression = 1, s.pixels = {0, 4, 1}; }},
  };
  for (const Case& c : cases) {
    fixtures::BmpSpec s = good;
    c.change(s);
    Bytes file = fixtures::MakeBmp(s);
    DibStream image;
    EXPECT_FALSE(ReadBmpMemory(file.data(), file.size(), image)) << c.what;
    EXPECT_TRUE(image.IsEmpty()) << c.what;
  }
  Bytes file = fixtures::MakeBmp(good);
  DibStream image;
  EXPECT_TRUE(ReadBmpMemory(file.data(), file.size(), image));
  for (size_t cut = 0; cut < file.size(); ++cut) {
    EXPECT_FALSE(ReadBmpMemory(file.data(), cut, image)) << "cut at " << cut;
  }
  file[2] = 0xFF;  // the file header claims more bytes than there are
  EXPECT_FALSE(ReadBmpMemory(file.data(), file.size(), image));
}

TEST(ReadBmp, AnImageSizeFieldLargerThanTheRowsIsReadWhenTheRowsAreThere) {
  // A complete 24-bit file whose image size counts 40 bytes more than its two 12-byte rows,
  // as some writers leave it.
  fixtures::BmpSpec s;
  s.width = 3, s.height = 2, s.bits = 24;
  s.pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
  DibStream plain;
  const Bytes plainFile = fixtures::MakeBmp(s);
  ASSERT_TRUE(ReadBmpMemory(plainFile.data(), plainFile.size(), plain));
  s.sizeImage = 24 + 40;
  const Bytes file = fixtures::MakeBmp(s);
  DibStream image;
  ASSERT_TRUE(ReadBmpMemory(file.data(), file.size(), image));
  EXPECT_EQ(image.ToRgba(), plain.ToRgba());
  EXPECT_EQ(Rgba(image, 0, 1), kRed);
  // The rows themselves must still all be there.
  EXPECT_FALSE(ReadBmpMemory(file.data(), file.size() - 1, image));
}

// ---- TGA ----

TEST(ReadTga, BottomAndTopOriginGiveTheSameRows) {
  // 2x2: top row red, green; bottom row blue, red. True colour, BGR in the file.
  Bytes top = {0, 0, 255, 0, 255, 0}, bottom = {255, 0, 0, 0, 0, 255};
  Bytes bottomFirst = bottom, topFirst = top;
  fixtures::Append(bottomFirst, top);
  fixtures::Append(topFirst, bottom);
  for (auto [descriptor, body] : {std::pair{uint8_t{0}, bottomFirst}, std::pair{uint8_t{0x20}, topFirst}}) {
    Bytes file = fixtures::MakeTga(2, 2, 2, 24, descriptor, body);
    DibStream image;
    ASSERT_TRUE(ReadTgaMemory(file.data(), file.size(), image));
    EXPECT_EQ(Rgba(image, 0, 0), kRed);
    EXPECT_EQ(Rgba(image, 1, 0), kGreen);
    EXPECT_EQ(Rgba(image, 0, 1), kBlue);
    EXPECT_EQ(Rgba(image, 1, 1), kRed);
  }
}

TEST(ReadTga, ThirtyTwoBitAlphaIsStraight) {
  Bytes file = fixtures::MakeTga(2, 2, 1, 32, 0x28, {0, 0, 255, 255, 0, 255, 0, 0});
  DibStream image;
  ASSERT_TRUE(ReadTgaMemory(file.data(), file.size(), image));
  EXPECT_EQ(image.GetBitCount(), 32);
  EXPECT_EQ(Rgba(image, 0, 0), kRed);                  // alpha 255: opaque
  EXPECT_EQ(Rgba(image, 1, 0), (Color{0, 255, 0, 0}));  // alpha 0: transparent
}

TEST(ReadTga, RunLengthPacketsCrossRows) {
  // 3x2 true colour, top first: 0x83 repeats one pixel 4 times, across the row end.
  Bytes body = {0x83, 0, 0, 255, 0x01, 255, 0, 0, 0, 255, 0};
  Bytes file = fixtures::MakeTga(10, 3, 2, 24, 0x20, body);
  DibStream image;
  ASSERT_TRUE(ReadTgaMemory(file.data(), file.size(), image));
  EXPECT_EQ(Rgba(image, 0, 0), kRed);
  EXPECT_EQ(Rgba(image, 2, 0), kRed);
  EXPECT_EQ(Rgba(image, 0, 1), kRed);
  EXPECT_EQ(Rgba(image, 1, 1), kBlue);
  EXPECT_EQ(Rgba(image, 2, 1), kGreen);

  // Colour-mapped, bottom first: rows fill from the bottom up.
  Bytes map = {0, 0, 255, 0, 255, 0};  // red, green
  Bytes mapped = map;
  fixtures::Append(mapped, {0x82, 1, 0x82, 0});
  file = fixtures::MakeTga(9, 3, 2, 8, 0, mapped, 1, 2, 24);
  ASSERT_TRUE(ReadTgaMemory(file.data(), file.size(), image));
  EXPECT_EQ(Rgba(image, 0, 1), kGreen);
  EXPECT_EQ(Rgba(image, 0, 0), kRed);
}

TEST(ReadTga, RefusesUnsupportedAndDamaged) {
  Bytes pixel = {0, 0, 255};
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"type 11", fixtures::MakeTga(11, 1, 1, 8, 0, {0x00, 7})},
      {"type 1 with 16-bit map", fixtures::MakeTga(1, 1, 1, 8, 0, {0, 0, 0}, 1, 1, 16)},
      {"type 1 without map", fixtures::MakeTga(1, 1, 1, 8, 0, {0})},
      {"type 2 of 8 bits", fixtures::MakeTga(2, 1, 1, 8, 0, {0})},
      {"type 3 of 16 bits", fixtures::MakeTga(3, 1, 1, 16, 0, {0, 0})},
      {"width 0", fixtures::MakeTga(2, 0, 1, 24, 0, pixel)},
      {"negative height", fixtures::MakeTga(2, 1, -1, 24, 0, pixel)},
      {"short rows", fixtures::MakeTga(2, 2, 1, 24, 0, pixel)},
      {"packet past the end", fixtures::MakeTga(10, 1, 1, 24, 0, {0x81, 0, 0, 255})},
      {"packets end early", fixtures::MakeTga(10, 2, 1, 24, 0, {0x80, 0, 0, 255})},
      {"map longer than the file", fixtures::MakeTga(1, 1, 1, 8, 0, {0, 0, 255, 0}, 1, 300, 24)},
      {"a few packets for a large picture", fixtures::MakeTga(10, 16000, 16000, 32, 0, {0xFF, 1, 2, 3, 4})},
      {"header only", Bytes(17, 0)},
  };
  for (const Case& c : cases) {
    DibStream image;
    EXPECT_FALSE(ReadTgaMemory(c.file.data(), c.file.size(), image)) << c.what;
    EXPECT_TRUE(image.IsEmpty()) << c.what;
  }
}

// ---- PNM ----

TEST(ReadPnm, ReadsTheFourVariants) {
  struct Case {
    std::string text;
    int bits;
  } cases[] = {
      {"P6\n# a comment\n2 2\n255\n", 24},
      {"P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255 255 0 0\n", 24},
      {"P5\n2 2\n255\n", 8},
      {"P2\n2 2\n255\n76 150\n29 76\n", 8},
  };
  cases[0].text += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\x00\x00", 12);
  cases[2].text += std::string("\x4C\x96\x1D\x4C", 4);
  for (const Case& c : cases) {
    Bytes file = fixtures::Text(c.text);
    DibStream image;
    ASSERT_TRUE(ReadPnmMemory(file.data(), file.size(), image)) << c.text.substr(0, 2);
    EXPECT_EQ(image.GetBitCount(), c.bits);
    if (c.bits == 24) {
      EXPECT_EQ(Rgba(image, 0, 0), kRed);
      EXPECT_EQ(Rgba(image, 1, 0), kGreen);
      EXPECT_EQ(Rgba(image, 0, 1), kBlue);
    } else {
      EXPECT_EQ(Rgba(image, 1, 0), (Color{150, 150, 150, 255}));
      EXPECT_EQ(Rgba(image, 0, 1), (Color{29, 29, 29, 255}));
    }
  }
  // A raw RGB file with a comment, a size of 4 by 2 and a maximum-value line.
  Bytes file = fixtures::Text("P6\n# made by hand\n4 2\n255\n" + std::string(24, '\x10'));
  DibStream image;
  ASSERT_TRUE(ReadPnmMemory(file.data(), file.size(), image));
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(image.GetAbsHeight(), 2);
}

TEST(ReadPnm, RefusesOtherVariantsAndDamage) {
  const char* cases[] = {
      "P6\r\n1 1\r\n255\r\n\x01\x02\x03",  // CR LF line ends
      "P6 1 1 255\n\x01\x02\x03",          // size on the magic line
      "P4\n8 1\n\xFF",                     // bitmap
      "P5\n1 1\n65535\n\x01\x02",          // two-byte samples
      "P5\n0 1\n255\n",                    // no width
      "P5\n99999999999 1\n255\n",          // beyond int
      "P5\n2 2\n255\n\x01\x02\x03",        // short
      "P2\n2 1\n255\n7",                   // a number missing
      "P6\n",                              // header only
  };
  for (const char* text : cases) {
    Bytes file = fixtures::Text(std::string(text, std::strlen(text)));
    DibStream image;
    EXPECT_FALSE(ReadPnmMemory(file.data(), file.size(), image)) << text;
    EXPECT_TRUE(image.IsEmpty());
  }
}

// ---- IFF ILBM ----

TEST(ReadIff, FivePlanesUseTheMapAndTheGreyRampBeyondIt) {
  // 2x1, uncompressed: pixel 0 = 1 (plane 0), pixel 1 = 24 (planes 3 and 4).
  Bytes cmap;
  for (int i = 0; i < 32; ++i) fixtures::Append(cmap, {static_cast<uint8_t>(i * 8), 0, 0});
  Bytes body;
  for (int plane = 0; plane < 5; ++plane) {
    uint8_t bits = 0;
    if (plane == 0) bits |= 0x80;
    if (plane == 3 || plane == 4) bits |= 0x40;
    fixtures::Append(body, {bits, 0});
  }
  Bytes chunks = fixtures::Chunk("BMHD", fixtures::Bmhd(2, 1, 5, 0));
  fixtures::Append(chunks, fixtures::Chunk("CMAP", cmap));
  fixtures::Append(chunks, fixtures::Chunk("BODY", body));
  Bytes file = fixtures::Ilbm(chunks);
  DibStream image;
  ASSERT_TRUE(ReadIffMemory(file.data(), file.size(), image));
  EXPECT_EQ(image.GetBitCount(), 8);
  EXPECT_EQ(Rgba(image, 0, 0), (Color{8, 0, 0, 255}));
  EXPECT_EQ(Rgba(image, 1, 0), (Color{192, 0, 0, 255}));
  // Entry 40 lies beyond the 32 of the map: the grey ramp.
  EXPECT_EQ(image.GetColorTable()[4 * 40], 40);
}

TEST(ReadIff, ByteRun1RunsCarryAcrossPlaneRows) {
  // 16x1, 2 planes, ByteRun1: one repeat run of 4 bytes covers both plane rows.
  Bytes chunks = fixtures::Chunk("BMHD", fixtures::Bmhd(16, 1, 2, 1));
  fixtures::Append(chunks, fixtures::Chunk("BODY", {static_cast<uint8_t>(257 - 4), 0xF0}));
  Bytes file = fixtures::Ilbm(chunks);
  DibStream image;
  ASSERT_TRUE(ReadIffMemory(file.data(), file.size(), image));
  EXPECT_EQ(image.GetBitCount(), 4);
  EXPECT_EQ(image.GetScanLine(0)[0], 0x33);  // pixels 0 and 1 have value 3
  EXPECT_EQ(image.GetScanLine(0)[2], 0x00);  // pixels 4 and 5 have value 0
  EXPECT_EQ(image.GetScanLine(0)[4], 0x33);  // pixels 8 and 9: the run went on into the next byte
}

TEST(ReadIff, TwentyFourPlanesAndAMaskPlane) {
  // 1x1, 24 planes: red in planes 0-7, blue in 16-23; a mask plane follows the bit planes.
  Bytes body;
  for (int plane = 0; plane < 24; ++plane) fixtures::Append(body, {plane < 8 || plane >= 16 ? uint8_t{0x80} : uint8_t{0}, 0});
  fixtures::Append(body, {0x80, 0});  // mask plane
  Bytes chunks = fixtures::Chunk("BMHD", fixtures::Bmhd(1, 1, 24, 0, 1));
  fixtures::Append(chunks, fixtures::Chunk("BODY", body));
  Bytes file = fixtures::Ilbm(chunks);
  DibStream image;
  ASSERT_TRUE(ReadIffMemory(file.data(), file.size(), image));
  EXPECT_EQ(Rgba(image, 0, 0), (Color{255, 0, 255, 255}));
}

TEST(ReadIff, NoPlanesMakeAFourBitPictureOfColourZero) {
  // 3x2 with no bit planes: every pixel has value 0, drawn in the map's first colour. A mask
  // plane, when there is one, is still read and dropped per line.
  for (int masking : {0, 1}) {
    SCOPED_TRACE(masking);
    Bytes chunks = fixtures::Chunk("BMHD", fixtures::Bmhd(3, 2, 0, 0, masking));
    fixtures::Append(chunks, fixtures::Chunk("CMAP", {10, 20, 30, 200, 200, 200}));
    fixtures::Append(chunks, fixtures::Chunk("BODY", masking ? Bytes{0xFF, 0xFF, 0xFF, 0xFF} : Bytes{}));
    Bytes file = fixtures::Ilbm(chunks);
    DibStream image;
    ASSERT_TRUE(ReadIffMemory(file.data(), file.size(), image));
    EXPECT_EQ(image.GetBitCount(), 4);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetAbsHeight(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgba(image, x, y), (Color{10, 20, 30, 255})) << x << "," << y;
  }
}

TEST(ReadIff, RefusesWhatMakesNoImage) {
  auto form = [](const Bytes& bmhd, const Bytes& body) {
    Bytes chunks = fixtures::Chunk("BMHD", bmhd);
    fixtures::Append(chunks, fixtures::Chunk("BODY", body));
    return fixtures::Ilbm(chunks);
  };
  Bytes notIlbm = fixtures::Chunk("FORM", fixtures::Text("PBM "));
  Bytes noBody = fixtures::Ilbm(fixtures::Chunk("BMHD", fixtures::Bmhd(1, 1, 1, 0)));
  Bytes bodyFirst = fixtures::Chunk("BODY", {0, 0});
  fixtures::Append(bodyFirst, fixtures::Chunk("BMHD", fixtures::Bmhd(1, 1, 1, 0)));
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"32 planes", form(fixtures::Bmhd(1, 1, 32, 0), Bytes(64, 0))},
      {"a few bytes for a large picture", form(fixtures::Bmhd(8000, 8000, 24, 1), {0x81, 0})},
      {"width 0", form(fixtures::Bmhd(0, 1, 1, 0), {0, 0})},
      {"truncated body", form(fixtures::Bmhd(16, 4, 1, 0), Bytes(6, 0))},
      {"truncated run", form(fixtures::Bmhd(16, 2, 1, 1), {5, 1, 2})},
      {"short BMHD", fixtures::Ilbm(fixtures::Chunk("BMHD", Bytes(10, 0)))},
      {"not ILBM", notIlbm},
      {"no BODY", noBody},
      {"BODY before BMHD", fixtures::Ilbm(bodyFirst)},
      {"chunk length wraps", [] {
         Bytes f = fixtures::Ilbm(fixtures::Chunk("ANNO", {1, 2}));
         f[16] = f[17] = f[18] = f[19] = 0xFF;
         return f;
       }()},
  };
  for (const Case& c : cases) {
    DibStream image;
    EXPECT_FALSE(ReadIffMemory(c.file.data(), c.file.size(), image)) << c.what;
    EXPECT_TRUE(image.IsEmpty()) << c.what;
  }
}

// The TGA, PNM and IFF ILBM readers. Each reads the whole file and decodes it from memory
// with every size, count and run checked against the bytes that are there.
#include <algorithm>
#include <cstring>
#include <string>

#include "image/ByteReader.h"
#include "image/DibStream.h"

namespace {

bool ReadFileWith(const std::string& path, DibStream& image,
                  bool (*reader)(const uint8_t*, size_t, DibStream&)) {
  image.Reset();
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, data)) return false;
  return reader(data.data(), data.size(), image);
}

// A failed read leaves nothing behind, so a half-filled image is never uploaded.
bool DecodeOrFree(bool (*decode)(const uint8_t*, size_t, DibStream&), const uint8_t* data, size_t size,
                  DibStream& image) {
  const bool ok = decode(data, size, image);
  if (!ok) image.Free();
  return ok;
}

// ---- TGA ----

struct TgaHeader {
  uint8_t idLength = 0;
  uint8_t colorMapType = 0;
  uint8_t imageType = 0;
  uint16_t colorMapFirst = 0;
  uint16_t colorMapLength = 0;
  uint8_t colorMapEntrySize = 0;
  uint16_t width = 0;  // unsigned in the format: up to 65535
  uint16_t height = 0;
  uint8_t pixelDepth = 0;
  uint8_t descriptor = 0;

  bool TopFirst() const { return (descriptor & 0x20) != 0; }
};

int TgaBytesPerPixel(int bits) {
  switch (bits) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

// 24-bit map entries (blue, green, red in file order) into the colour table, at most 256.
bool ReadTgaColorMap(ByteCursor& in, const TgaHeader& h, DibStream& image) {
  size_t bytes = static_cast<size_t>(h.colorMapLength) * 3;
  if (in.Remaining() < bytes) return false;
  const uint8_t* map = in.Current();
  uint8_t* table = image.GetColorTable();
  int entries = std::min<int>({h.colorMapLength, 256, image.GetColorCount()});
  for (int i = 0; i < entries; ++i) {
    std::memcpy(table + 4 * i, map + 3 * i, 3);
    table[4 * i + 3] = 0;
  }
  return in.Skip(bytes);
}

bool SkipTgaColorMap(ByteCursor& in, const TgaHeader& h) {
  if (h.colorMapType == 0) return true;
  return in.Skip(static_cast<uint64_t>(h.colorMapLength) * TgaBytesPerPixel(h.colorMapEntrySize));
}

// Uncompressed rows: the file's rows go to memory rows 0, 1, ... (the signed height that
// Create was given already says which end is the top).
bool ReadTgaRows(ByteCursor& in, DibStream& image, int bytesPerPixel) {
  int width = image.GetWidth();
  int height = image.GetAbsHeight();
  size_t stride = image.GetStride();
  size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
  for (int row = 0; row < height; ++row) {
    if (!in.Read(image.m_bits.data() + row * stride, rowBytes)) return false;
  }
  return true;
}

// Run-length packets of 1 to 4 byte values into picture rows: from the top when the file's
// first row is the top, else from the bottom up. A packet that runs past the last pixel, or
// data that ends first, fails.
bool ReadTgaPackets(ByteCursor& in, const TgaHeader& h, DibStream& image, int bytesPerPixel) {
  int width = image.GetWidth();
  int height = image.GetAbsHeight();
  int64_t total = static_cast<int64_t>(width) * height;
  int64_t done = 0;
  auto target = [&](int64_t index) {
    int64_t line = index / width;
    int pictureRow = h.TopFirst() ? static_cast<int>(line) : height - 1 - static_cast<int>(line);
    return image.GetScanLine(pictureRow) + (index % width) * bytesPerPixel;
  };
  while (done < total) {
    int header = in.Get();
    if (header < 0) return false;
    int count = (header & 0x7F) + 1;
    if (done + count > total) return false;
    if (header & 0x80) {
      uint8_t value[4];
      if (!in.Read(value, bytesPerPixel)) return false;
      for (int i = 0; i < count; ++i) std::memcpy(target(done++), value, bytesPerPixel);
    } else {
      for (int i = 0; i < count; ++i) {
        if (!in.Read(target(done++), bytesPerPixel)) return false;
      }
    }
  }
  return true;
}

// Whether the rest of the file could hold the picture at all, checked before the picture is
// made, so a few bytes cannot claim a large image: uncompressed rows take every byte, and a
// packet of 1 + bytesPerPixel bytes gives at most 128 pixels.
bool CouldHold(const ByteCursor& in, const TgaHeader& h, int bytesPerPixel, bool packets) {
  uint64_t pixels = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
  uint64_t least = packets ? (pixels + 127) / 128 * (1 + bytesPerPixel) : pixels * bytesPerPixel;
  return least <= in.Remaining();
}

bool ReadTgaRleIndexed(ByteCursor& in, const TgaHeader& h, DibStream& image) {
  if (!CouldHold(in, h, 1, true) || !image.Create(h.width, h.height, 8)) return false;
  if (!ReadTgaColorMap(in, h, image)) return false;
  return ReadTgaPackets(in, h, image, 1);
}

bool ReadTgaRleTrueColor(ByteCursor& in, const TgaHeader& h, DibStream& image) {
  if (!CouldHold(in, h, TgaBytesPerPixel(h.pixelDepth), true) || !image.Create(h.width, h.height, h.pixelDepth)) {
    return false;
  }
  if (!SkipTgaColorMap(in, h)) return false;
  return ReadTgaPackets(in, h, image, TgaBytesPerPixel(h.pixelDepth));
}

}  // namespace

static bool DecodeTga(const uint8_t* data, size_t size, DibStream& image) {
  image.Reset();
  if (size < 18) return false;
  TgaHeader h;
  h.idLength = data[0];
  h.colorMapType = data[1];
  h.imageType = data[2];
  h.colorMapFirst = ReadLe16(data + 3);
  h.colorMapLength = ReadLe16(data + 5);
  h.colorMapEntrySize = data[7];
  h.width = ReadLe16(data + 12);
  h.height = ReadLe16(data + 14);
  h.pixelDepth = data[16];
  h.descriptor = data[17];
  // TGA has no signature: an image type it does not know is another kind of file. Its grey
  // run-length and Huffman-coded types are codings this reader does not take.
  if (h.imageType == 11 || h.imageType == 32 || h.imageType == 33) return image.Refuse(ImageRefusal::UnsupportedCoding);
  if (h.imageType != 1 && h.imageType != 2 && h.imageType != 3 && h.imageType != 9 && h.imageType != 10) {
    return image.Refuse(ImageRefusal::Unsupported);
  }
  // The coding first, then the size: the reasons are judged from the header alone, so that a
  // picture is called too large whatever the rest of the file holds (a few bytes of packets
  // may claim any size), and a picture of a coding that is not read is said to be so whatever
  // its size.
  const bool mapped = h.imageType == 1 || h.imageType == 9;
  const bool trueColour = h.imageType == 2 || h.imageType == 10;
  if (mapped && h.colorMapType == 0) return false;  // a colour-mapped picture without its map
  if ((mapped || h.imageType == 3) && h.pixelDepth != 8) return image.Refuse(ImageRefusal::UnsupportedCoding);
  if (mapped && h.colorMapEntrySize != 24) return image.Refuse(ImageRefusal::UnsupportedCoding);
  if (trueColour && h.pixelDepth != 16 && h.pixelDepth != 24 && h.pixelDepth != 32) {
    return image.Refuse(ImageRefusal::UnsupportedCoding);
  }
  if (!image.Admit(h.width, h.height)) return false;
  ByteCursor in(data, size);
  in.Skip(18);
  if (!in.Skip(h.idLength)) return false;
  int signedHeight = h.TopFirst() ? -h.height : h.height;

  switch (h.imageType) {
    case 1:
      if (!CouldHold(in, h, 1, false) || !image.Create(h.width, signedHeight, 8)) return false;
      if (!ReadTgaColorMap(in, h, image)) return false;
      return ReadTgaRows(in, image, 1);
    case 2: {
      if (!CouldHold(in, h, TgaBytesPerPixel(h.pixelDepth), false)) return false;
      if (!image.Create(h.width, signedHeight, h.pixelDepth)) return false;
      if (!SkipTgaColorMap(in, h)) return false;
      // The fourth byte of a 32-bit pixel is kept as it stands: straight alpha.
      return ReadTgaRows(in, image, TgaBytesPerPixel(h.pixelDepth));
    }
    case 3:
      if (!CouldHold(in, h, 1, false) || !image.Create(h.width, signedHeight, 8)) return false;
      image.SetGreyPalette();
      if (!SkipTgaColorMap(in, h)) return false;
      return ReadTgaRows(in, image, 1);
    case 9:
      return ReadTgaRleIndexed(in, h, image);
    case 10:
      return ReadTgaRleTrueColor(in, h, image);
    default:
      return false;
  }
}

bool ReadTgaMemory(const uint8_t* data, size_t size, DibStream& image) {
  return DecodeOrFree(DecodeTga, data, size, image);
}

bool ReadTga(const std::string& path, DibStream& image) { return ReadFileWith(path, image, ReadTgaMemory); }

// ---- PNM ----

namespace {

// One line as fgets would give it, line feed included; false at the end of the data.
bool ReadPnmLine(ByteCursor& in, std::string& line) {
  line.clear();
  if (in.AtEnd()) return false;
  for (int c; (c = in.Get()) >= 0;) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return true;
}

// A decimal number with an optional sign after leading blanks, as "%d" reads it. A value past
// the int range is held at kPastAnyField, never wrapped: a size of 99999999999 is a picture too
// large, not a damaged file.
constexpr int64_t kPastAnyField = int64_t{1} << 40;
bool ParseInt(const char*& p, int64_t& value) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  value = 0;
  while (*p >= '0' && *p <= '9') value = std::min(value * 10 + (*p++ - '0'), kPastAnyField);
  if (negative) value = -value;
  return true;
}

// Digits accumulate; '-' anywhere makes the number negative; any other byte ends a number
// once a digit has been seen and is skipped before that. False at the end before a digit.
bool ReadPnmInteger(ByteCursor& in, int& out) {
  bool digit = false, negative = false;
  int64_t value = 0;
  for (int c; (c = in.Get()) >= 0;) {
    if (c >= '0' && c <= '9') {
      digit = true;
      value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    } else if (c == '-') {
      negative = true;
    } else if (digit) {
      break;
    }
  }
  if (!digit) return false;
  out = static_cast<int>(negative ? -value : value);
  return true;
}

}  // namespace

static bool DecodePnm(const uint8_t* data, size_t size, DibStream& image) {
  image.Reset();
  ByteCursor in(data, size);
  std::string line;
  if (!ReadPnmLine(in, line)) return image.Refuse(ImageRefusal::Unsupported);
  bool raw, rgb;
  if (line == "P6\n") {
    raw = true, rgb = true;
  } else if (line == "P3\n") {
    raw = false, rgb = true;
  } else if (line == "P5\n") {
    raw = true, rgb = false;
  } else if (line == "P2\n") {
    raw = false, rgb = false;
  } else if (line == "P1\n" || line == "P4\n" || line == "P7\n") {
    // Bitmaps and arbitrary maps: of the family, in codings this reader does not take.
    return image.Refuse(ImageRefusal::UnsupportedCoding);
  } else {
    return image.Refuse(ImageRefusal::Unsupported);
  }
  do {
    if (!ReadPnmLine(in, line)) return false;
  } while (!line.empty() && line[0] == '#');
  const char* p = line.c_str();
  int64_t width = 0, height = 0;
  if (!ParseInt(p, width) || !ParseInt(p, height)) return false;
  // Samples are taken as bytes: a larger maximum means two-byte samples, a coding this reader
  // does not take (as bytes they would be read as a different picture).
  if (!ReadPnmLine(in, line)) return false;
  p = line.c_str();
  int64_t maxValue = 0;
  if (ParseInt(p, maxValue) && maxValue > 255) return image.Refuse(ImageRefusal::UnsupportedCoding);
  // Judged from the header, before the rest of the file is looked at.
  if (!image.Admit(width, height)) return false;

  int bits = rgb ? 24 : 8;
  const int components = rgb ? 3 : 1;
  // Every sample takes at least one byte: a file too short for the picture is refused before
  // the picture is made.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * components > in.Remaining()) {
    return false;
  }
  if (!image.Create(static_cast<int>(width), static_cast<int>(height), bits)) return false;
  for (int row = 0; row < height; ++row) {
    uint8_t* dst = image.GetScanLine(row);
    if (raw && !rgb) {
      if (!in.Read(dst, static_cast<size_t>(width))) return false;
    } else if (raw) {
      if (in.Remaining() < static_cast<uint64_t>(width) * 3) return false;
      const uint8_t* src = in.Current();
      for (int x = 0; x < width; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
      in.Skip(static_cast<uint64_t>(width) * 3);
    } else {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < components; ++c) {
          int value = 0;
          if (!ReadPnmInteger(in, value)) return false;
          // Red, green, blue in the file; blue, green, red in memory.
          dst[components * x + (rgb ? 2 - c : 0)] = static_cast<uint8_t>(value);
        }
      }
    }
  }
  return true;
}

bool ReadPnmMemory(const uint8_t* data, size_t size, DibStream& image) {
  return DecodeOrFree(DecodePnm, data, size, image);
}

bool ReadPnm(const std::string& path, DibStream& image) { return ReadFileWith(path, image, ReadPnmMemory); }

// ---- IFF ILBM ----

namespace {

struct IffBitmapHeader {
  uint16_t width = 0, height = 0;
  uint8_t planes = 0, masking = 0, compression = 0;
};

// ByteRun1 as a byte source: a run may end past a plane row or a line and goes on into the
// next one.
class ByteRun1Source {
 public:
  explicit ByteRun1Source(ByteCursor& in) : m_in(in) {}
  // Fills n bytes; false when the data ends first.
  bool Fill(uint8_t* out, size_t n) {
    while (n > 0) {
      if (m_literal > 0) {
        int c = m_in.Get();
        if (c < 0) return false;
        *out++ = static_cast<uint8_t>(c);
        --m_literal;
        --n;
      } else if (m_repeat > 0) {
        size_t k = std::min<size_t>(n, m_repeat);
        std::memset(out, m_value, k);
        out += k;
        n -= k;
        m_repeat -= static_cast<int>(k);
      } else {
        int control = m_in.Get();
        if (control < 0) return false;
        if (control < 128) {
          m_literal = control + 1;
        } else if (control > 128) {
          int value = m_in.Get();
          if (value < 0) return false;
          m_value = static_cast<uint8_t>(value);
          m_repeat = 257 - control;
        }
      }
    }
    return true;
  }

 private:
  ByteCursor& m_in;
  int m_literal = 0;
  int m_repeat = 0;
  uint8_t m_value = 0;
};

// Plane rows per line, top line first; plane k gives bit k of a pixel. A mask plane that
// follows the bit planes is read and dropped so the lines stay in step. Data that ends
// before the last line fails.
bool DecodeIffBody(ByteCursor& in, const IffBitmapHeader& bmhd, DibStream& image) {
  int width = bmhd.width;
  int planes = bmhd.planes;
  int storedPlanes = planes + (bmhd.masking == 1 ? 1 : 0);
  size_t rowBytes = static_cast<size_t>((width + 15) / 16) * 2;
  std::vector<uint8_t> line(rowBytes * std::max(storedPlanes, 1));
  ByteRun1Source runs(in);
  int bits = image.GetBitCount();
  for (int y = 0; y < bmhd.height; ++y) {
    size_t lineBytes = rowBytes * storedPlanes;
    if (bmhd.compression == 0) {
      if (!in.Read(line.data(), lineBytes)) return false;
    } else if (!runs.Fill(line.data(), lineBytes)) {
      return false;
    }
    uint8_t* dst = image.GetScanLine(y);
    for (int x = 0; x < width; ++x) {
      uint32_t value = 0;
      for (int k = 0; k < planes; ++k) {
        if ((line[k * rowBytes + x / 8] >> (7 - x % 8)) & 1) value |= 1u << k;
      }
      switch (bits) {
        case 1:
          if (value & 1) dst[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          else dst[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
          break;
        case 4:
          if (x % 2 == 0) dst[x / 2] = static_cast<uint8_t>((dst[x / 2] & 0x0F) | (value << 4));
          else dst[x / 2] = static_cast<uint8_t>((dst[x / 2] & 0xF0) | (value & 0x0F));
          break;
        case 8: dst[x] = static_cast<uint8_t>(value); break;
        case 24:
          dst[3 * x] = static_cast<uint8_t>(value >> 16);
          dst[3 * x + 1] = static_cast<uint8_t>(value >> 8);
          dst[3 * x + 2] = static_cast<uint8_t>(value);
          break;
      }
    }
  }
  return true;
}

}  // namespace

static bool DecodeIff(const uint8_t* data, size_t size, DibStream& image) {
  image.Reset();
  ByteCursor in(data, size);
  uint64_t chunk = 0;
  while (chunk + 8 <= size) {
    const uint8_t* p = data + chunk;
    uint32_t length = ReadBe32(p + 4);
    if (std::memcmp(p, "FORM", 4) != 0) {
      chunk += 8 + static_cast<uint64_t>(length);
      continue;
    }
    if (chunk + 12 > size) return false;
    // Another kind of IFF file (a sound, a text) is not one this reader takes; the other
    // kinds of IFF picture are codings it does not take.
    if (std::memcmp(p + 8, "ILBM", 4) != 0) {
      static const char* const kOtherPictures[] = {"PBM ", "ACBM", "DEEP", "RGB8", "RGBN", "YUVN"};
      for (const char* kind : kOtherPictures) {
        if (std::memcmp(p + 8, kind, 4) == 0) return image.Refuse(ImageRefusal::UnsupportedCoding);
      }
      return image.Refuse(ImageRefusal::Unsupported);
    }
    uint64_t formEnd = std::min<uint64_t>(chunk + 8 + static_cast<uint64_t>(length), size);
    uint64_t sub = chunk + 12;
    IffBitmapHeader bmhd;
    bool seen = false;
    while (sub + 8 <= formEnd) {
      const uint8_t* s = data + sub;
      uint32_t subLength = ReadBe32(s + 4);
      uint64_t body = sub + 8;
      uint64_t available = std::min<uint64_t>(subLength, size - body);
      if (std::memcmp(s, "BMHD", 4) == 0) {
        if (available < 20) return false;
        const uint8_t* b = data + body;
        bmhd.width = ReadBe16(b);
        bmhd.height = ReadBe16(b + 2);
        bmhd.planes = b[8];
        bmhd.masking = b[9];
        bmhd.compression = b[10];
        // No planes makes a 4-bit picture of colour 0; more than 24 make no image.
        int bits = bmhd.planes == 1    ? 1
                   : bmhd.planes <= 4  ? 4
                   : bmhd.planes <= 8  ? 8
                   : bmhd.planes <= 24 ? 24
                                       : 0;
        if (bits == 0) return image.Refuse(ImageRefusal::UnsupportedCoding);
        // The claim is judged first: no planes need no body at all, so only the budget bounds
        // what a few bytes may claim.
        if (!image.Admit(bmhd.width, bmhd.height)) return false;
        // The body follows the header: a file too short to hold it is refused before the picture
        // is made (a run of 2 bytes gives at most 128).
        uint64_t lineBytes = static_cast<uint64_t>((bmhd.width + 15) / 16) * 2 * (bmhd.planes + (bmhd.masking == 1));
        uint64_t bodyBytes = lineBytes * bmhd.height;
        uint64_t leastBody = bmhd.compression == 0 ? bodyBytes : (bodyBytes + 127) / 128 * 2;
        if (leastBody > size - body || !image.Create(bmhd.width, bmhd.height, bits)) return false;
        seen = true;
      } else if (std::memcmp(s, "CMAP", 4) == 0 && image.HasPixels()) {
        int entries = static_cast<int>(std::min<uint64_t>(available / 3, image.GetColorCount()));
        uint8_t* table = image.GetColorTable();
        const uint8_t* rgb = data + body;
        for (int i = 0; i < entries; ++i) {
          table[4 * i] = rgb[3 * i + 2];
          table[4 * i + 1] = rgb[3 * i + 1];
          table[4 * i + 2] = rgb[3 * i];
          table[4 * i + 3] = 0;
        }
      } else if (std::memcmp(s, "BODY", 4) == 0 && seen) {
        ByteCursor bodyData(data + body, static_cast<size_t>(available));
        return DecodeIffBody(bodyData, bmhd, image);
      }
      sub = body + subLength + (subLength & 1);
    }
    return false;  // no BODY after a BMHD
  }
  return image.Refuse(ImageRefusal::Unsupported);  // no FORM ILBM at all
}

bool ReadIffMemory(const uint8_t* data, size_t size, DibStream& image) {
  return DecodeOrFree(DecodeIff, data, size, image);
}

bool ReadIff(const std::string& path, DibStream& image) { return ReadFileWith(path, image, ReadIffMemory); }

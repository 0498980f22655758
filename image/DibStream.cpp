// The in-memory bitmap and the Windows bitmap reader.
#include "image/DibStream.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Files.h"
#include "image/ByteReader.h"

namespace {

constexpr int kMaxColors = 256;

bool IsValidBitCount(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool IsValidSide(int64_t side) { return side >= 1 && side <= kMaxImageSide; }

int64_t AbsHeight(int32_t height) { return height < 0 ? -static_cast<int64_t>(height) : height; }

// Colour count as the header states it (biClrUsed, else 2^bits up to 8 bits).
int64_t StatedColorCount(const BitmapInfoHeader& h) {
  if (h.biClrUsed != 0) return h.biClrUsed;
  return h.biBitCount <= 8 ? (int64_t{1} << h.biBitCount) : 0;
}

// A header that describes an image this class can hold.
bool IsUsableHeader(const BitmapInfoHeader& h) {
  return h.biSize == kBitmapInfoHeaderSize && IsValidSide(h.biWidth) && IsValidSide(AbsHeight(h.biHeight)) &&
         IsValidBitCount(h.biBitCount) && h.biCompression == 0 && StatedColorCount(h) <= kMaxColors;
}

std::atomic<int> g_textureSideLimit{kMaxImageSide};
thread_local uint64_t g_textureAllowance = UINT64_MAX;

// One row of any stored depth as BGR triples; a palette index past the table is black.
void RowToBgr24(const uint8_t* src, int width, int bits, const uint8_t* table, int colors, uint8_t* dst) {
  for (int x = 0; x < width; ++x, dst += 3) {
    int index = -1;
    switch (bits) {
      case 1: index = (src[x >> 3] >> (7 - (x & 7))) & 1; break;
      case 4: index = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4); break;
      case 8: index = src[x]; break;
      case 16: {
        unsigned w = src[2 * x] | (src[2 * x + 1] << 8);
        dst[0] = static_cast<uint8_t>((w & 0x1F) << 3);
        dst[1] = static_cast<uint8_t>(((w >> 5) & 0x1F) << 3);
        dst[2] = static_cast<uint8_t>(((w >> 10) & 0x1F) << 3);
        break;
      }
      case 24: std::memcpy(dst, src + 3 * x, 3); break;
      case 32: std::memcpy(dst, src + 4 * x, 3); break;
    }
    if (index >= 0) {
      if (index < colors) {
        std::memcpy(dst, table + 4 * index, 3);
      } else {
        dst[0] = dst[1] = dst[2] = 0;
      }
    }
  }
}

}  // namespace

int TextureSideLimit() { return g_textureSideLimit.load(std::memory_order_relaxed); }

void LowerTextureSideLimit(int side) {
  // Never below what any GL must take (64), never above the readers' own limit.
  side = std::clamp(side, 64, kMaxImageSide);
  int current = g_textureSideLimit.load(std::memory_order_relaxed);
  while (side < current && !g_textureSideLimit.compare_exchange_weak(current, side)) {
  }
}

TextureAllowance::TextureAllowance(uint64_t bytes) : m_previous(g_textureAllowance) {
  g_textureAllowance = std::min(bytes, m_previous);
}

TextureAllowance::~TextureAllowance() { g_textureAllowance = m_previous; }

bool TextureFitsBudgetNow(int64_t width, int64_t height) {
  return TextureFitsBudget(width, height, TextureSideLimit());
}

BitmapInfoHeader BitmapInfoHeader::Parse(const uint8_t* b) {
  BitmapInfoHeader h;
  h.biSize = ReadLe32(b);
  h.biWidth = static_cast<int32_t>(ReadLe32(b + 4));
  h.biHeight = static_cast<int32_t>(ReadLe32(b + 8));
  h.biPlanes = ReadLe16(b + 12);
  h.biBitCount = ReadLe16(b + 14);
  h.biCompression = ReadLe32(b + 16);
  h.biSizeImage = ReadLe32(b + 20);
  h.biXPelsPerMeter = static_cast<int32_t>(ReadLe32(b + 24));
  h.biYPelsPerMeter = static_cast<int32_t>(ReadLe32(b + 28));
  h.biClrUsed = ReadLe32(b + 32);
  h.biClrImportant = ReadLe32(b + 36);
  return h;
}

void BitmapInfoHeader::Store(uint8_t* b) const {
  WriteLe32(b, biSize);
  WriteLe32(b + 4, static_cast<uint32_t>(biWidth));
  WriteLe32(b + 8, static_cast<uint32_t>(biHeight));
  WriteLe16(b + 12, biPlanes);
  WriteLe16(b + 14, biBitCount);
  WriteLe32(b + 16, biCompression);
  WriteLe32(b + 20, biSizeImage);
  WriteLe32(b + 24, static_cast<uint32_t>(biXPelsPerMeter));
  WriteLe32(b + 28, static_cast<uint32_t>(biYPelsPerMeter));
  WriteLe32(b + 32, biClrUsed);
  WriteLe32(b + 36, biClrImportant);
}

bool InitBitmapInfoHeader(BitmapInfoHeader& header, int width, int height, int bits) {
  if (!IsValidBitCount(bits)) return false;
  header = BitmapInfoHeader();
  header.biWidth = width;
  header.biHeight = height;
  header.biBitCount = static_cast<uint16_t>(bits);
  header.biSizeImage = static_cast<uint32_t>(AbsHeight(height) * DibStride(width, bits));
  header.biClrUsed = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  return true;
}

std::vector<uint8_t> CreateBitmapInfo(int width, int height, int bits) {
  BitmapInfoHeader h;
  if (!IsValidSide(width) || !IsValidSide(AbsHeight(height)) || !InitBitmapInfoHeader(h, width, height, bits)) {
    return {};
  }
  std::vector<uint8_t> block(kBitmapInfoHeaderSize + 4 * h.biClrUsed, 0);
  h.Store(block.data());
  uint8_t* table = block.data() + kBitmapInfoHeaderSize;
  if (bits == 1) {
    std::memset(table + 4, 255, 3);
  } else if (bits == 8) {
    for (int i = 0; i < 256; ++i) std::memset(table + 4 * i, i, 3);
  }
  return block;
}

// ---- DibStream ----

void DibStream::Free() {
  m_header.clear();
  m_header.shrink_to_fit();
  m_bits.clear();
}

int DibStream::GetWidth() const {
  return m_header.size() >= kBitmapInfoHeaderSize ? static_cast<int32_t>(ReadLe32(m_header.data() + 4)) : 0;
}

int DibStream::GetHeight() const {
  return m_header.size() >= kBitmapInfoHeaderSize ? static_cast<int32_t>(ReadLe32(m_header.data() + 8)) : 0;
}

int DibStream::GetAbsHeight() const { return static_cast<int>(std::min<int64_t>(AbsHeight(GetHeight()), INT32_MAX)); }

int DibStream::GetBitCount() const {
  return m_header.size() >= kBitmapInfoHeaderSize ? ReadLe16(m_header.data() + 14) : 0;
}

size_t DibStream::GetStride() const { return static_cast<size_t>(DibStride(GetWidth(), GetBitCount())); }

int DibStream::GetColorCount() const {
  if (m_header.size() < kBitmapInfoHeaderSize) return 0;
  int64_t stated = StatedColorCount(BitmapInfoHeader::Parse(m_header.data()));
  // Never more entries than the block holds.
  return static_cast<int>(std::min<int64_t>(stated, (m_header.size() - kBitmapInfoHeaderSize) / 4));
}

uint8_t* DibStream::GetColorTable() {
  return m_header.size() >= kBitmapInfoHeaderSize ? m_header.data() + kBitmapInfoHeaderSize : nullptr;
}

const uint8_t* DibStream::GetColorTable() const {
  return m_header.size() >= kBitmapInfoHeaderSize ? m_header.data() + kBitmapInfoHeaderSize : nullptr;
}

bool DibStream::Admit(int64_t width, int64_t height) {
  if (width < 1 || height < 1) return false;
  if (!TextureFitsBudgetNow(width, height)) return Refuse(ImageRefusal::TooLarge);
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > g_textureAllowance) {
    return Refuse(ImageRefusal::OutOfMemory);
  }
  return true;
}

// A header taken from outside: usable, within the budget, and the sizes of its table and rows.
bool DibStream::AdmitHeader(const BitmapInfoHeader& h, size_t& headerBytes, size_t& pixelBytes) {
  if (!IsUsableHeader(h) || !Admit(h.biWidth, AbsHeight(h.biHeight))) return false;
  headerBytes = kBitmapInfoHeaderSize + 4 * static_cast<size_t>(StatedColorCount(h));
  pixelBytes = static_cast<size_t>(AbsHeight(h.biHeight) * DibStride(h.biWidth, h.biBitCount));
  return true;
}

bool DibStream::Create(int width, int height, int bits) {
  Free();
  if (!IsValidBitCount(bits) || !Admit(width, AbsHeight(height))) return false;
  std::vector<uint8_t> header = CreateBitmapInfo(width, height, bits);
  if (header.empty()) return false;
  m_header = std::move(header);
  m_bits.assign(static_cast<size_t>(AbsHeight(height) * DibStride(width, bits)), 0);
  return true;
}

uint8_t* DibStream::GetScanLine(int y) {
  return const_cast<uint8_t*>(static_cast<const DibStream*>(this)->GetScanLine(y));
}

const uint8_t* DibStream::GetScanLine(int y) const {
  int height = GetAbsHeight();
  if (!HasPixels() || y < 0 || y >= height) return nullptr;
  size_t stride = GetStride();
  size_t row = IsTopDown() ? static_cast<size_t>(y) : static_cast<size_t>(height - 1 - y);
  if ((row + 1) * stride > m_bits.size()) return nullptr;
  return m_bits.data() + row * stride;
}

bool DibStream::CopyFrom(const uint8_t* header, const uint8_t* pixels) {
  Free();
  if (!header || !pixels) return false;
  BitmapInfoHeader h = BitmapInfoHeader::Parse(header);
  size_t headerBytes, pixelBytes;
  if (!AdmitHeader(h, headerBytes, pixelBytes)) return false;
  m_header.assign(header, header + headerBytes);
  m_bits.assign(pixels, pixels + pixelBytes);
  h.biSizeImage = static_cast<uint32_t>(pixelBytes);
  h.Store(m_header.data());
  return true;
}

bool DibStream::Adopt(const uint8_t* header, void* pixels) {
  std::unique_ptr<void, void (*)(void*)> owned(pixels, std::free);
  Free();
  if (!header || !pixels) return false;
  BitmapInfoHeader h = BitmapInfoHeader::Parse(header);
  size_t headerBytes, pixelBytes;
  if (!AdmitHeader(h, headerBytes, pixelBytes)) return false;
  m_header.assign(header, header + headerBytes);
  h.biSizeImage = static_cast<uint32_t>(pixelBytes);
  h.Store(m_header.data());
  m_bits = PixelBlock::Adopt(owned.release(), pixelBytes);
  return true;
}

bool DibStream::Attach(std::vector<uint8_t> header, PixelBlock pixels) {
  if (header.size() < kBitmapInfoHeaderSize || pixels.empty()) return false;
  BitmapInfoHeader h = BitmapInfoHeader::Parse(header.data());
  size_t headerBytes, pixelBytes;
  if (!AdmitHeader(h, headerBytes, pixelBytes)) return false;
  if (header.size() < headerBytes || pixels.size() < pixelBytes) return false;
  header.resize(headerBytes);
  pixels.shrink(pixelBytes);
  h.biSizeImage = static_cast<uint32_t>(pixelBytes);
  h.Store(header.data());
  m_header = std::move(header);
  m_bits = std::move(pixels);
  return true;
}

bool DibStream::ConvertTo24Bit() {
  int bits = GetBitCount();
  if (!HasPixels() || !IsValidBitCount(bits)) return false;
  int width = GetWidth();
  int height = GetHeight();
  int rows = GetAbsHeight();
  size_t oldStride = GetStride();
  if (width <= 0 || rows <= 0 || m_bits.size() < oldStride * rows) return false;
  if (bits == 24) return true;
  // Row by row into the new block, so the conversion never holds a third copy of the picture.
  std::vector<uint8_t> header = CreateBitmapInfo(width, height, 24);
  if (header.empty()) return false;
  const size_t stride = static_cast<size_t>(DibStride(width, 24));
  PixelBlock pixels(stride * rows, 0);
  const uint8_t* table = GetColorTable();
  const int colors = GetColorCount();
  for (int row = 0; row < rows; ++row) {
    const uint8_t* src = m_bits.data() + row * oldStride;
    uint8_t* dst = pixels.data() + row * stride;
    RowToBgr24(src, width, bits, table, colors, dst);
  }
  m_header = std::move(header);
  m_bits = std::move(pixels);
  return true;
}

void DibStream::SetGreyPalette() {
  int bits = GetBitCount();
  int entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  entries = std::min(entries, GetColorCount());
  if (entries < 2) return;
  uint8_t* table = GetColorTable();
  for (int i = 0; i < entries; ++i) {
    uint8_t v = static_cast<uint8_t>(i * 255 / (entries - 1));
    table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v;
    table[4 * i + 3] = 0;
  }
}

std::vector<uint8_t> DibStream::ToRgba() const {
  int bits = GetBitCount();
  if (!HasPixels() || !IsValidBitCount(bits)) return {};
  int width = GetWidth();
  int height = GetAbsHeight();
  size_t stride = GetStride();
  if (width <= 0 || height <= 0 || m_bits.size() < stride * height) return {};
  bool alpha = bits == 32;
  const uint8_t* table = GetColorTable();
  const int colors = GetColorCount();
  // A row at a time: a whole BGR copy beside the picture and its RGBA form is a third picture.
  std::vector<uint8_t> bgr(static_cast<size_t>(width) * 3);
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* raw = GetScanLine(y);
    RowToBgr24(raw, width, bits, table, colors, bgr.data());
    uint8_t* dst = out.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      dst[4 * x] = bgr[3 * x + 2];
      dst[4 * x + 1] = bgr[3 * x + 1];
      dst[4 * x + 2] = bgr[3 * x];
      dst[4 * x + 3] = alpha ? raw[4 * x + 3] : 255;
    }
  }
  return out;
}

// ---- files ----

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  // The largest picture a reader takes holds 16384 x 16384 pixels of 4 bytes; its largest
  // encoding (a run-length packet for every pixel) is 5 bytes a pixel, and headers, palettes
  // and trailing chunks need far less than the 64 MiB on top. A larger file is no texture:
  // it is refused before anything is allocated for it.
  constexpr uint64_t kMaxTextureFileBytes =
      static_cast<uint64_t>(kMaxImageSide) * kMaxImageSide * 5 + (uint64_t{64} << 20);
  return kestrin::ReadWholeFile(path, out, nullptr, kMaxTextureFileBytes);
}

bool DibStream::ReadBmp(const std::string& path) {
  Reset();
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, data)) return false;
  return ReadBmpMemory(data.data(), data.size(), *this);
}

namespace {

// RLE8 into a cleared bottom-up pixel block; a run or a move that leaves the picture, or data
// that ends before the picture does, fails. Writers encode whole padded rows, so a run may
// cover the fill bytes at the end of a row, never more.
bool DecodeRle8(const uint8_t* src, size_t size, int height, size_t stride, uint8_t* pixels) {
  const int64_t width = static_cast<int64_t>(stride);
  size_t pos = 0;
  int64_t x = 0, row = 0;
  while (row < height) {
    if (pos + 2 > size) return false;  // ended before the end-of-bitmap mark
    uint8_t n = src[pos], v = src[pos + 1];
    pos += 2;
    if (n != 0) {
      if (x + n > width) return false;
      std::memset(pixels + row * stride + x, v, n);
      x += n;
    } else if (v == 0) {
      x = 0;
      ++row;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (pos + 2 > size) return false;
      x += src[pos];
      row += src[pos + 1];
      pos += 2;
      if (x > width || row > height || (row == height && x > 0)) return false;
    } else {
      size_t padded = v + (v & 1);
      if (pos + v > size || x + v > width) return false;
      std::memcpy(pixels + row * stride + x, src + pos, v);
      x += v;
      pos = std::min(size, pos + padded);
    }
  }
  return true;  // every row written; what follows is not needed
}

// The info header sizes of other versions: OS/2 1.x (12) and 2.x (16 to 64, Windows' V2 and V3
// of 52 and 56 among them), V4 and V5.
bool IsOtherBmpHeaderSize(uint32_t size) {
  return size == 12 || (size >= 16 && size <= 64 && size % 4 == 0) || size == 108 || size == 124;
}

// RLE4, bit fields, JPEG and PNG pictures inside, alpha bit fields, and the CMYK kinds.
bool IsOtherBmpCompression(uint32_t compression) {
  return (compression >= 2 && compression <= 6) || (compression >= 11 && compression <= 13);
}

}  // namespace

bool ReadBmpMemory(const uint8_t* data, size_t size, DibStream& image) {
  image.Reset();
  constexpr size_t kFileHeader = 14;
  if (size < 2 || ReadLe16(data) != 0x4D42) return image.Refuse(ImageRefusal::Unsupported);
  // The header sizes, compressions and bit counts of other versions of the format are codings
  // this reader does not take; any other value is no bitmap's. An OS/2 bitmap may be shorter
  // than the header read here.
  if (size >= kFileHeader + 4 && ReadLe32(data + kFileHeader) != kBitmapInfoHeaderSize) {
    return IsOtherBmpHeaderSize(ReadLe32(data + kFileHeader)) ? image.Refuse(ImageRefusal::UnsupportedCoding) : false;
  }
  if (size < kFileHeader + kBitmapInfoHeaderSize) return false;
  uint32_t fileSize = ReadLe32(data + 2);
  uint32_t offBits = ReadLe32(data + 10);
  BitmapInfoHeader h = BitmapInfoHeader::Parse(data + kFileHeader);
  if (h.biPlanes != 1) return false;
  if (h.biCompression != 0 && h.biCompression != 1) {
    return IsOtherBmpCompression(h.biCompression) ? image.Refuse(ImageRefusal::UnsupportedCoding) : false;
  }
  if (!IsValidBitCount(h.biBitCount)) {
    return h.biBitCount == 2 || h.biBitCount == 64 ? image.Refuse(ImageRefusal::UnsupportedCoding) : false;
  }
  bool rle = h.biCompression == 1;
  // Run-length data is bottom-up 8-bit only.
  if (rle && (h.biBitCount != 8 || h.biHeight < 0)) return false;
  int64_t height = AbsHeight(h.biHeight);
  // The claim is judged before anything is made for it: a few bytes of runs may claim a
  // picture of any size.
  if (!image.Admit(h.biWidth, height)) return false;
  // A file that says it is longer than it is has lost its end.
  if (fileSize > size) return false;

  int64_t colors = h.biBitCount <= 8 ? StatedColorCount(h) : 0;
  size_t tableStart = kFileHeader + kBitmapInfoHeaderSize;
  if (static_cast<uint64_t>(colors) * 4 > size - tableStart) return false;
  // A table longer than 256 entries is read past; indices never reach beyond 255.
  int kept = static_cast<int>(std::min<int64_t>(colors, kMaxColors));

  uint64_t stride = DibStride(h.biWidth, h.biBitCount);
  uint64_t pixelBytes = static_cast<uint64_t>(height) * stride;
  uint64_t start = offBits != 0 ? offBits : tableStart + static_cast<uint64_t>(colors) * 4;
  if (start > size) return false;
  size_t available = size - static_cast<size_t>(start);
  const uint8_t* src = data + start;

  BitmapInfoHeader stored = h;
  stored.biCompression = 0;
  stored.biSizeImage = static_cast<uint32_t>(pixelBytes);
  stored.biClrUsed = static_cast<uint32_t>(kept);
  std::vector<uint8_t> header(kBitmapInfoHeaderSize + 4 * static_cast<size_t>(kept));
  stored.Store(header.data());
  std::memcpy(header.data() + kBitmapInfoHeaderSize, data + tableStart, 4 * static_cast<size_t>(kept));

  PixelBlock pixels;
  if (!rle) {
    // Only the rows themselves must be there: writers' image-size fields may count more than
    // the rows need (padding, a trailer), and the file size above already tells a lost end.
    if (available < pixelBytes) return false;
    pixels.assign(src, src + pixelBytes);
  } else {
    // The compressed length is biSizeImage; 0 means the rest of the file.
    size_t compressed = h.biSizeImage != 0 ? h.biSizeImage : available;
    if (compressed > available) return false;
    pixels.assign(pixelBytes, 0);
    if (!DecodeRle8(src, compressed, static_cast<int>(height), stride, pixels.data())) return false;
  }

  if (h.biBitCount <= 8) {
    // An index with no table entry means the pixel data is damaged.
    int entries = kept;
    for (int64_t row = 0; row < height; ++row) {
      const uint8_t* p = pixels.data() + row * stride;
      for (int x = 0; x < h.biWidth; ++x) {
        int index = h.biBitCount == 8 ? p[x]
                    : h.biBitCount == 4 ? ((x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4))
                                        : (p[x >> 3] >> (7 - (x & 7))) & 1;
        if (index >= entries) return false;
      }
    }
  }
  if (h.biBitCount == 32) {
    // Plain 32-bit bitmaps leave the fourth byte 0: all zero means opaque, not invisible.
    bool anyAlpha = false;
    for (size_t i = 3; i < pixels.size(); i += 4) anyAlpha |= pixels[i] != 0;
    if (!anyAlpha) {
      for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    }
  }
  return image.Attach(std::move(header), std::move(pixels));
}

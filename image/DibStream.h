#pragma once
// An in-memory device-independent bitmap: a BITMAPINFO block (the 40-byte header and its
// colour table) and a separate pixel block, in the Windows DIB layout. A material owns one
// as its texture image; copies are deep (plain value members).
//
// Both blocks are owned; every block is of one kind (the C heap), so there is no allocation
// kind to remember, and a block a decoder plug-in made is adopted as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/DecoderContract.h"
#include "image/PixelBlock.h"

// The largest width and height, and the texture budget, are in DecoderContract.h; sizes are
// computed in 64 bits.

// The side limit the budget uses now: kMaxImageSide, or less once a GL context has said its
// largest texture is smaller (a picture GL cannot take is refused like one over the budget).
int TextureSideLimit();
void LowerTextureSideLimit(int side);
// Whether a picture of this size passes the budget with the side limit in force.
bool TextureFitsBudgetNow(int64_t width, int64_t height);

// While one lives on this thread, a picture is also refused (OutOfMemory) before anything is
// made for it when its size as the budget counts it (4 bytes a pixel) passes `bytes`: what one
// load's pictures may still take of its total.
class TextureAllowance {
 public:
  explicit TextureAllowance(uint64_t bytes);
  ~TextureAllowance();
  TextureAllowance(const TextureAllowance&) = delete;
  TextureAllowance& operator=(const TextureAllowance&) = delete;

 private:
  uint64_t m_previous;
};

// Why the last reader into an image failed, where the reader knows more than "damaged".
enum class ImageRefusal {
  None,         // damaged or cut short (or not failed at all)
  Unsupported,  // not a picture the reader takes: another format, or no file of this one
  UnsupportedCoding,  // a picture of this format in a coding the reader does not decode (12-bit
                      // or lossless JPEG, RLE4 BMP, 15-bit TGA, ...)
  TooLarge,     // over the texture budget; refused before the picture was made
  OutOfMemory,  // within the budget, but the memory was not there
  TooCostly,    // within the budget, but its coding would take too long to decode
};

// The 40-byte BITMAPINFOHEADER, little-endian in the blocks and in files.
struct BitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // positive: bottom-up (first row in memory is the bottom row)
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;

  static BitmapInfoHeader Parse(const uint8_t* bytes);  // 40 bytes
  void Store(uint8_t* bytes) const;                     // 40 bytes
};
constexpr size_t kBitmapInfoHeaderSize = 40;

// Bytes per pixel row: each row padded to a multiple of 4 bytes.
inline uint64_t DibStride(int64_t width, int bits) { return ((static_cast<uint64_t>(bits) * width + 31) / 32) * 4; }

// Fills a header for a new image; false for bit counts other than 1, 4, 8, 16, 24, 32.
bool InitBitmapInfoHeader(BitmapInfoHeader& header, int width, int height, int bits);
// Header block (header + table) for a new image: black and white for 1 bit, a grey ramp for
// 8 bits, a zeroed table for 4 bits. Empty on a bad bit count or size.
std::vector<uint8_t> CreateBitmapInfo(int width, int height, int bits);

class DibStream {
 public:
  std::vector<uint8_t> m_header;  // header + colour count x 4 bytes of table; empty when none
  PixelBlock m_bits;              // pixel rows, each padded to 4 bytes; empty when none

  // Set by the readers when they refuse for a reason of their own; Free keeps it, Reset
  // (which every reader does first) clears it.
  ImageRefusal m_refusal = ImageRefusal::None;

  bool IsEmpty() const { return m_header.empty() && m_bits.empty(); }
  bool HasPixels() const { return m_header.size() >= kBitmapInfoHeaderSize && !m_bits.empty(); }
  void Free();
  void Reset() {
    Free();
    m_refusal = ImageRefusal::None;
  }
  // Whether a picture of this size may be made: false, marked TooLarge, when it passes the
  // texture budget (sides below 1 are no picture and are refused unmarked).
  bool Admit(int64_t width, int64_t height);
  // Marks a refusal and gives false, for `return image.Refuse(...)`.
  bool Refuse(ImageRefusal why) {
    m_refusal = why;
    return false;
  }

  // Header fields (0 when there is no header).
  int GetWidth() const;
  int GetHeight() const;  // signed, as stored
  int GetAbsHeight() const;
  int GetBitCount() const;
  bool IsTopDown() const { return GetHeight() < 0; }
  size_t GetStride() const;
  int GetColorCount() const;
  uint8_t* GetColorTable();  // null without a header
  const uint8_t* GetColorTable() const;

  // Frees what it holds, then makes an image of undefined pixels; fails (holding nothing)
  // for other bit counts and for sizes the budget refuses (Admit).
  bool Create(int width, int height, int bits);
  // Picture row y counted from the top, whatever the stored order; null out of range.
  uint8_t* GetScanLine(int y);
  const uint8_t* GetScanLine(int y) const;
  // Copies a header block (with its table) and a pixel block laid out as that header says.
  // The header is checked like a file's (and against the budget) before anything is read
  // through it.
  bool CopyFrom(const uint8_t* header, const uint8_t* pixels);
  // Adopts two blocks; false (holding what it held) if either is empty or they disagree.
  bool Attach(std::vector<uint8_t> header, PixelBlock pixels);
  // Takes over a pixel block a decoder made with malloc, laid out as `header` says (the header
  // and its table are copied, the pixels are not); the header is checked as for CopyFrom. The
  // block belongs to the image from the call on: it is freed on failure.
  bool Adopt(const uint8_t* header, void* pixels);

  // In place to 24 bits, keeping the orientation; false (unchanged) when not possible. A
  // 24-bit image is left as it is; others are converted a row at a time into the new block.
  bool ConvertTo24Bit();
  void SetGreyPalette();

  // The picture as RGBA bytes, top row first; 32-bit images keep their fourth byte as
  // alpha, all others are opaque. Empty when there is no image.
  std::vector<uint8_t> ToRgba() const;

  // Windows bitmap file: 40-byte header, BI_RGB or BI_RLE8.
  bool ReadBmp(const std::string& path);

 private:
  bool AdmitHeader(const BitmapInfoHeader& h, size_t& headerBytes, size_t& pixelBytes);
};

// Readers by file name (UTF-8 path); each leaves a complete image on success.
bool ReadTga(const std::string& path, DibStream& image);
bool ReadPnm(const std::string& path, DibStream& image);
bool ReadIff(const std::string& path, DibStream& image);
bool LoadJpegWithDll(const std::string& path, DibStream& image);
bool LoadPngWithDll(const std::string& path, DibStream& image);

// The same readers over bytes already in memory (tests and fuzzing use these; the file
// readers read the whole file and call them).
bool ReadBmpMemory(const uint8_t* data, size_t size, DibStream& image);
bool ReadTgaMemory(const uint8_t* data, size_t size, DibStream& image);
bool ReadPnmMemory(const uint8_t* data, size_t size, DibStream& image);
bool ReadIffMemory(const uint8_t* data, size_t size, DibStream& image);

// The host's side of the plug-in contracts over a decoder's in-memory entry ("LoadJPGMemory",
// "LoadPNGMemory"): fuzz targets compile a decoder in, corpus replays find it in the plug-in.
bool LoadJpegFromMemory(LoadJpgMemoryFunction decoder, const uint8_t* data, size_t size, DibStream& image);
bool LoadPngFromMemory(LoadPngMemoryFunction decoder, const uint8_t* data, size_t size, DibStream& image);

// Picks the reader by the extension of a UTF-8 path, ignoring case (bmp, ppm, pgm, tga, png,
// jpg, iff); any other extension fails without reading (marked Unsupported). A missing file is
// also looked for ignoring letter case. On failure image.m_refusal says why, where known.
bool ReadTextureImage(const std::string& path, DibStream& image);

// Reads a whole texture file; false when it cannot be opened or read, is not a regular file,
// or is larger than any picture's encoding could be.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

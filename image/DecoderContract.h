#pragma once
// The entry points of the two texture decoder plug-ins (mlibjpg.so with "LoadJPG",
// mlibpng.so with "LoadPNG"), shared by the host and the plug-ins. C calling convention;
// plain C types only, so either side can be rebuilt alone.
#include <cstddef>
#include <cstdint>

// The texture budget, shared by the host's readers and the plug-ins: a picture is refused,
// before anything is made for it, when either side passes kMaxImageSide or its pixels, at the
// 4 bytes each that its decoded image may take (GL drivers keep 24-bit texels in 32 bits too),
// pass 256 MiB, that is 8192 x 8192 pixels. The bound never looks at the file's own bit
// depth: a 1-bit picture decodes to as many bytes as any other of its size.
constexpr int kMaxImageSide = 16384;
constexpr uint64_t kMaxTextureBytes = uint64_t{8192} * 8192 * 4;
inline bool TextureFitsBudget(int64_t width, int64_t height, int64_t sideLimit = kMaxImageSide) {
  if (sideLimit > kMaxImageSide) sideLimit = kMaxImageSide;
  return width >= 1 && height >= 1 && width <= sideLimit && height <= sideLimit &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 <= kMaxTextureBytes;
}

extern "C" {

struct RgbQuad {
  uint8_t blue, green, red, reserved;
};

// ---- JPEG: the host makes the image, the plug-in writes rows into it ----
struct JpegImageInfo {
  int width;
  int height;
  int bitsPerPixel;  // 8 (with a palette) or 24 (blue, green, red)
  int colorCount;
  const RgbQuad* palette;
};
// Called once before the first row; non-zero to go on.
typedef int (*JpegBeginCallback)(const JpegImageInfo* info, void* context);
// Where to write picture row `row` (from the top), width x bits / 8 bytes; null stops.
typedef uint8_t* (*JpegRowCallback)(int row, void* context);
// What the decoders return: 1 when every row was delivered, 0 when the file is damaged or cut
// short, and for a refusal before any picture was made, one of these (the host says why).
enum {
  kDecodeTooLarge = -1,       // the picture passes the texture budget
  kDecodeNotThisFormat = -2,  // the file does not begin as a file of this format does
  kDecodeOutOfMemory = -3,    // decoding it would take more working memory than the budget, or
                              // the memory was not there
  kDecodeTooCostly = -4,      // within the budget, but its data would take longer to decode than
                              // the decoder allows any picture (arithmetic-coded JPEG scans)
  kDecodeUnsupportedCoding = -5  // a file of this format in a coding the decoder does not read
                                 // (12-bit, lossless or hierarchical JPEG)
};
// kDecode... above, or 1 on success.
typedef int (*LoadJpgFunction)(const char* path, JpegBeginCallback begin, JpegRowCallback row, void* context);
// The same over bytes in memory ("LoadJPGMemory"; fuzzing and corpus replays use it).
typedef int (*LoadJpgMemoryFunction)(const unsigned char* data, size_t size, JpegBeginCallback begin,
                                     JpegRowCallback row, void* context);

// ---- PNG: the plug-in makes both blocks with malloc, the host adopts and frees them ----
// Fraction done (0..1); zero stops the decoding.
typedef int (*PngProgressCallback)(float fraction, void* context);
// 1 on success (else 0 or a kDecode... refusal above): *header holds a 40-byte
// BITMAPINFOHEADER (biCompression 0) and its colour table, *bits the pixel rows in the DIB
// layout. On failure both stay null.
typedef int (*LoadPngFunction)(const char* path, void** header, void** bits, PngProgressCallback progress,
                               void* context);
// The same over bytes in memory ("LoadPNGMemory").
typedef int (*LoadPngMemoryFunction)(const unsigned char* data, size_t size, void** header, void** bits,
                                     PngProgressCallback progress, void* context);

}  // extern "C"

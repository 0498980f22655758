#pragma once
// The entry points of the two texture decoder plug-ins (mlibjpg.so with "LoadJPG",
// mlibpng.so with "LoadPNG"), shared by the host and the plug-ins. C calling convention;
// plain C types only, so either side can be rebuilt alone.
#include <cstddef>
#include <cstdint>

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
// Non-zero on success: every row was delivered.
typedef int (*LoadJpgFunction)(const char* path, JpegBeginCallback begin, JpegRowCallback row, void* context);
// The same over bytes in memory ("LoadJPGMemory"; fuzzing and corpus replays use it).
typedef int (*LoadJpgMemoryFunction)(const unsigned char* data, size_t size, JpegBeginCallback begin,
                                     JpegRowCallback row, void* context);

// ---- PNG: the plug-in makes both blocks with malloc, the host adopts and frees them ----
// Fraction done (0..1); zero stops the decoding.
typedef int (*PngProgressCallback)(float fraction, void* context);
// Non-zero on success: *header holds a 40-byte BITMAPINFOHEADER (biCompression 0) and its
// colour table, *bits the pixel rows in the DIB layout. On failure both stay null.
typedef int (*LoadPngFunction)(const char* path, void** header, void** bits, PngProgressCallback progress,
                               void* context);
// The same over bytes in memory ("LoadPNGMemory").
typedef int (*LoadPngMemoryFunction)(const unsigned char* data, size_t size, void** header, void** bits,
                                     PngProgressCallback progress, void* context);

}  // extern "C"

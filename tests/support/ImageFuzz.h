#pragma once
// One entry per image reader, shared by the libFuzzer targets (tests/fuzz/fuzz_<name>.cpp)
// and the ordinary test that replays their corpora (tests/image/test_fuzz_corpus.cpp), so
// CI runs every seed and every crash found through the very same code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/DibStream.h"

namespace imagefuzz {

// What a decoded image must be: consistent enough to convert and to address every row.
inline bool Sound(DibStream& image) {
  if (!image.HasPixels()) return true;
  if (image.GetWidth() < 1 || image.GetWidth() > kMaxImageSide || image.GetAbsHeight() < 1 ||
      image.GetAbsHeight() > kMaxImageSide) {
    return false;
  }
  for (int y = 0; y < image.GetAbsHeight(); ++y) {
    if (!image.GetScanLine(y)) return false;
  }
  if (image.ToRgba().size() != static_cast<size_t>(image.GetWidth()) * image.GetAbsHeight() * 4) return false;
  return image.GetBitCount() == 32 || image.ConvertTo24Bit();
}

using Reader = bool (*)(const uint8_t*, size_t, DibStream&);

// Each entry returns 0 when the reader kept its promises (a sound picture, or a failure that
// leaves nothing behind), -1 when it broke one.
inline int Run(Reader reader, const uint8_t* data, size_t size) {
  DibStream image;
  if (reader(data, size, image)) return Sound(image) ? 0 : -1;
  return image.IsEmpty() ? 0 : -1;
}

inline int Jpeg(LoadJpgMemoryFunction decoder, const uint8_t* data, size_t size) {
  DibStream image;
  if (LoadJpegFromMemory(decoder, data, size, image)) return Sound(image) ? 0 : -1;
  return 0;
}

inline int Png(LoadPngMemoryFunction decoder, const uint8_t* data, size_t size) {
  DibStream image;
  if (LoadPngFromMemory(decoder, data, size, image)) return Sound(image) ? 0 : -1;
  return 0;
}

}  // namespace imagefuzz

#pragma once
// One entry per image reader, shared by the libFuzzer targets (tests/fuzz/fuzz_<name>.cpp)
// and the ordinary test that replays their corpora (tests/image/test_fuzz_corpus.cpp), so
// CI runs every seed and every crash found through the very same code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "image/DibStream.h"

namespace imagefuzz {

// What a decoded image must be: consistent enough to convert and to address every row.
inline void Exercise(DibStream& image) {
  if (!image.HasPixels()) return;
  if (image.GetWidth() < 1 || image.GetWidth() > kMaxImageSide || image.GetAbsHeight() < 1 ||
      image.GetAbsHeight() > kMaxImageSide) {
    std::abort();
  }
  for (int y = 0; y < image.GetAbsHeight(); ++y) {
    if (!image.GetScanLine(y)) std::abort();
  }
  if (image.ToRgba().size() != static_cast<size_t>(image.GetWidth()) * image.GetAbsHeight() * 4) std::abort();
  if (image.GetBitCount() != 32 && !image.ConvertTo24Bit()) std::abort();
}

using Reader = bool (*)(const uint8_t*, size_t, DibStream&);

inline int Run(Reader reader, const uint8_t* data, size_t size) {
  DibStream image;
  if (reader(data, size, image)) {
    Exercise(image);
  } else if (!image.IsEmpty()) {
    std::abort();  // a failed read leaves nothing behind
  }
  return 0;
}

inline int Jpeg(LoadJpgMemoryFunction decoder, const uint8_t* data, size_t size) {
  DibStream image;
  if (LoadJpegFromMemory(decoder, data, size, image)) Exercise(image);
  return 0;
}

inline int Png(LoadPngMemoryFunction decoder, const uint8_t* data, size_t size) {
  DibStream image;
  if (LoadPngFromMemory(decoder, data, size, image)) Exercise(image);
  return 0;
}

}  // namespace imagefuzz

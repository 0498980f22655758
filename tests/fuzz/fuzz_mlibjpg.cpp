// The JPEG plug-in, compiled in, behind the host's side of its contract.
#include "tests/support/ImageFuzz.h"

extern "C" int LoadJPGMemory(const unsigned char* data, size_t size, JpegBeginCallback begin, JpegRowCallback row,
                             void* context);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (imagefuzz::Jpeg(LoadJPGMemory, data, size) < 0) __builtin_trap();
  return 0;
}

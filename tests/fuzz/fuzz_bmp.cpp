// The BMP reader must fail cleanly on any bytes.
#include "tests/support/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (imagefuzz::Run(ReadBmpMemory, data, size) < 0) __builtin_trap();
  return 0;
}

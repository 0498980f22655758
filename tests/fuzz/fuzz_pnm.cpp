// The PNM reader must fail cleanly on any bytes.
#include "tests/support/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return imagefuzz::Run(ReadPnmMemory, data, size);
}

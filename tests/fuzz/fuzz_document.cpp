// The document reader must fail cleanly on any bytes, and what it loads must keep its promises.
#include "tests/support/DocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (docfuzz::LoadAndCheck(data, size) < 0) __builtin_trap();
  return 0;
}

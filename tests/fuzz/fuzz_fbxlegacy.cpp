// The FBX reader (ASCII and binary) must read or refuse any bytes, and what it reads must keep
// its promises.
#include "tests/support/FbxLegacyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fbxfuzz::ReadAndCheck(data, size) < 0) __builtin_trap();
  return 0;
}

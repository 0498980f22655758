// The PNG plug-in, compiled in, behind the host's side of its contract.
#include "tests/support/ImageFuzz.h"

extern "C" int LoadPNGMemory(const unsigned char* data, size_t size, void** header, void** bits,
                             PngProgressCallback progress, void* context);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (imagefuzz::Png(LoadPNGMemory, data, size) < 0) __builtin_trap();
  return 0;
}

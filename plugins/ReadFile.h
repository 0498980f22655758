#pragma once
// Reading a whole file into a malloc'd block, shared by the decoder plug-ins (each is its own
// shared library, so this stays header-only).
#include <cstdio>
#include <cstdlib>

namespace plugin {

// The file's bytes in a block the caller frees with std::free; null when it cannot be read.
inline unsigned char* ReadWholeFile(const char* path, size_t& size) {
  size = 0;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  unsigned char* data = nullptr;
  size_t capacity = 0;
  for (;;) {
    if (size == capacity) {
      capacity = capacity ? capacity * 2 : 65536;
      auto* grown = static_cast<unsigned char*>(std::realloc(data, capacity));
      if (!grown) {
        std::free(data);
        std::fclose(file);
        return nullptr;
      }
      data = grown;
    }
    const size_t n = std::fread(data + size, 1, capacity - size, file);
    size += n;
    if (n == 0) break;
  }
  std::fclose(file);
  return data;
}

}  // namespace plugin

#pragma once
// Reading a whole file into a malloc'd block, shared by the decoder plug-ins (each is its own
// shared library, so this stays header-only).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace plugin {

// No picture the host takes (16384 x 16384 pixels of 4 bytes) needs a file this large.
constexpr uint64_t kMaxFileBytes = uint64_t{16384} * 16384 * 5 + (uint64_t{64} << 20);

// The file's bytes in a block the caller frees with std::free; null when it cannot be read.
// Only a regular file is read, opened without waiting (a pipe would block) and no further
// than its size at open (a device or a growing file would never end).
inline unsigned char* ReadWholeFile(const char* path, size_t& size) {
  size = 0;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const size_t capacity = static_cast<size_t>(st.st_size);
  auto* data = static_cast<unsigned char*>(std::malloc(capacity > 0 ? capacity : 1));
  if (!data) {
    ::close(fd);
    return nullptr;
  }
  while (size < capacity) {
    const ssize_t n = ::read(fd, data + size, capacity - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::free(data);
      ::close(fd);
      size = 0;
      return nullptr;
    }
    if (n == 0) break;  // the file shrank meanwhile
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  return data;
}

}  // namespace plugin

#pragma once
// Another program changing a file while this one reads it: a thread that makes its change the
// moment this process has the file open or mapped, so that the change lands during the read
// far more often than not (callers retry a bounded number of times).
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fixtures {

// Whether this process has `path` open.
inline bool FileOpen(const std::string& path) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored))
    if (std::filesystem::read_symlink(entry.path(), ignored).string() == path) return true;
  return false;
}

// Whether this process has `path` mapped.
inline bool FileMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) return true;
  return false;
}

// Writes `bytes` to `path` through an ordinary open (with O_TRUNC: a copy over the file).
inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

// Runs `read` while a thread waits for it to have `path` and then calls `change`. True when the
// change was made before `read` returned.
inline bool ChangeWhileRead(const std::string& path, const std::function<bool()>& change,
                            const std::function<void()>& read) {
  std::atomic<bool> reading{true}, changed{false};
  std::thread changer([&] {
    // Open is looked for often; the longer list of mappings now and then.
    for (unsigned look = 0; reading && !FileOpen(path) && (look % 32 != 31 || !FileMapped(path)); ++look) {
    }
    if (reading) changed = change();
  });
  read();
  reading = false;
  changer.join();
  return changed;
}

}  // namespace fixtures

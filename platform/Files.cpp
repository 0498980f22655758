#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/LargeBlocks.h"

namespace kestrin {

namespace {
void SetError(std::string* error, const std::string& what, int code) {
  if (error) *error = what + ": " + std::strerror(code);
}

// Reads up to `size` bytes from the descriptor into `bytes` (sized to what was there).
bool ReadDescriptor(int fd, uint64_t size, std::vector<uint8_t>& bytes, const std::string& path,
                    std::string* error) {
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    bytes.clear();
    if (error) *error = path + ": too large to read";
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 24));
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, path, errno);
      bytes.clear();
      return false;
    }
    if (n == 0) break;  // the file shrank meanwhile: what is there is all there is
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return true;
}

}  // namespace

int OpenFileForReading(const std::string& path, uint64_t& size, std::string* error) {
  size = 0;
  // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, path, errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = path + ": not a regular file";
    ::close(fd);
    return -1;
  }
  // A regular file never blocks; reading it goes on as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

std::FILE* OpenStreamForReading(const std::string& path, uint64_t& size, std::string* error) {
  const int fd = OpenFileForReading(path, size, error);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    SetError(error, path, errno);
    ::close(fd);
  }
  return file;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error, uint64_t maxBytes) {
  bytes.clear();
  uint64_t size = 0;
  const int fd = OpenFileForReading(path, size, error);
  if (fd < 0) return false;
  if (size > maxBytes || size > SIZE_MAX / 2) {
    if (error) *error = path + ": too large to read";
    ::close(fd);
    return false;
  }
  const bool ok = ReadDescriptor(fd, size, bytes, path, error);
  ::close(fd);
  return ok;
}

FileBytes::~FileBytes() { Free(); }

void FileBytes::Free() {
  if (m_mapped > m_given) ::munmap(m_data + m_given, m_mapped - m_given);
  m_data = nullptr;
  m_size = m_mapped = m_given = 0;
}

bool FileBytes::Read(const std::string& path, std::string* error) {
  Free();
  m_opened = false;
  uint64_t size = 0;
  const int fd = OpenFileForReading(path, size, error);
  if (fd < 0) return false;
  m_opened = true;
  struct stat before;
  if (::fstat(fd, &before) != 0) {
    SetError(error, path, errno);
    ::close(fd);
    return false;
  }
  if (size > SIZE_MAX / 2) {
    if (error) *error = path + ": too large to read";
    ::close(fd);
    return false;
  }
  if (size == 0) {
    ::close(fd);
    return true;
  }
  // Memory of its own (not the heap), so that the pages a reader has finished with can be
  // given back while the rest is still being read.
  void* block = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    if (error) *error = path + ": too large to read";
    ::close(fd);
    return false;
  }
  m_data = static_cast<uint8_t*>(block);
  m_mapped = m_size = static_cast<size_t>(size);
  AdviseLargeBlock(m_data, m_size);
  size_t done = 0;
  int failure = 0;
  while (done < m_size) {
    const ssize_t n = ::read(fd, m_data + done, std::min<size_t>(m_size - done, size_t{8} << 20));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : -1;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A write, a truncation or a copy over the file while it was read changes its times: what
  // was read may then be half of one file and half of another.
  struct stat after;
  if (!failure && (::fstat(fd, &after) != 0 || after.st_size != before.st_size ||
                   after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
                   after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec))
    failure = -1;
  ::close(fd);
  if (failure) {
    Free();
    if (failure > 0)
      SetError(error, path, failure);
    else if (error)
      *error = path + ": the file changed while it was read";
    return false;
  }
  return true;
}

void FileBytes::ReleaseBefore(size_t to) {
  static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t end = std::min(to, m_mapped) / page * page;  // the block starts on a page
  // Unmapped rather than only emptied, so that the address space shrinks too.
  if (end > m_given && ::munmap(m_data + m_given, end - m_given) == 0) m_given = end;
}

namespace {

// The file a save finally writes: a symbolic link is followed to where it points (however
// many links deep), so that saving through a link keeps the link. A name that does not exist
// yet, or a link to one, is the file to create.
bool ResolveSaveTarget(const std::string& path, std::string& target, int& failure) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = current;
      return true;
    }
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) {
      failure = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string to(link.data(), static_cast<size_t>(n));
    const size_t slash = current.rfind('/');
    current = to.front() == '/' || slash == std::string::npos ? to : current.substr(0, slash + 1) + to;
  }
  failure = ELOOP;
  return false;
}

// Where the temporary files of a target go, and the start of their names: the target's own
// name between a dot and ".kestrin-", then mkostemp's six random letters and digits.
void TemporaryNaming(const std::string& target, std::string& folder, std::string& prefix) {
  const size_t slash = target.rfind('/');
  folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.size() > 200) name.resize(200);  // the whole temporary name stays within NAME_MAX
  prefix = "." + name + ".kestrin-";
}

bool IsRandomPart(const char* text) {
  for (int i = 0; i < 6; ++i) {
    const char c = text[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return text[6] == '\0';
}

// Removes the temporary files an earlier save of the same target left behind when it was
// killed. A save holds a lock on its temporary file until it has renamed it, and the system
// drops the lock of a process that ends: a file we can lock belongs to no running save.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 || !IsRandomPart(name + prefix.size())) continue;
    const std::string path = folder + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

namespace {
void OnFileSizeSignal(int) {}
}  // namespace

void IgnoreFileSizeSignal() {
  // A handler that does nothing rather than SIG_IGN: an ignored signal stays ignored across
  // exec, a caught one does not, so the programs we start get the default they would have had.
  struct sigaction quiet {};
  quiet.sa_handler = OnFileSizeSignal;
  quiet.sa_flags = SA_RESTART;
  sigemptyset(&quiet.sa_mask);
  ::sigaction(SIGXFSZ, &quiet, nullptr);
}

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

void AtomicFileWriter::Abort() {
  if (m_fd >= 0) {
    ::unlink(m_temp.c_str());
    ::close(m_fd);
    m_fd = -1;
  }
}

bool AtomicFileWriter::Open(const std::string& path, std::string* error) {
  Abort();
  m_failure = 0;
  int failure = 0;
  if (!ResolveSaveTarget(path, m_path, failure)) {
    SetError(error, path, failure);
    return false;
  }
  struct stat st;
  if (::stat(m_path.c_str(), &st) == 0) {
    // Renaming over a device or a pipe would replace it: only files are saved over.
    if (!S_ISREG(st.st_mode)) {
      if (error) *error = m_path + ": not a regular file";
      return false;
    }
    // The rename needs no permission on the file itself, so a read-only file would be
    // replaced: refuse it as writing to it would be. The mode bits are tested too, because
    // access() grants the superuser everything.
    int denied = 0;
    if (::access(m_path.c_str(), W_OK) != 0)
      denied = errno;
    else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
      denied = EACCES;
    if (denied) {
      SetError(error, m_path, denied);
      return false;
    }
  }
  std::string folder, prefix;
  TemporaryNaming(m_path, folder, prefix);
  RemoveStaleTemporaries(folder, prefix);
  for (int attempt = 0; attempt < 5; ++attempt) {
    m_temp = folder + prefix + "XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
      SetError(error, m_path, errno);
      return false;
    }
    // Locked before anything is written; another save may have taken the fresh file for a
    // stale one between mkstemp and the lock, and then we start over with a new name.
    struct stat held, named;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(m_fd, &held) == 0 &&
        ::lstat(m_temp.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return true;
    ::close(m_fd);
    m_fd = -1;
  }
  if (error) *error = m_path + ": the temporary file was taken away";
  return false;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  if (m_fd < 0 || m_failure) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(m_fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      m_failure = errno;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
  if (m_fd < 0) {
    if (error) *error = m_path + ": not open";
    return false;
  }
  int failure = m_failure;
  if (!failure && ::fsync(m_fd) != 0) failure = errno;
  // Keep the permissions of the file we replace, or those an ordinary new file would get
  // (mkstemp makes it 0600).
  struct stat old;
  if (::stat(m_path.c_str(), &old) == 0) {
    ::fchmod(m_fd, old.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
  }
  // Renamed while still open and locked, so that no other save takes it for a stale one.
  // The data is on disk by then (fsync above), so closing cannot lose it.
  if (!failure && ::rename(m_temp.c_str(), m_path.c_str()) != 0) failure = errno;
  if (failure) ::unlink(m_temp.c_str());
  ::close(m_fd);
  m_fd = -1;
  if (failure) {
    SetError(error, m_path, failure);
    return false;
  }
  if (error) error->clear();
  return true;
}

}  // namespace kestrin

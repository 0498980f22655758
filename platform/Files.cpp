#include "platform/Files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrin {

namespace {
void SetError(std::string* error, const std::string& what, int code) {
  if (error) *error = what + ": " + std::strerror(code);
}

// Opens a regular file for reading; -1 with a reason otherwise.
int OpenRegularFile(const std::string& path, struct stat& st, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, path, errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = path + ": not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
  struct stat st;
  int fd = OpenRegularFile(path, st, error);
  if (fd < 0) return false;
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, path, errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return true;
}

FileView::~FileView() {
  if (m_mapped) ::munmap(const_cast<uint8_t*>(m_data), m_size);
}

bool FileView::Open(const std::string& path, std::string* error) {
  struct stat st;
  int fd = OpenRegularFile(path, st, error);
  if (fd < 0) return false;
  if (st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p != MAP_FAILED) {
      ::close(fd);
      m_data = static_cast<const uint8_t*>(p);
      m_size = static_cast<size_t>(st.st_size);
      m_mapped = true;
      return true;
    }
  }
  ::close(fd);
  // Not mappable (or empty): read it instead.
  if (!ReadWholeFile(path, m_copy, error)) return false;
  m_data = m_copy.data();
  m_size = m_copy.size();
  return true;
}

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

void AtomicFileWriter::Abort() {
  if (m_fd >= 0) {
    ::close(m_fd);
    ::unlink(m_temp.c_str());
    m_fd = -1;
  }
}

bool AtomicFileWriter::Open(const std::string& path, std::string* error) {
  Abort();
  m_path = path;
  m_temp = path + ".XXXXXX";
  m_failure = 0;
  m_fd = ::mkstemp(m_temp.data());
  if (m_fd < 0) {
    SetError(error, path, errno);
    return false;
  }
  return true;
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
  if (::close(m_fd) != 0 && !failure) failure = errno;
  m_fd = -1;
  if (!failure && ::rename(m_temp.c_str(), m_path.c_str()) != 0) failure = errno;
  if (failure) {
    ::unlink(m_temp.c_str());
    SetError(error, m_path, failure);
    return false;
  }
  if (error) error->clear();
  return true;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
  AtomicFileWriter writer;
  if (!writer.Open(path, error)) return false;
  writer.Write(data, size);
  return writer.Commit(error);
}

}  // namespace kestrin

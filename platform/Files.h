#pragma once
// Whole-file reading and atomic writing: a failed save never leaves a half-written file
// in place of a good one.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// Reads a whole file. False with a reason in `error` when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error = nullptr);

// A read-only view of a whole file (mapped when possible, so large documents are not copied).
class FileView {
 public:
  FileView() = default;
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  bool Open(const std::string& path, std::string* error = nullptr);
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }

 private:
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  bool m_mapped = false;
  std::vector<uint8_t> m_copy;
};

// Writes into a temporary file beside the target; Commit flushes it to disk and renames it
// over the target. Destroyed without a successful Commit, it removes the temporary file and
// leaves the target untouched.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  bool Open(const std::string& path, std::string* error = nullptr);
  bool Write(const void* data, size_t size);
  bool Commit(std::string* error = nullptr);

 private:
  void Abort();
  std::string m_path, m_temp;
  int m_fd = -1;
  int m_failure = 0;
};

// The same in one call, for bytes already in memory.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

}  // namespace kestrin

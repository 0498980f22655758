#pragma once
// Whole-file reading and atomic writing: a failed save never leaves a half-written file
// in place of a good one.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kestrin {

// Opens a file by name for reading without ever waiting on it: a pipe, a device or a folder
// is refused before anything is read, so that input can neither block the program nor feed
// it without end. The descriptor (close-on-exec), or -1 with a reason in `error`. `size` is
// the file's size at open: readers read no further, even if the file grows meanwhile.
int OpenFileForReading(const std::string& path, uint64_t& size, std::string* error = nullptr);

// The same as a stdio stream ("rb"); null with a reason when it cannot be opened.
std::FILE* OpenStreamForReading(const std::string& path, uint64_t& size, std::string* error = nullptr);

// Reads a whole file, at most its size at open. A file larger than `maxBytes` is refused
// before anything is allocated. False with a reason in `error` when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error = nullptr,
                   uint64_t maxBytes = UINT64_MAX);

// A read-only view of a whole file (mapped when possible, so large documents are not copied).
class FileView {
 public:
  FileView() = default;
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  // `readAhead`: map every page at once (a file read all over); otherwise pages come in as
  // they are first read, for a reader that goes through the file once and releases behind it.
  bool Open(const std::string& path, std::string* error = nullptr, bool readAhead = true);
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  // Lets go of the mapped pages that lie wholly within [from, to), so that they no longer
  // count as memory the program holds; reading them again maps them again from the file. A
  // file that could not be mapped (read into memory instead) keeps its bytes.
  void Release(size_t from, size_t to);

 private:
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  bool m_mapped = false;
  std::vector<uint8_t> m_copy;
};

// Writes into a temporary file beside the target; Commit flushes it to disk and renames it
// over the target. Destroyed without a successful Commit, it removes the temporary file and
// leaves the target untouched. A target that is a symbolic link is written where the link
// points; an existing target without write permission is refused. The temporary file is
// named after its target and locked while it is written, so that one left behind by a save
// that was killed is recognised and removed by the next save of the same target.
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
  std::string m_path, m_temp;  // m_path: the file finally written (links followed)
  int m_fd = -1;
  int m_failure = 0;
};

// The same in one call, for bytes already in memory.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

}  // namespace kestrin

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

// A whole file read into memory the program owns. Nothing another program does to the file
// afterwards can reach the reader, and a file cut short or rewritten while it was read is
// refused: a mapped file that shrinks under its reader ends the program.
class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  // False with a reason in `error` when the file cannot be read, or when it ended before its
  // size at open or was written to while it was read.
  bool Read(const std::string& path, std::string* error = nullptr);
  // Whether the last Read got as far as opening the file (a failure after that is one of
  // reading: the file was damaged or changed).
  bool Opened() const { return m_opened; }
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  // Gives back the whole pages before `to`, for a reader that goes from front to back and never
  // looks behind it again: a large file is not held beside what is built from it (those bytes
  // are no longer there to read).
  void ReleaseBefore(size_t to);

 private:
  void Free();
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
  bool m_opened = false;
  size_t m_mapped = 0;    // the length of the program's own mapping m_data points into, 0 for none
  size_t m_given = 0;     // how much of its start has been given back
};

// A write past the process's file-size limit (RLIMIT_FSIZE: `ulimit -f`, `prlimit --fsize`, a
// quota set that way) ends the process with SIGXFSZ, and the user's unsaved work with it, unless
// the signal is caught or ignored. Caught by a handler that does nothing, the write fails with
// EFBIG like any other write fault, so the save says so and keeps the old file. Programs that
// write files call this first thing in main; the programs they start get the default again.
void IgnoreFileSizeSignal();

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

}  // namespace kestrin

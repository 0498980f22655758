#pragma once
// Timing helpers shared by the benchmarks: best of several runs, printed beside a baseline.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "platform/LargeBlocks.h"
#include "platform/heap/Heap.h"

namespace bench {

// The fastest of `runs` runs of `work`, in seconds.
inline double BestOf(int runs, const std::function<void()>& work, bool freshMemory = false) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    if (freshMemory) kestrin::ReturnFreedMemory();
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() < best) best = elapsed.count();
  }
  return best;
}

// BestOf, each run starting with the memory earlier runs freed given back to the system
// (outside the clock). The executables' heap keeps freed pages for good: a run that found the
// last run's pages still in memory would time a copy into them, where the program, which gives
// a closed document's memory back and reads into fresh pages, pays for the pages too.
inline double FreshBestOf(int runs, const std::function<void()>& work) { return BestOf(runs, work, true); }

// One line: what, our time, the baseline's time and the ratio, with the goal.
inline void Report(const char* what, double ours, const char* baseline, double theirs, double goal) {
  const double ratio = ours / theirs;
  std::printf("%-28s ours %8.3f s   %-28s %8.3f s   ratio %5.2f (goal <= %.1f) %s\n", what, ours, baseline, theirs,
              ratio, goal, ratio <= goal ? "ok" : "over");
}

// A line for information beside a figure with a goal: the same figure against another baseline.
inline void ReportBeside(const char* what, double ours, const char* baseline, double theirs) {
  std::printf("%-28s ours %8.3f s   %-28s %8.3f s   ratio %5.2f\n", what, ours, baseline, theirs, ours / theirs);
}

struct Measure {
  double seconds = 0;
  double peakBytes = 0;  // the larger of the process's and its reading process's peak
  double resultBytes = 0;  // what the work held when it called NoteResult (0 if it did not)
  bool ok = false;
};

// The bytes the heap has handed out and not had back, by the heap's own count (jemalloc's
// statistics in the executables, the C library's under its heap).
inline size_t HeapInUse() { return kestrin::HeapBytesInUse(); }

namespace detail {
inline size_t g_heapAtStart = 0;
inline size_t g_resultBytes = 0;
}  // namespace detail

// Called by a run's work while it holds its result (the scene read): the memory the run has
// taken since it started, that is the size of the result, for the allocation floor.
inline void NoteResult() { detail::g_resultBytes = HeapInUse() - detail::g_heapAtStart; }

// Runs `work` in a child process and returns its time and peak resident memory. What this
// process freed is given back first: the child would otherwise start with it resident (its
// peak counting it) and pay for copying each page it reused.
inline Measure InChild(const std::function<bool()>& work) {
  kestrin::ReturnFreedMemory();
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    detail::g_heapAtStart = HeapInUse();
    detail::g_resultBytes = 0;
    const auto start = std::chrono::steady_clock::now();
    Measure m;
    m.ok = work();
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.resultBytes = static_cast<double>(detail::g_resultBytes);
    struct rusage self, children;
    ::getrusage(RUSAGE_SELF, &self);
    ::getrusage(RUSAGE_CHILDREN, &children);
    m.peakBytes = 1024.0 * static_cast<double>(std::max(self.ru_maxrss, children.ru_maxrss));
    if (::write(fds[1], &m, sizeof m) != sizeof m) _exit(2);
    _exit(0);
  }
  ::close(fds[1]);
  Measure m;
  if (::read(fds[0], &m, sizeof m) != sizeof m) m.ok = false;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return m;
}

// The run of median time among three of `measure`, each run typically in a process of its own.
inline Measure Median(const std::function<Measure()>& measure) {
  Measure runs[3];
  for (Measure& run : runs) run = measure();
  std::sort(std::begin(runs), std::end(runs), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
  return runs[1];
}

// The two floors under reading a file into a result, each the best of three runs in this
// process. (Run in a process of its own, the same work took up to fifty times as long on the
// shared machine the figures come from: fresh memory is dearer there, so a floor measured that
// way was no floor.)
//
// The I/O floor: the file's bytes read into memory already in use (a buffer of the file's size,
// written once before the clock starts), so that only the copy out of the system's file cache
// is timed. Reading into fresh memory, as a reader must, mostly times the page faults of that
// memory instead.
inline double IoFloor(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) return 0;
  const size_t size = static_cast<size_t>(info.st_size);
  char* buffer = static_cast<char*>(std::malloc(size + 1));
  if (!buffer) return 0;
  std::memset(buffer, 1, size + 1);
  const double seconds = BestOf(3, [&] {
    size_t got = 0;
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; got < size && (n = ::read(fd, buffer + got, size - got)) > 0;) got += static_cast<size_t>(n);
    if (got != size) std::fprintf(stderr, "short read\n");
  });
  ::close(fd);
  std::free(buffer);
  return seconds;
}

// The allocation floor: fresh memory of `bytes` bytes (the size of the result a reader
// builds), with the large-page hint the program gives its large lists, one byte of each page
// written: what any result of that size costs to come into being.
inline double AllocationFloor(double bytes) {
  const size_t size = static_cast<size_t>(bytes);
  return FreshBestOf(3, [size] {
    char* block = static_cast<char*>(std::malloc(size + 1));
    if (!block) return;
    kestrin::AdviseLargeBlock(block, size);
    volatile char* touch = block;
    for (size_t i = 0; i < size; i += 4096) touch[i] = 1;
    std::free(block);
  });
}

}  // namespace bench

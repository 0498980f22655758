#pragma once
// Timing helpers shared by the benchmarks: best of several runs, printed beside a baseline.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>

namespace bench {

// The fastest of `runs` runs of `work`, in seconds.
inline double BestOf(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() < best) best = elapsed.count();
  }
  return best;
}

// One line: what, our time, the baseline's time and the ratio, with the goal.
inline void Report(const char* what, double ours, const char* baseline, double theirs, double goal) {
  const double ratio = ours / theirs;
  std::printf("%-28s ours %8.3f s   %-28s %8.3f s   ratio %5.2f (goal <= %.1f) %s\n", what, ours, baseline, theirs,
              ratio, goal, ratio <= goal ? "ok" : "over");
}

struct Measure {
  double seconds = 0;
  double peakBytes = 0;  // the larger of the process's and its reading process's peak
  bool ok = false;
};

// Runs `work` in a child process and returns its time and peak resident memory.
inline Measure InChild(const std::function<bool()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const auto start = std::chrono::steady_clock::now();
    Measure m;
    m.ok = work();
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

}  // namespace bench

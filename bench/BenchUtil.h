#pragma once
// Timing helpers shared by the benchmarks: best of several runs, printed beside a baseline.
#include <chrono>
#include <cstdio>
#include <functional>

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

}  // namespace bench

#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks (never part of the tests). Each prints our figure
# beside a baseline measured in the same run, and the ratio.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKESTRIN_BENCH=ON -DKESTRIN_BUILD_TESTS=OFF
for b in "$root"/build/bench/bin/bench_*; do
  echo "== $(basename "$b")"
  if [[ "$(basename "$b")" == *gl* || "$(basename "$b")" == *draw* ]]; then
    xvfb-run -a "$b"
  else
    "$b"
  fi
done

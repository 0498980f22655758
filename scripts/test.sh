#!/usr/bin/env bash
# Sets up, builds and runs every test: every program and test built with Clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, with the headless tests run there, then
# everything built with GCC in the program's Release configuration and run (GL and widget tests
# included) under Xvfb. Both builds treat a compiler warning as an error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh"

export KESTRIN_TESTDATA="${KESTRIN_TESTDATA:-$root/../shared/testdata}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
export LIBGL_ALWAYS_SOFTWARE=1

# Without the test-data folder every test that reads it skips whole (tests/support/TestData.h),
# and in a long run a skip passes for a pass: say so last, where it is read, and fail the run on
# CI. With the folder there, a file missing from it fails the test that names it.
report_test_data() {
  local status=$?
  if [ ! -d "$KESTRIN_TESTDATA" ]; then
    echo "No test data at $KESTRIN_TESTDATA (set KESTRIN_TESTDATA): the tests that read real files were skipped."
    if [ "${CI:-}" = true ]; then status=1; fi
  fi
  exit "$status"
}
trap report_test_data EXIT

echo "== every program with Clang, headless tests under sanitizers"
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_HEADLESS_TESTS=ON -DKESTRIN_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  "-DCMAKE_C_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
(cd "$root/build/asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")

echo "== all tests"
# The program's own configuration, Release, as scripts/run.sh and scripts/bench.sh build it (the
# benchmarks built too), so that a warning only its optimiser finds fails here as well. The tests'
# own code keeps -O2 (tests/CMakeLists.txt). No debug information: it made this build a third
# longer, and the sanitizer build above has it.
"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=Release -DKESTRIN_BENCH=ON -DKESTRIN_WERROR=ON
cd "$root/build/test"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"

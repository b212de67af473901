#!/usr/bin/env bash
# The whole test suite: install, build, run the tests; then the sanitizer builds.
# ORVALEN3_QUICK=1 runs only the plain build's tests; ORVALEN3_JOBS limits parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
# The suite also runs real hosts' plug-in scanners (Debian's ardour); ORVALEN3_WITH_HOSTS=0 skips them.
ORVALEN3_WITH_HOSTS=${ORVALEN3_WITH_HOSTS:-1} bash scripts/install-deps.sh
jobs=${ORVALEN3_JOBS:-$(nproc 2>/dev/null || echo 2)}
# The suite builds the whole tree, whatever the main job asked for.
unset ORVALEN3_TARGETS

echo "== plain build"
bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "${ORVALEN3_QUICK:-0}" = 1 ]; then exit 0; fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DORVALEN3_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug -DORVALEN3_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE slow

echo "== ThreadSanitizer (concurrency tests)"
# Only the test programs that hold concurrency suites are built here.
tsan_targets=$(grep -l 'Concurren' tests/*/*.cpp | cut -d/ -f2 | sort -u | sed 's/^/test_/')
cmake -S . -B build-tsan -G Ninja -DORVALEN3_SANITIZE=thread -DORVALEN3_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target $tsan_targets
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R 'Concurren'

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzers"
  bash scripts/fuzz.sh
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz, then runs each from its committed seeds for a bounded time.
# FUZZ_SECONDS (default 55) sets the time per target; four targets stay within five minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${FUZZ_SECONDS:-55}
dir=build-fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVALEN3_FUZZ=ON -DORVALEN3_BENCH=OFF -DORVALEN3_SANITIZE=address,undefined \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$dir" -j "${FUZZ_JOBS:-3}" --target fuzzers
status=0
for bin in "$dir"/bin/fuzz_*; do
  name=$(basename "$bin")
  seeds=tests/presets/fuzz/seeds/${name#fuzz_}
  work=$dir/corpus/${name#fuzz_}
  mkdir -p "$work"
  echo "== $name (${secs}s)"
  # New inputs go to the work corpus; the committed seeds are only read.
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$dir/$name-" "$work" "$seeds" 2>"$dir/$name.log"; then
    echo "$name found a failure; see $dir/$name.log" >&2
    tail -40 "$dir/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$dir/$name.log" | tail -2 || true
  fi
done
exit $status

#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [BUILD_DIR] [extra cmake args...]
# ORVALEN3_JOBS limits the parallel jobs (default: all cores); ORVALEN3_TARGETS, when set, names
# the targets to build (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}; shift || true
jobs=${ORVALEN3_JOBS:-$(nproc 2>/dev/null || echo 2)}
read -r -a targets <<< "${ORVALEN3_TARGETS:-}"
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi

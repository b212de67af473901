#!/usr/bin/env bash
# The main job: set up, build, and measure FILE (or a generated example) with the offline host.
# Usage: scripts/measure.sh [FILE] [more orvalen3 options...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only what this job runs: the offline host and the plug-ins its --format loads.
ORVALEN3_TARGETS="orvalen3 Orvalen3-vst2 Orvalen3-vst3" bash scripts/build.sh build
if [ ! -x build/bin/orvalen3 ]; then
  echo "the offline host is not built yet" >&2
  exit 2
fi
file=${1:-}
if [ -z "$file" ]; then
  file=build/example.wav
  # Stereo 1 kHz tone, 20 s, at -23 LUFS.
  sox -n -r 48000 -c 2 -b 24 "$file" synth 20 sine 1000 vol -23.0 dB
fi
shift || true
# EBU R128 measurement: K weighting, relative gate -10 LU, 400 ms momentary, 3 s short-term.
exec build/bin/orvalen3 measure "$file" --preset "EBU R128 LUFS +18" "$@"

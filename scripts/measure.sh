#!/usr/bin/env bash
# The main job: set up, build, and measure FILE (or a generated example) with the offline host.
# Usage: scripts/measure.sh [FILE] [more orvalen3 options...]; with options and no FILE (the first
# argument starts with "-"), the generated example is measured with those options. Paths are
# taken from where it is run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Standard output is the measurement's alone (one JSON object with --json): setting up and
# building report on stderr.
bash "$root/scripts/install-deps.sh" >&2
# Only what this job runs: the offline host and the plug-ins its --format loads.
(cd "$root" && ORVALEN3_TARGETS="orvalen3 Orvalen3-vst2 Orvalen3-vst3" bash scripts/build.sh build) >&2
if [ ! -x "$root/build/bin/orvalen3" ]; then
  echo "the offline host is not built yet" >&2
  exit 2
fi
file=${1:-}
# "--" first: the next argument is the file, whatever it starts with.
if [ "$file" = "--" ] && [ $# -gt 1 ]; then
  shift
  file=$1
  shift
elif [ -n "$file" ] && [ "${file#-}" = "$file" ]; then
  shift
else
  # An empty FILE stands for the example as no FILE does.
  if [ $# -gt 0 ] && [ -z "$file" ]; then
    shift
  fi
  file=$root/build/example.wav
  # Stereo 1 kHz tone, 20 s, at -23 LUFS.
  sox -n -r 48000 -c 2 -b 24 "$file" synth 20 sine 1000 vol -23.0 dB >&2
fi
# EBU R128 measurement: K weighting, relative gate -10 LU, 400 ms momentary, 3 s short-term.
exec "$root/build/bin/orvalen3" measure --preset "EBU R128 LUFS +18" "$@" -- "$file"

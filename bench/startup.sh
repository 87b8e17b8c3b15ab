#!/usr/bin/env bash
# Start-up time: from launching the program in a fresh folder (no vault)
# to its first window on a virtual display, the median of N runs in ms.
#   bash bench/startup.sh [EXECUTABLE] [RUNS]    (default build/app/kaldrino, 11)
set -euo pipefail
program=$(realpath "${1:-build/app/kaldrino}")
runs=${2:-11}
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

times=()
for run in $(seq "$runs"); do
  folder="$work/run$run"
  mkdir -p "$folder"
  cp "$program" "$folder/kaldrino"
  start=$(date +%s%N)
  HOME="$work" "$folder/kaldrino" >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1
  end=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "startup runs=$runs median_ms=${sorted[$((runs / 2))]} min_ms=${sorted[0]} max_ms=${sorted[$((runs - 1))]}"

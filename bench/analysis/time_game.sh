#!/usr/bin/env bash
# Timed CLI run of the whole-game solve: median wall time of several runs of
# `vantorel-analyze game --threads N` (tables included, process start too) and
# the peak resident memory of one run.
#   bench/analysis/time_game.sh [BINARY] [RUNS] [THREADS...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$root/build/app/vantorel-analyze}"
runs="${2:-15}"
shift $(( $# > 2 ? 2 : $# ))
threads=("$@")
[ ${#threads[@]} -eq 0 ] && threads=(1 2 4 8)

echo "cores (nproc): $(nproc)"
for t in "${threads[@]}"; do
  times=()
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$bin" game --threads "$t" >/dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  rss=$( { /usr/bin/time -f '%M' "$bin" game --threads "$t" >/dev/null; } 2>&1 | tail -1)
  printf 'game --threads %-3s median %7.1f ms over %s runs, peak RSS %s KB\n' \
    "$t" "$(echo "$median / 1000" | bc -l)" "$runs" "$rss"
done

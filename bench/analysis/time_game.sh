#!/usr/bin/env bash
# Timed CLI run of the whole-game solve: median wall time of several runs of
# `vantorel-analyze game --threads N` (process start, tables and exit included)
# and the peak resident memory of one run. ANCHOR=OTHER_BINARY runs that build
# in turn with this one (same runs, same cache folder) and gives the ratio of
# the medians, so that a figure holds whatever the machine's speed that day.
#   ANCHOR=/path/to/old/vantorel-analyze bench/analysis/time_game.sh [BINARY] [RUNS] [THREADS...]
# The table cache is warmed by one run first (its folder: VANTOREL_CACHE_DIR,
# else the user's cache folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$root/build/app/vantorel-analyze}"
runs="${2:-15}"
shift $(( $# > 2 ? 2 : $# ))
threads=("$@")
[ ${#threads[@]} -eq 0 ] && threads=(1 2 4 8)
anchor="${ANCHOR:-}"

us() {  # COMMAND...: wall microseconds of one run (bash's own clock: no process)
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null
  end=${EPOCHREALTIME/./}
  echo $(( end - start ))
}
median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }

echo "cores (nproc): $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bin" game --threads 1 >/dev/null
for t in "${threads[@]}"; do
  times=() others=()
  for _ in $(seq "$runs"); do
    times+=("$(us "$bin" game --threads "$t")")
    [ -n "$anchor" ] && others+=("$(us "$anchor" game --threads "$t")")
  done
  m=$(printf '%s\n' "${times[@]}" | median)
  rss=$( { /usr/bin/time -f '%M' "$bin" game --threads "$t" >/dev/null; } 2>&1 | tail -1)
  printf 'game --threads %-3s median %7.1f ms over %s runs, peak RSS %s KB\n' \
    "$t" "$(echo "$m / 1000" | bc -l)" "$runs" "$rss"
  if [ -n "$anchor" ]; then
    a=$(printf '%s\n' "${others[@]}" | median)
    printf '  anchor %s: median %7.1f ms, ratio %.2f\n' "$anchor" "$(echo "$a / 1000" | bc -l)" "$(echo "$m / $a" | bc -l)"
  fi
done

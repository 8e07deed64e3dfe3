#!/usr/bin/env bash
# Timed runs of the window build (the real binary, SDL's dummy video driver unless
# SDL_VIDEODRIVER says otherwise; X11=1 runs it on a private Xvfb display, where
# Mesa's software GL is the only GL):
#   start-up     median time from launch to the log line "Window: first frame shown",
#                beside that of bench/platform/bare_window.cpp (the least an SDL
#                program does to present one frame), run in turn with it, and the ratio
#   idle CPU     CPU time (user + system, all threads) of the frames of a longer
#                run less those of a shorter one, per frame: the main menu and the table
#   peak memory  maximum resident set of a practice hand (bench/platform/window_session.vs)
#     bench/platform/window_figures.sh [BINARY] [RUNS]
# The data folder is $VANTOREL_DATA_DIR, else a fresh temporary folder (one run
# first makes the player, as a returning player's start is the one timed).
# DRAWN=1 times the start whose first frame is drawn, not copied from the one
# kept (a menu changed since the last start): the kept frame is deleted from the
# cache folder ($VANTOREL_CACHE_DIR, else a fresh temporary one) before each run.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$root/build/app/game/vantorel}"
runs="${2:-9}"
bare="${BARE:-$(dirname "$bin")/../../bench/platform/bare_window}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
tmp="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export VANTOREL_DATA_DIR="${VANTOREL_DATA_DIR:-$tmp/data}"
drawn="${DRAWN:-0}"
[ "$drawn" = 1 ] && export VANTOREL_CACHE_DIR="${VANTOREL_CACHE_DIR:-$tmp/cache}"
if [ "${X11:-0}" = 1 ]; then
  exec 3<> "$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$tmp/display")" SDL_VIDEODRIVER=x11
fi

"$bin" --frames 2 >/dev/null 2>&1

first_frame_ms() {  # COMMAND...: launch to its first-frame line, in ms (a tenth)
  local t0 t1=0 line
  t0=$(date +%s%N)
  while IFS= read -r line; do
    [[ $line == *"Window: first frame shown"* ]] && t1=$(date +%s%N)
  done < <("$@" 2>&1 >/dev/null)
  echo "scale=1; ($t1 - $t0) / 1000000" | bc
}
median() { sort -n | sed -n "$((($1 + 1) / 2))p"; }
cpu_seconds() {  # user + system seconds of a run
  { /usr/bin/time -f '%U %S' "$@" >/dev/null 2>"$tmp/err"; } 2>&1
  tail -1 "$tmp/err" | awk '{print $1 + $2}'
}
idle_ms_per_frame() {  # ARGS...: the frames of 660 less those of 60
  local short long
  short=$(cpu_seconds "$bin" "$@" --frames 60)
  long=$(cpu_seconds "$bin" "$@" --frames 660)
  echo "($long - $short) * 1000 / 600" | bc -l
}

echo "cores (nproc): $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg), video: $SDL_VIDEODRIVER"
game=() anchor=()
for _ in $(seq "$runs"); do
  [ "$drawn" = 1 ] && rm -f "$VANTOREL_CACHE_DIR"/first-frame-v*.bin
  game+=("$(first_frame_ms "$bin" --frames 2)")
  [ -x "$bare" ] && anchor+=("$(first_frame_ms "$bare")")
done
g=$(printf '%s\n' "${game[@]}" | median "$runs")
echo "start-up to the first menu frame: median $g ms over $runs runs ($(printf '%s\n' "${game[@]}" | sort -n | tr '\n' ' '))"
if [ ${#anchor[@]} -gt 0 ]; then
  b=$(printf '%s\n' "${anchor[@]}" | median "$runs")
  echo "bare SDL window to its first frame: median $b ms ($(printf '%s\n' "${anchor[@]}" | sort -n | tr '\n' ' '))"
  printf 'start-up ratio to the bare window: %.2f\n' "$(echo "$g / $b" | bc -l)"
fi
printf 'idle main menu: %.2f ms CPU per frame\n' "$(idle_ms_per_frame)"
printf 'idle table: %.2f ms CPU per frame\n' "$(idle_ms_per_frame --scene GamePlay)"
/usr/bin/time -f '%M' "$bin" --script "$root/bench/platform/window_session.vs" >/dev/null 2>"$tmp/err"
echo "peak memory of a practice hand: $(($(tail -1 "$tmp/err") / 1024)) MB"

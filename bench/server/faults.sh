#!/usr/bin/env bash
# Faults under load: two vantorel-server processes on one PostgreSQL database
# (a throwaway cluster that keeps every commit on disk), loaded by vantorel-load
# with every post a new best, each post answered OK written down.
#
#   1. kill -9 of one server during the load: the other answers on, and every
#      post answered OK is in the database;
#   2. PostgreSQL stopped during the load (a fast shutdown, later a crash:
#      immediate), then started again: the servers answer errors at once while it
#      is down (no request hangs), answer OK again afterwards without a restart,
#      and every post answered OK is in the database.
#
#   bench/server/faults.sh [BUILD_DIR] [PLAYERS]     (defaults: build, 100000)
#
# SERVER_CPUS (default 0,1) pins the servers and PostgreSQL, LOAD_CPUS (default
# 2-5) the load tool; set them empty to pin nothing. Exit status 1 when a check fails.
set -euo pipefail
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
players="${2:-100000}"
load="$build/bench/server/vantorel-load"
server="$build/app/vantorel-server"
server_cpus="${SERVER_CPUS-0,1}"
load_cpus="${LOAD_CPUS-2-5}"
for program in "$load" "$server"; do
  [ -x "$program" ] || { echo "missing $program (build first)" >&2; exit 2; }
done

# taskset execs the program, so a background job's $! is the program itself.
pin_server=()
pin_load=()
[ -n "$server_cpus" ] && pin_server=(taskset -c "$server_cpus")
[ -n "$load_cpus" ] && pin_load=(taskset -c "$load_cpus")

work="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-faults.XXXXXX")"
plain_boards "$work/server.json"
declare -A pids ports
failures=0
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$root/scripts/pg_test_cluster.sh" stop || true
  rm -rf "$work"
}
eval "$(PG_TEST_DURABLE=1 "${pin_server[@]}" "$root/scripts/pg_test_cluster.sh" start)"
trap cleanup EXIT
db="$VANTOREL_TEST_PG"

verdict() {  # verdict OK|FAIL TEXT
  echo "$1: $2"
  [ "$1" = OK ] || failures=$((failures + 1))
}

start_server() {  # start_server NAME
  local log="$work/server-$1.log" port=""
  "${pin_server[@]}" "$server" --config "$work/server.json" --listen 127.0.0.1:0 --db "$db" --no-rate-limits 2>"$log" &
  pids[$1]=$!
  wait_for_port "$log" "$!"
  ports[$1]=$port
}

start_load() {  # start_load NAME SECONDS: the load in the background; returns when it has begun
  local out="$work/$1.out"
  "${pin_load[@]}" "$load" run --server "http://127.0.0.1:${ports[a]},http://127.0.0.1:${ports[b]}" \
    --players "$players" --sample 10000 --connections 16 --seconds "$2" --posts rising \
    --record "$work/$1.posts" --timeline >"$out" 2>&1 &
  load_pid=$!
  for _ in $(seq 1 600); do
    if grep -q '^logged in' "$out"; then
      load_start=$(date +%s%N)
      return 0
    fi
    kill -0 "$load_pid" 2>/dev/null || { cat "$out" >&2; exit 1; }
    sleep 0.1
  done
  echo "the load did not start" >&2
  exit 1
}

# Seconds since the load began (its timeline counts the same way).
at() { echo $((($(date +%s%N) - load_start) / 1000000000)); }

# The slowest answer or failure of the timeline's seconds FROM..TO (ms).
slowest() { awk -v from="$2" -v to="$3" '$1 == "second" && $2+0 >= from && $2+0 <= to { if ($11+0 > m) m = $11+0 } END { print m+0 }' "$1"; }
# Seconds of the timeline after FROM with no OK answer.
silent_seconds() { awk -v from="$2" '$1 == "second" && $2+0 > from && $3+0 == 0 { n++ } END { print n+0 }' "$1"; }

echo "seeding $players players ..."
"${pin_load[@]}" "$load" seed --db "$db" --players "$players"
start_server a
start_server b

echo
echo "== 1. kill -9 of one of two servers during the load"
start_load kill 20
sleep 6
kill -9 "${pids[a]}"
wait "${pids[a]}" 2>/dev/null || true
unset 'pids[a]'
killed_at=$(at)
echo "killed server a (port ${ports[a]}) at second $killed_at of the load"
wait "$load_pid" || true
cat "$work/kill.out"
silent="$(silent_seconds "$work/kill.out" "$killed_at")"
[ "$silent" -eq 0 ] && verdict OK "server b answered OK in every second after the kill" ||
  verdict FAIL "$silent second(s) after the kill without an OK answer"
if "$load" check --db "$db" --record "$work/kill.posts"; then verdict OK "no answered post lost"; else verdict FAIL "answered posts lost"; fi

echo
echo "== 2. PostgreSQL down and up again during the load (fast shutdown, then a crash)"
start_server a
start_load restart 45
sleep 5
down_at=$(at)
"$root/scripts/pg_test_cluster.sh" down fast
echo "PostgreSQL stopped (fast shutdown) at second $down_at"
sleep 5
"${pin_server[@]}" "$root/scripts/pg_test_cluster.sh" up
echo "PostgreSQL up again at second $(at)"
sleep 8
"$root/scripts/pg_test_cluster.sh" down immediate
echo "PostgreSQL crashed (immediate stop) at second $(at)"
sleep 5
"${pin_server[@]}" "$root/scripts/pg_test_cluster.sh" up
up_at=$(at)
echo "PostgreSQL up again after crash recovery at second $up_at"
wait "$load_pid" || true
cat "$work/restart.out"
for name in a b; do
  if kill -0 "${pids[$name]}" 2>/dev/null; then verdict OK "server $name ran through both outages (pid ${pids[$name]})"; else
    verdict FAIL "server $name is gone"
  fi
done
worst="$(slowest "$work/restart.out" "$down_at" $((up_at + 2)))"
awk -v w="$worst" 'BEGIN { exit !(w < 2000) }' &&
  verdict OK "slowest answer from the first outage to 2 s after the last: ${worst} ms (errors at once, nothing hung)" ||
  verdict FAIL "an answer took ${worst} ms around the outages"
# Recovered: from some second on, OK answers and no errors to the end.
recovered="$(awk '$1 == "second" && $2 + 0 <= 45 { s = $2 + 0; if ($5 + $7 > 0 || $3 == 0) last_bad = s; end = s } END { print last_bad + 1 " " end }' "$work/restart.out")"
read -r from end <<<"$recovered"
[ "$from" -lt "$end" ] && verdict OK "recovered by second $from ($((from - up_at)) s after PostgreSQL was up): only OK answers from then on, no server restarted" ||
  verdict FAIL "errors to the end of the load"
if "$load" check --db "$db" --record "$work/restart.posts"; then verdict OK "no answered post lost"; else verdict FAIL "answered posts lost"; fi

echo
[ "$failures" -eq 0 ] && echo "every check passed" || echo "$failures check(s) failed"
[ "$failures" -eq 0 ]

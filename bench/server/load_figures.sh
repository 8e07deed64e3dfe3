#!/usr/bin/env bash
# The load figures of docs/SERVER.md: vantorel-server processes pinned to
# SERVER_CPUS (default 0,1) on a seeded database, vantorel-load on LOAD_CPUS
# (default 2-5), all on loopback. Three runs: around-player alone, the game's
# mix as fast as the connections go, and the mix on a fixed schedule of RATE
# requests a second (default 2000).
#
#   build/bench/server/vantorel-load seed --db sqlite:/tmp/board.sqlite3 --players 1000000
#   bench/server/load_figures.sh build sqlite:/tmp/board.sqlite3
#   bench/server/load_figures.sh build postgresql://vantorel@127.0.0.1:PORT/vantorel 2   # two processes
#
# PostgreSQL's password comes from PGPASSFILE or PGPASSWORD. PLAYERS (default
# 1000000) must match the seed; SECONDS_EACH (default 20) is the length of a run;
# SERVER_ARGS adds flags to each server (such as --threads 32).
set -euo pipefail
. "$(dirname "$0")/common.sh"
build="${1:?build folder}"
db="${2:?database}"
processes="${3:-1}"
players="${PLAYERS:-1000000}"
seconds="${SECONDS_EACH:-20}"
rate="${RATE:-2000}"
server_cpus="${SERVER_CPUS-0,1}"
load_cpus="${LOAD_CPUS-2-5}"
pin_server=()
pin_load=()
[ -n "$server_cpus" ] && pin_server=(taskset -c "$server_cpus")
[ -n "$load_cpus" ] && pin_load=(taskset -c "$load_cpus")

bench_work figures
plain_boards "$work/server.json"

servers=""
for n in $(seq 1 "$processes"); do
  log="$work/server-$n.log"
  "${pin_server[@]}" "$build/app/vantorel-server" --config "$work/server.json" --listen 127.0.0.1:0 --db "$db" --no-rate-limits --threads 16 ${SERVER_ARGS:-} \
    2>"$log" &
  pids+=($!)
  wait_for_port "$log" "$!" 30
  servers="${servers:+$servers,}http://127.0.0.1:$port"
done

run() {  # run TITLE ARGS...
  echo "== $1 (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
  shift
  "${pin_load[@]}" "$build/bench/server/vantorel-load" run --server "$servers" --players "$players" \
    --sample 5000 --connections 16 --seconds "$seconds" "$@"
  echo
}

echo "$processes server process(es) on $(echo "$db" | sed 's/:[^:@]*@/:***@/'), CPUs ${server_cpus:-any}; load on CPUs ${load_cpus:-any}"
run "around-player alone" --mix 0,0,1,0
run "the game's mix, as fast as 16 connections go"
run "the game's mix at $rate requests a second" --rate "$rate"

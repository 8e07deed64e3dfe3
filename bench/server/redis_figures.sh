#!/usr/bin/env bash
# vantorel-server beside Debian's redis-server on the same cores, in one run:
# around-player (Redis: ZREVRANK + ZREVRANGE, a pair) and durable score posts
# (Redis: ZADD GT with appendfsync always; the server: every commit on disk),
# RUNS rounds (default 3) interleaved, each SECONDS_EACH (default 15) long.
# Both serve on SERVER_CPUS (default 0,1); the load tools run on LOAD_CPUS (2-5).
#
#   build/bench/server/vantorel-load seed --db sqlite:/tmp/board.sqlite3 --players 1000000
#   bench/server/redis_figures.sh build sqlite:/tmp/board.sqlite3
set -euo pipefail
. "$(dirname "$0")/common.sh"
build="${1:?build folder}"
db="${2:?database}"
players="${PLAYERS:-1000000}"
seconds="${SECONDS_EACH:-15}"
runs="${RUNS:-3}"
server_cpus="${SERVER_CPUS-0,1}"
load_cpus="${LOAD_CPUS-2-5}"
command -v redis-server >/dev/null || { echo "redis-server is not installed (apt-get install redis-server)" >&2; exit 1; }
bench_work redis

redis_port=$((20000 + RANDOM % 30000))
taskset -c "$server_cpus" redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly yes \
  --appendfsync always --dir "$work" --daemonize no >"$work/redis.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done
taskset -c "$load_cpus" "$build/bench/server/vantorel-redis-load" seed --port "$redis_port" --players "$players"

log="$work/server.log"
plain_boards "$work/server.json"
taskset -c "$server_cpus" "$build/app/vantorel-server" --config "$work/server.json" --listen 127.0.0.1:0 --db "$db" \
  --no-rate-limits \
  ${SERVER_ARGS:-} 2>"$log" &
pids+=($!)
wait_for_port "$log" "$!" 30

ours() {  # ours TITLE MIX
  echo "-- vantorel-server, $1 (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
  taskset -c "$load_cpus" "$build/bench/server/vantorel-load" run --server "http://127.0.0.1:$port" \
    --players "$players" --sample 5000 --connections 16 --seconds "$seconds" --mix "$2" | grep -E "^(kind|around|post|all) "
}
theirs() {  # theirs around|post
  taskset -c "$load_cpus" "$build/bench/server/vantorel-redis-load" "$1" --port "$redis_port" --players "$players" \
    --connections 16 --seconds "$seconds"
}
for run in $(seq 1 "$runs"); do
  echo "== round $run"
  theirs around
  ours "around-player alone" 0,0,1,0
  theirs post
  ours "score posts alone" 0,1,0,0
done

#!/usr/bin/env bash
# A short run of the load tool on a small SQLite board: seed, serve, one second
# of load, then every post answered OK is looked up in the database.
#   bench/server/load_smoke.sh build/bench/server/vantorel-load build/app/vantorel-server
set -euo pipefail
. "$(dirname "$0")/common.sh"
load="$1"
server="$2"
dir="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-load-smoke.XXXXXX")"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
db="sqlite:$dir/board.sqlite3"
plain_boards "$dir/server.json"
"$load" seed --db "$db" --players 300
"$server" --config "$dir/server.json" --listen 127.0.0.1:0 --db "$db" --no-rate-limits 2>"$dir/server.log" &
pid=$!
wait_for_port "$dir/server.log" "$pid"
# On a schedule, so a fast machine cannot log one account in past its limit
# (logins per account stay limited under --no-rate-limits).
"$load" run --server "http://127.0.0.1:$port" --players 300 --sample 300 --connections 4 --seconds 1 \
  --rate 2000 --posts rising --record "$dir/posts.txt" --strict
"$load" check --db "$db" --record "$dir/posts.txt"

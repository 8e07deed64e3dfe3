#!/usr/bin/env bash
# Hostile clients against vantorel-server on loopback, on SQLite and (when
# VANTOREL_TEST_PG names a test cluster) on PostgreSQL: each case with a server
# of its own, each bounded by a timeout. Exits 1 when any case failed.
#   bench/server/attack_suite.sh build/bench/server/vantorel-attack build/app/vantorel-server
# ATTACK_TIMES=report shows a missed time target without failing (CTest on a
# shared machine); by default it fails like any other check.
set -euo pipefail
. "$(dirname "$0")/common.sh"
attack="$1"
server="$2"
dir="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-attack.XXXXXX")"
pid=""
schemas=()
stop_server() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
  fi
}
cleanup() {
  stop_server
  for s in "${schemas[@]}"; do psql -q "$VANTOREL_TEST_PG" -c "DROP SCHEMA IF EXISTS $s CASCADE" >/dev/null 2>&1 || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
token="attack-operator-token-0123456789"
printf '%s\n' "$token" >"$dir/token"
chmod 600 "$dir/token"
# The players' board is a plain one: the game's timed boards take checked records only.
plain_boards "$dir/server.json"

# start_server DB LOG FLAGS...: sets pid and port.
start_server() {
  local db="$1" log="$2"
  shift 2
  : >"$log"
  "$server" --config "$dir/server.json" --listen 127.0.0.1:0 --db "$db" "$@" 2>"$log" &
  pid=$!
  wait_for_port "$log" "$pid"
}

failed=0
# run_case DB NAME CASE-ARGS -- SERVER-FLAGS...
run_case() {
  local db="$1" name="$2" kase="$3"
  shift 3
  local extra=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do extra+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  local log="$dir/$name-$kase.log"
  start_server "$db" "$log" "$@"
  echo "== $name: $kase"
  if ! timeout 90 "$attack" "$kase" --port "$port" --pid "$pid" --log "$log" --token "$token" \
      --times "${ATTACK_TIMES:-check}" "${extra[@]}"; then
    failed=1
  fi
  stop_server
}

databases=("sqlite:sqlite:$dir/attack.sqlite3")
if [ -n "${VANTOREL_TEST_PG:-}" ]; then
  schema="attack_$$_$RANDOM"
  psql -q "$VANTOREL_TEST_PG" -c "CREATE SCHEMA $schema" >/dev/null
  schemas+=("$schema")
  export PGOPTIONS="-csearch_path=$schema"
  databases+=("postgresql:$VANTOREL_TEST_PG")
fi
for entry in "${databases[@]}"; do
  name="${entry%%:*}"
  db="${entry#*:}"
  run_case "$db" "$name" slow -- --no-rate-limits
  run_case "$db" "$name" chunked
  run_case "$db" "$name" headers
  run_case "$db" "$name" framing
  run_case "$db" "$name" logflood
  run_case "$db" "$name" lockout -- --trusted-proxy 127.0.0.1 --operator-token-file "$dir/token"
  run_case "$db" "$name" analytics -- --no-rate-limits
done
# One process holding phones' idle connections (the database plays no part).
run_case "sqlite:$dir/attack.sqlite3" sqlite idle -- --keep-alive-seconds 60
exit $failed

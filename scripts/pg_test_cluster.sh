#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and benchmarks: a temporary
# folder, an unprivileged owner, loopback only, a free port, a random password.
#
#   eval "$(scripts/pg_test_cluster.sh start)"   # exports VANTOREL_TEST_PG, PGPASSFILE, VANTOREL_TEST_PG_DIR
#   scripts/pg_test_cluster.sh stop              # stops it and removes the folder (VANTOREL_TEST_PG_DIR)
#   scripts/pg_test_cluster.sh down [fast|immediate]   # stops the server, keeps the data (immediate: as a crash)
#   scripts/pg_test_cluster.sh up                # starts it again on the same port
#
# PG_TEST_DURABLE=1 keeps every commit on disk (benchmarks); by default the
# cluster skips fsync, as its data is thrown away. PG_TEST_SHARED_BUFFERS
# (default 256MB) sizes its cache: 1GB holds a million players' board.
set -euo pipefail
bin=/usr/lib/postgresql/15/bin

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! ss -Hltn "sport = :$port" 2>/dev/null | grep -q .; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

start() {
  [ -x "$bin/initdb" ] || { echo "postgresql-15 is not installed (scripts/deps.sh)" >&2; exit 1; }
  local dir data password port
  dir="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-pg.XXXXXX")"
  data="$dir/data"
  password="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  printf '%s\n' "$password" >"$dir/pwfile"
  chmod 700 "$dir"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir" "$dir/pwfile"
  as_owner "$bin/initdb" -D "$data" -U vantorel --auth=scram-sha-256 --pwfile="$dir/pwfile" \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  rm -f "$dir/pwfile"
  local durable="off"
  [ "${PG_TEST_DURABLE:-0}" = 1 ] && durable="on"
  {
    echo "listen_addresses = '127.0.0.1'"
    echo "unix_socket_directories = '$dir'"
    echo "max_connections = 300"
    echo "shared_buffers = ${PG_TEST_SHARED_BUFFERS:-256MB}"
    echo "fsync = $durable"
    echo "synchronous_commit = $durable"
    echo "full_page_writes = $durable"
    echo "log_min_messages = warning"
  } >>"$data/postgresql.conf"
  local started=""
  for _ in 1 2 3 4 5; do
    port="$(free_port)"
    if as_owner "$bin/pg_ctl" -D "$data" -o "-p $port" -l "$dir/server.log" -w -t 60 start >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  [ -n "$started" ] || { cat "$dir/server.log" >&2; exit 1; }
  echo "$port" >"$dir/port"
  # The password goes to a client password file, never into the URL.
  local passfile="$dir/pgpass"
  printf '127.0.0.1:%s:*:vantorel:%s\n' "$port" "$password" >"$passfile"
  chmod 600 "$passfile"
  [ "$(id -u)" -eq 0 ] && chown root "$passfile"
  chmod 711 "$dir"
  PGPASSFILE="$passfile" "$bin/createdb" -h 127.0.0.1 -p "$port" -U vantorel vantorel
  echo "export VANTOREL_TEST_PG_DIR='$dir'"
  echo "export PGPASSFILE='$passfile'"
  echo "export VANTOREL_TEST_PG='postgresql://vantorel@127.0.0.1:$port/vantorel'"
}

stop() {
  local dir="${VANTOREL_TEST_PG_DIR:-}"
  [ -n "$dir" ] && [ -d "$dir/data" ] || { echo "no test cluster (VANTOREL_TEST_PG_DIR)" >&2; exit 0; }
  as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

cluster_dir() {
  local dir="${VANTOREL_TEST_PG_DIR:-}"
  [ -n "$dir" ] && [ -d "$dir/data" ] || { echo "no test cluster (VANTOREL_TEST_PG_DIR)" >&2; exit 1; }
  echo "$dir"
}

down() {
  local dir mode="${1:-fast}"
  dir="$(cluster_dir)"
  case "$mode" in fast | immediate) ;; *) echo "down takes fast or immediate" >&2; exit 2 ;; esac
  as_owner "$bin/pg_ctl" -D "$dir/data" -m "$mode" -w stop >/dev/null
}

up() {
  local dir
  dir="$(cluster_dir)"
  as_owner "$bin/pg_ctl" -D "$dir/data" -o "-p $(cat "$dir/port")" -l "$dir/server.log" -w -t 60 start >/dev/null
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  down) down "${2:-fast}" ;;
  up) up ;;
  *) echo "usage: $0 start|stop|down [fast|immediate]|up" >&2; exit 2 ;;
esac

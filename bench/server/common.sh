# Sourced by the server's bench scripts.

# bench_work NAME: a scratch folder in $work; at exit every process in the array
# pids is stopped and the folder removed.
bench_work() {
  work="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-$1.XXXXXX")"
  pids=()
  trap bench_cleanup EXIT
}
bench_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# wait_for_port LOG PID [SECONDS]: sets port from the start-up line vantorel-server
# (started with --listen 127.0.0.1:0) wrote to LOG; when none comes within SECONDS
# (default 10) or the server ends, prints LOG and fails.
wait_for_port() {
  local log="$1" pid="$2" tries=$((${3:-10} * 20))
  port=""
  for _ in $(seq 1 "$tries"); do
    port="$(grep -o '"port":[0-9]*' "$log" | head -1 | cut -d: -f2 || true)"
    [ -n "$port" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$log" >&2
  return 1
}

# plain_boards FILE: a settings file whose boards take any score: the load and
# attack tools post to the game's timed boards directly, which by default take
# checked records only.
plain_boards() {
  printf '{"statistics": ["Top 3 minutes", "Top 10 minutes", "Top scores"]}\n' >"$1"
}

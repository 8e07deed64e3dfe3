#!/usr/bin/env bash
# failed_writes.sh VANTOREL VANTOREL_ANALYZE VANTOREL_SERVER SCRATCH
# Each program's output into sinks that refuse it: /dev/full, a full file system
# and one that fills up part way. Each must exit non-zero with one line on
# standard error naming the failure; the same command into a plain file is the
# control (it succeeds). Without root (no tmpfs mount), a file size limit
# stands in for the small file system.
set -uo pipefail
game=$1 analyze=$2 server=$3 scratch=$4
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$scratch"
mkdir -p "$scratch/mnt"
export HOME=$scratch/home
mkdir -p "$HOME"
printf 'start MainMenu\nframes 2\nscene\ndump\n' >"$scratch/menu.vs"
# A batch long enough to outgrow the partial sink.
for _ in $(seq 1 60); do printf 'Js Qs Ks 2h 7d\nAh Kh 5c 5d 9s\nTc Jc Qd 3s 3h\n'; done >"$scratch/hands.txt"

mounted=0
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=256k,mode=0755 vantorel-test "$scratch/mnt" 2>/dev/null; then
  mounted=1
  trap 'umount "$scratch/mnt"' EXIT
else
  echo "note: no tmpfs could be mounted (not root?): a file size limit stands in for the small file system"
fi

# One command: NAME, stdin file, program and arguments.
commands=(
  "game-list-scenes|/dev/null|$game --list-scenes"
  "game-help|/dev/null|$game --help"
  "game-script|/dev/null|$game --headless --script $scratch/menu.vs"
  "analyze-version|/dev/null|$analyze --version"
  "analyze-help|/dev/null|$analyze --help"
  "analyze-game-json|/dev/null|$analyze game --json"
  "analyze-ev-batch|$scratch/hands.txt|$analyze ev --batch"
  "server-help|/dev/null|$server --help"
  "server-version|/dev/null|$server --version"
)

# run SINK NAME STDIN ARGS...: runs into the sink; sets status and err.
run() {
  local sink=$1 name=$2 input=$3
  shift 3
  local target
  case "$sink" in
    devfull) target=/dev/full ;;
    file) target=$scratch/$name.out ;;
    fs-full | fs-partial) target=$scratch/mnt/$name.out ;;
  esac
  if [ "$mounted" = 0 ] && [ "$sink" != devfull ] && [ "$sink" != file ]; then
    # The limit (in KiB blocks) is the room left: none, or a little.
    local room=0
    [ "$sink" = fs-partial ] && room=4
    rm -f "$target"
    target=$scratch/$name.limited
    (trap '' XFSZ; ulimit -f "$room"; exec "$@" <"$input" >"$target" 2>"$scratch/err") 
  else
    "$@" <"$input" >"$target" 2>"$scratch/err"
  fi
  status=$?
  err=$(cat "$scratch/err")
  [ "$sink" = devfull ] || rm -f "$target"
}

fill() {  # the mounted file system full, or with a little room left
  [ "$mounted" = 1 ] || return 0
  rm -f "$scratch/mnt/"*
  dd if=/dev/zero of="$scratch/mnt/filler" bs=4k 2>/dev/null
  [ "$1" = fs-partial ] && truncate -s -16k "$scratch/mnt/filler"
  return 0
}

for entry in "${commands[@]}"; do
  IFS='|' read -r name input cmdline <<<"$entry"
  read -r -a argv <<<"$cmdline"
  program=$(basename "${argv[0]}")
  run file "$name" "$input" "${argv[@]}"
  if [ "$status" -ne 0 ]; then
    fail "$name into a file: exit $status: $err"
    continue
  fi
  for sink in devfull fs-full fs-partial; do
    fill "$sink"
    run "$sink" "$name" "$input" "${argv[@]}"
    lines=$(printf '%s' "$err" | grep -c '' || true)
    if [ "$status" -eq 0 ]; then
      # Output small enough for the room left is no failure.
      [ "$sink" = fs-partial ] && continue
      fail "$name into $sink: exit 0"
    elif ! [[ $err == "$program: cannot write standard output: "* ]] || [ "$lines" -ne 1 ]; then
      fail "$name into $sink: exit $status, standard error: $err"
    else
      echo "ok: $name into $sink: exit $status: $err"
    fi
  done
done
# The batch must outgrow the partial sink, or that row proves nothing.
fill fs-partial
run fs-partial analyze-ev-batch "$scratch/hands.txt" "$analyze" ev --batch
[ "$status" -ne 0 ] || fail "the ev batch fitted in the partial sink: make it longer"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "every failed write was reported"

#!/usr/bin/env bash
# command_lines.sh VANTOREL VANTOREL_ANALYZE VANTOREL_SERVER SCRATCH
# The command-line conventions the three programs share, as a table: --opt=value
# and --opt value, -- before words that are not options, -h and --help,
# --version, usage errors that name the option and exit with status 2.
set -uo pipefail
game=$1 analyze=$2 server=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
export HOME=$scratch
printf 'start MainMenu\nscene\n' >"$scratch/scene.vs"
hand="Js Qs Ks 2h 7d"
pay=800,50,25,8,5,4,3,2,1
failures=0

# PROGRAM | ARGUMENTS | EXIT STATUS | STREAM | TEXT THE STREAM HOLDS
cases=(
  "game|--headless --script=$scratch/scene.vs|0|out|MainMenu"
  "game|--headless --script $scratch/scene.vs|0|out|MainMenu"
  "game|-h|0|out|Usage: vantorel "
  "game|--help|0|out|--list-scenes"
  "game|--version|0|out|vantorel 0."
  "game|--bogus|2|err|vantorel: unknown option --bogus (see vantorel --help)"
  "game|--frames=0|2|err|vantorel: --frames: takes a whole number from 1"
  "game|--frames 0|2|err|vantorel: --frames: takes a whole number from 1"
  "game|--script|2|err|vantorel: option --script needs a value"
  "game|--headless|2|err|--headless requires --script"
  "game|-- --list-scenes|2|err|vantorel: unexpected argument --list-scenes"
  "analyze|ev --json --pay=$pay $hand|0|out|\"ev\":"
  "analyze|ev --json --pay $pay $hand|0|out|\"ev\":"
  "analyze|classify --json -- $hand|0|out|\"rank\":"
  "analyze|-h|0|out|Usage: vantorel-analyze "
  "analyze|ev --help|0|out|Usage: vantorel-analyze ev"
  "analyze|help ev|0|out|Usage: vantorel-analyze ev"
  "analyze|--version|0|out|vantorel-analyze 0."
  "analyze|--bogus|2|err|vantorel-analyze: unknown option --bogus (see vantorel-analyze --help)"
  "analyze|ev --bogus=1 $hand|2|err|vantorel-analyze ev: unknown option --bogus (see vantorel-analyze ev --help)"
  "analyze|history --batch|2|err|vantorel-analyze history: unknown option --batch"
  "analyze|ev --pay|2|err|vantorel-analyze ev: option --pay needs a value"
  "analyze|deal|2|err|vantorel-analyze: unknown command deal"
  "server|--threads=1|2|err|vantorel-server: --threads takes a whole number from 2 to 256"
  "server|--threads 1|2|err|vantorel-server: --threads takes a whole number from 2 to 256"
  "server|-h|0|out|Usage: vantorel-server "
  "server|--help|0|out|backup"
  "server|--version|0|out|vantorel-server 0."
  "server|--bogus|2|err|vantorel-server: unknown option --bogus (see vantorel-server --help)"
  "server|--listen|2|err|vantorel-server: option --listen needs a value"
  "server|-- --listen|2|err|vantorel-server: unexpected argument --listen"
  "server|backup --db=sqlite:$scratch/none.db|2|err|FILE is required"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r which args want stream text <<<"$entry"
  case "$which" in
    game) program=$game ;;
    analyze) program=$analyze ;;
    server) program=$server ;;
  esac
  read -r -a argv <<<"$args"
  "$program" "${argv[@]}" </dev/null >"$scratch/out" 2>"$scratch/err"
  status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL: $which $args: exit $status, not $want: $(head -c 300 "$scratch/err")" >&2
    failures=$((failures + 1))
  elif ! grep -qF -- "$text" "$scratch/$stream"; then
    echo "FAIL: $which $args: standard $stream lacks \"$text\": $(head -c 300 "$scratch/$stream")" >&2
    failures=$((failures + 1))
  elif [ "$want" -eq 2 ] && [ "$(grep -c '' "$scratch/err")" -ne 1 ]; then
    echo "FAIL: $which $args: a usage error takes one line: $(cat "$scratch/err")" >&2
    failures=$((failures + 1))
  else
    echo "ok: $which $args"
  fi
done
[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "every command line behaved"

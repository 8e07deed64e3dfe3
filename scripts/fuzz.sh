#!/usr/bin/env bash
# Runs fuzz targets for a number of seconds each: scripts/fuzz.sh TARGET|all SECONDS
# Targets: card_text storage_file remote_values receipt scenario_script (all: each
# in turn, with a summary line in CTest's words, as CI runs them).
# Builds with clang and libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz/. New inputs go to build-fuzz/found/TARGET; the seed corpus in
# fuzz/corpus/TARGET is only read. A crash leaves its input in build-fuzz/crash-*.
# Jobs: $FUZZ_JOBS (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS" >&2
  exit 2
fi
seconds="$2"
if [ "$1" = all ]; then
  targets=($(ls "$root/fuzz/corpus"))
elif [ -d "$root/fuzz/corpus/$1" ]; then
  targets=("$1")
else
  echo "fuzz.sh: no target $1 (have: $(ls "$root/fuzz/corpus" | tr '\n' ' '))" >&2
  exit 2
fi
"$root/scripts/deps.sh"
out="$root/build-fuzz"
cmake -S "$root" -B "$out" -DCMAKE_C_COMPILER=clang-15 -DCMAKE_CXX_COMPILER=clang++-15 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_FUZZ=ON -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
  -DVANTOREL_SDL=OFF >/dev/null
cmake --build "$out" -j "${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzz}"
cd "$out"
export VANTOREL_ASSETS_DIR="$root/assets"
export VANTOREL_DATA_DIR="$out/data"
failed=0
for target in "${targets[@]}"; do
  found="$out/found/$target"
  mkdir -p "$found"
  echo "--- $target: $seconds s"
  if "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=4096 -print_final_stats=1 "$found" "$root/fuzz/corpus/$target"; then
    echo "--- $target: passed"
  else
    echo "--- $target: FAILED"
    failed=$((failed + 1))
  fi
done
total=${#targets[@]}
echo "$((100 * (total - failed) / total))% tests passed, $failed tests failed out of $total"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds: scripts/fuzz.sh TARGET SECONDS
# Targets: card_text storage_file remote_values receipt scenario_script.
# Builds with clang and libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz/. New inputs go to build-fuzz/found/TARGET; the seed corpus in
# fuzz/corpus/TARGET is only read. A crash leaves its input in build-fuzz/crash-*.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
  exit 2
fi
target="$1"
seconds="$2"
if [ ! -d "$root/fuzz/corpus/$target" ]; then
  echo "fuzz.sh: no target $target (have: $(ls "$root/fuzz/corpus" | tr '\n' ' '))" >&2
  exit 2
fi
"$root/scripts/deps.sh"
out="$root/build-fuzz"
cmake -S "$root" -B "$out" -DCMAKE_C_COMPILER=clang-15 -DCMAKE_CXX_COMPILER=clang++-15 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_FUZZ=ON -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
  -DVANTOREL_SDL=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target "${target}_fuzz"
found="$out/found/$target"
mkdir -p "$found"
cd "$out"
export VANTOREL_ASSETS_DIR="$root/assets"
export VANTOREL_DATA_DIR="$out/data"
exec "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -max_len=4096 -print_final_stats=1 "$found" "$root/fuzz/corpus/$target"

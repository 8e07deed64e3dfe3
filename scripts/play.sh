#!/usr/bin/env bash
# Builds the game alone (no server, tests or benchmarks) in build-play/ and starts
# it; extra arguments go to the game. Installs only what the game needs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" play
cmake -S "$root" -B "$root/build-play" -DVANTOREL_BUILD_SERVER=OFF -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
cmake --build "$root/build-play" -j "$(nproc)" --target vantorel
exec "$root/build-play/app/game/vantorel" "$@"

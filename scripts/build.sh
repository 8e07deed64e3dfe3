#!/usr/bin/env bash
# Configures and builds everything into build/ (extra arguments go to cmake).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S "$root" -B "$root/build" -DVANTOREL_WERROR=$werror "$@" >/dev/null
cmake --build "$root/build" -j "$(nproc)"

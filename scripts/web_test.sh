#!/usr/bin/env bash
# Builds the browser game's site (scripts/web.sh; the cross-built libraries are
# cached outside the clone) and runs its browser tests against a real server
# from build/ (extra arguments go to ctest).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
start=$SECONDS
"$root/scripts/web.sh" "$root/build-web/site"
echo "Site built in $((SECONDS - start)) s"
cmake --build "$root/build" --target vantorel-server -j "${JOBS:-$(nproc)}" >/dev/null
cd "$root/build"
VANTOREL_WEB_SITE="$root/build-web/site" ctest -L web --output-on-failure --timeout 600 "$@"

#!/usr/bin/env bash
# Builds everything and starts the game (extra arguments go to the game).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
if [ -x "$root/build/app/vantorel" ]; then
  exec "$root/build/app/vantorel" "$@"
fi
exec "$root/build/app/vantorel-analyze" --help

#!/usr/bin/env bash
# Builds everything and starts the game (extra arguments go to the game).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
exec "$root/build/app/game/vantorel" "$@"

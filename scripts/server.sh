#!/usr/bin/env bash
# Builds everything and starts vantorel-server on this machine: plain HTTP on
# 127.0.0.1:8080, its SQLite file in the server's data folder
# ($VANTOREL_SERVER_DIR, else $XDG_DATA_HOME/vantorel-server, else
# ~/.local/share/vantorel-server). Extra arguments go to the server (--help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
data="${VANTOREL_SERVER_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/vantorel-server}"
mkdir -p "$data"
exec "$root/build/app/vantorel-server" --listen 127.0.0.1:8080 --db "sqlite:$data/server.sqlite3" "$@"

#!/usr/bin/env bash
# Installs the Debian packages the build needs and the console's npm packages
# (its charting library and the browser tests' driver). As root it installs what
# is missing (one apt-get update first); otherwise it prints the line to run.
#   scripts/deps.sh        everything: the three programs, the tests, the packages' checks
#   scripts/deps.sh play   only what building and running the game needs
set -euo pipefail

# The game: compiler, window, cards, its embedded backend and its web client.
PLAY_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libstb-dev zlib1g-dev fonts-dejavu-core
  librsvg2-dev kdegames-card-data-kf5
  libsqlite3-dev nlohmann-json3-dev libssl-dev libcpp-httplib-dev libcli11-dev
)
# The rest: the server (PostgreSQL, systemd, ICU for look-alike names), tests, benchmarks, fuzzing, the
# console's browser tests, manuals and the packages' checks.
REST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libpq-dev postgresql-15 libsystemd-dev libboost-dev libicu-dev redis-server
  dpkg-dev help2man desktop-file-utils appstream systemd lintian
  chromium xvfb
  clang-15 libfuzzer-15-dev
)
mode=${1:-all}
case "$mode" in
  play) PACKAGES=("${PLAY_PACKAGES[@]}") ;;
  all)
    PACKAGES=("${PLAY_PACKAGES[@]}" "${REST_PACKAGES[@]}")
    # Node and npm from Debian, unless a node is already installed.
    command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)
    ;;
  *)
    echo "usage: scripts/deps.sh [play]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Some packages are missing. Run:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
fi
[ "$mode" = play ] && exit 0

# The console's npm packages, exactly as locked; again only when the lock changed.
console="$(cd "$(dirname "$0")/.." && pwd)/console"
stamp="$console/node_modules/.installed-lock"
if ! cmp -s "$console/package-lock.json" "$stamp"; then
  (cd "$console" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$console/package-lock.json" "$stamp"
fi

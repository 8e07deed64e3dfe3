#!/usr/bin/env bash
# Installs the Debian packages the build needs and the console's npm packages
# (its charting library and the browser tests' driver). As root it installs what
# is missing (one apt-get update first); otherwise it prints the line to run.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core
  librsvg2-dev kdegames-card-data-kf5
  libsqlite3-dev nlohmann-json3-dev libssl-dev libcpp-httplib-dev
  libpq-dev postgresql-15
  dpkg-dev help2man desktop-file-utils appstream systemd
  libcpp-httplib-dev chromium
  clang-15 libfuzzer-15-dev
)
# Node and npm from Debian, unless a node is already installed.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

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

# The console's npm packages, exactly as locked; again only when the lock changed.
console="$(cd "$(dirname "$0")/.." && pwd)/console"
stamp="$console/node_modules/.installed-lock"
if ! cmp -s "$console/package-lock.json" "$stamp"; then
  (cd "$console" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$console/package-lock.json" "$stamp"
fi

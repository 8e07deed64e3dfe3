#!/usr/bin/env bash
# Installs the Debian packages the build needs. As root it installs what is
# missing (one apt-get update first); otherwise it prints the line to run.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core
  librsvg2-dev kdegames-card-data-kf5
  libsqlite3-dev nlohmann-json3-dev libssl-dev
  dpkg-dev help2man desktop-file-utils appstream systemd
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Some packages are missing. Run:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi

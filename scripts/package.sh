#!/usr/bin/env bash
# Builds the .deb packages (vantorel, vantorel-analyze and, when the server is
# part of the tree, vantorel-server) in a fresh build folder, build-package/,
# and puts them in dist/. Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build-package"
dist="$root/dist"
rm -rf "$build"
mkdir -p "$dist"
# Optimised as the test builds are (the programs are stripped in the packages).
# Dates in the manuals come from the last commit, so the same commit gives the same pages.
if commit_time=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$commit_time
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DVANTOREL_SOURCE_TREE_ASSETS=OFF -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"
ls -1 "$dist"/*.deb

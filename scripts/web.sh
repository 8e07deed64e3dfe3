#!/usr/bin/env bash
# Builds the game for the browser into a site folder (default build-web/site).
# The libraries it needs are cross-built from Debian's source packages into a
# cache outside the clone, keyed by their Debian versions, so later builds (and
# CI on the same machine) reuse them.
#   scripts/web.sh [SITE_FOLDER]
# Environment: VANTOREL_WEB_CACHE (default ~/.cache/vantorel-web), JOBS.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="${1:-$root/build-web/site}"
cache="${VANTOREL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantorel-web}"
jobs="${JOBS:-$(nproc)}"
export NODE_PATH=/usr/share/nodejs   # emscripten's optimizer needs Debian's acorn
export EM_CACHE_QUIET=1

# Packages: the toolchain, the host tools the cross-builds use, and the decks.
PACKAGES=(emscripten node-acorn tcl brotli cmake make dpkg-dev python3 librsvg2-bin fonttools fonts-dejavu-core)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sources=(libsdl2 libsdl2-ttf freetype libstb sqlite3 nlohmann-json3 cli11)
srclist=/etc/apt/sources.list.d/vantorel-web-src.sources
need_update=0
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The browser build needs Debian's source packages. As root, add a deb-src entry and run apt-get update." >&2
    exit 1
  fi
  suites="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suites" "$suites" >"$srclist"
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing. Run:  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  [ ${#missing[@]} -eq 0 ] || apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# The cache key: each source package's Debian version (and this recipe's own version).
recipe=4
key="r$recipe"
for s in "${sources[@]}"; do
  v="$(apt-cache showsrc "$s" | sed -n 's/^Version: //p' | sort -V | tail -1)"
  [ -n "$v" ] || { echo "No source package $s" >&2; exit 1; }
  key="$key-$s=$v"
done
prefix="$cache/$(echo "$key" | sha1sum | cut -c1-16)"
mkdir -p "$cache"

# CLI11: headers only, with its package file.
install_cli11() {
  "${ecmake[@]}" -S "$1" -B "$work/b-cli11" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
    -DCLI11_BUILD_DOCS=OFF >/dev/null
  cmake --install "$work/b-cli11" >/dev/null
}

build_libraries() {
  local work="$prefix.work"
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix/include" "$prefix/lib"
  (cd "$work" && apt-get source --download-only -qq "${sources[@]}" >/dev/null 2>&1 ||
     apt-get source --download-only "${sources[@]}")
  for dsc in "$work"/*.dsc; do (cd "$work" && dpkg-source -x --no-check "$dsc" >/dev/null); done
  local src
  src() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }
  local ecmake=(emcmake cmake -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
                -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
                "-DCMAKE_C_FLAGS=-pthread -O2" "-DCMAKE_CXX_FLAGS=-pthread -O2")
  # SDL2: threads on, static only.
  "${ecmake[@]}" -S "$(src libsdl2)" -B "$work/b-sdl" -DSDL_PTHREADS=ON -DSDL_STATIC=ON -DSDL_SHARED=OFF \
    -DSDL_TEST=OFF >/dev/null
  cmake --build "$work/b-sdl" -j "$jobs" >/dev/null && cmake --install "$work/b-sdl" >/dev/null
  # FreeType without its optional codecs.
  "${ecmake[@]}" -S "$(src freetype)" -B "$work/b-ft" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON >/dev/null
  cmake --build "$work/b-ft" -j "$jobs" >/dev/null && cmake --install "$work/b-ft" >/dev/null
  # SDL2_ttf on that FreeType.
  "${ecmake[@]}" -S "$(src libsdl2-ttf)" -B "$work/b-ttf" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_SAMPLES=OFF >/dev/null
  cmake --build "$work/b-ttf" -j "$jobs" >/dev/null && cmake --install "$work/b-ttf" >/dev/null
  # stb's PNG reader and writer: two headers, compiled into the game.
  mkdir -p "$prefix/include/stb"
  cp "$(src libstb)"/stb_image.h "$(src libstb)"/stb_image_write.h "$prefix/include/stb/"
  # SQLite: the amalgamation made on the host (tcl), compiled with threads.
  local sq="$(src sqlite3)"
  (cd "$sq" && mkdir -p host && cd host && ../configure >/dev/null && make sqlite3.c sqlite3.h >/dev/null)
  emcc -pthread -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c "$sq/host/sqlite3.c" -o "$work/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$sq/host/sqlite3.h" "$sq/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$sq/host/sqlite3.h" "$prefix/include/"
  # nlohmann-json: headers and its package file.
  "${ecmake[@]}" -S "$(src nlohmann-json3)" -B "$work/b-json" -DJSON_BuildTests=OFF >/dev/null
  cmake --install "$work/b-json" >/dev/null
  install_cli11 "$(src cli11)"
  echo "$key" >"$prefix/KEY"
  rm -rf "$work"
}

if [ ! -f "$prefix/KEY" ]; then
  echo "Cross-building the libraries into $prefix"
  start=$(date +%s)
  build_libraries
  echo "Libraries built in $(( $(date +%s) - start )) s"
fi
[ "${VANTOREL_WEB_LIBS_ONLY:-}" = 1 ] && exit 0

# The deck pictures, drawn by the desktop build's own renderer.
host="$root/build"
if [ ! -f "$host/CMakeCache.txt" ]; then
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$host" >/dev/null
fi
cmake --build "$host" --target vantorel-deck-pictures -j "$jobs" >/dev/null
out="$root/build-web"
files="$out/files"      # the page's preloaded file system
pictures="$out/pictures"
rm -rf "$files" "$pictures"
mkdir -p "$files/usr/share/fonts/truetype/dejavu" "$pictures"
cp -r "$root/assets" "$files/assets"
decks_dir=/usr/share/carddecks
if [ -d "$decks_dir" ]; then
  "$host/app/game/vantorel-deck-pictures" "$decks_dir" "$root/assets/cards/table_back.svg" "$pictures" 360
  # The game lists the decks from their index files; the pictures are fetched when shown.
  for d in "$pictures"/decks/*/; do
    id="$(basename "$d")"
    mkdir -p "$files/decks/$id"
    cp "$d/index.desktop" "$files/decks/$id/"
    # An empty stand-in for the SVG file the index names: the pictures replace it.
    for p in "$d"/*.pictures; do : >"$files/decks/$id/$(basename "$p" .pictures)"; done
    cp /usr/share/doc/kdegames-card-data-kf5/copyright "$d/COPYRIGHT"
  done
else
  echo "No card decks installed (kdegames-card-data-kf5): the page shows the drawn cards"
fi

# Fonts: the Latin scripts and the game's own symbols (and any other letter its texts use).
symbols="$(cat "$root"/{screens,store,table,review,player,platform,coach}/*.cpp 2>/dev/null |
  python3 -c 'import sys; print(",".join(sorted({"U+%04X" % ord(c) for c in sys.stdin.read() if ord(c) > 0x17F})))')"
for f in DejaVuSans DejaVuSans-Bold; do
  pyftsubset "/usr/share/fonts/truetype/dejavu/$f.ttf" --output-file="$files/usr/share/fonts/truetype/dejavu/$f.ttf" \
    --unicodes="U+0020-007E,U+00A0-017F,U+2013-2014,U+2018-201D,U+2022,U+2026,U+20AC,U+2212,U+2660-2667,U+25B6,U+25C0,U+25C6,U+25CF,U+2605,U+2715${symbols:+,$symbols}" \
    --layout-features='*' --no-hinting
done

# The game itself.
game="$out/game"
emcmake cmake -S "$root" -B "$game" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DVANTOREL_WEB_FILES="$files" -DVANTOREL_WERROR="${VANTOREL_WERROR:-OFF}" \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
if ! cmake --build "$game" --target vantorel -j "$jobs" >"$out/game.log" 2>&1; then
  grep -v '^\[' "$out/game.log" | tail -40 >&2
  echo "The game did not build (all of it in $out/game.log)" >&2
  exit 1
fi

# The site: content-hashed names (cached for good), the page and its worker
# naming them, the manifest and icons, the deck pictures with their licence,
# and a brotli and a gzip copy of each text file.
rm -rf "$site.new"
mkdir -p "$site.new/icons"
map="{"
precache="[\"./\", \"manifest.webmanifest\""
for name in vantorel.js vantorel.wasm vantorel.worker.js vantorel.data; do
  src="$game/app/game/$name"
  [ -f "$src" ] || continue
  hash="$(sha256sum "$src" | cut -c1-12)"
  hashed="${name%.*}.$hash.${name##*.}"
  cp "$src" "$site.new/$hashed"
  map="$map\"$name\": \"$hashed\", "
  precache="$precache, \"$hashed\""
done
map="${map%, }}"
for s in 64 128 256 512; do
  cp "$root/packaging/icons/vantorel-$s.png" "$site.new/icons/"
  precache="$precache, \"icons/vantorel-$s.png\""
done
precache="$precache, \"assets/cards/table_back.svg.pictures/back.png\"]"
version="$(echo "$map" | sha256sum | cut -c1-12)"
web="$root/app/game/web"
python3 - "$web/shell.html" "$site.new/index.html" "$map" <<'PY'
import sys
src, dst, files = sys.argv[1:]
open(dst, "w").write(open(src).read().replace("{{{ VANTOREL_FILES }}}", files))
PY
python3 - "$web/sw.js" "$site.new/sw.js" "$version" "$precache" <<'PY'
import sys
src, dst, version, files = sys.argv[1:]
open(dst, "w").write(open(src).read().replace("{{{ VANTOREL_VERSION }}}", version).replace("{{{ VANTOREL_PRECACHE }}}", files))
PY
cp "$web/manifest.webmanifest" "$site.new/"
[ -d "$pictures/decks" ] && cp -r "$pictures/decks" "$site.new/decks"
mkdir -p "$site.new/assets/cards" && cp -r "$pictures/assets/cards/." "$site.new/assets/cards/"
find "$site.new" -type f \( -name '*.js' -o -name '*.wasm' -o -name '*.data' -o -name '*.html' -o -name '*.webmanifest' \) |
  while read -r f; do brotli -q 11 -f -k "$f"; gzip -9 -n -k -f "$f"; done
rm -rf "$site" && mv "$site.new" "$site"
first=0
for f in "$site"/index.html.br "$site"/vantorel.*.br; do first=$((first + $(stat -c %s "$f"))); done
echo "Site in $site; first visit $(( first / 1024 )) KiB with brotli"

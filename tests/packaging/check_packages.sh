#!/usr/bin/env bash
# check_packages.sh BUILD_DIR SCRATCH PACKAGING_DIR WITH_SERVER VERSION
# Makes the packages with cpack, unpacks each into SCRATCH/root (dpkg-deb -x) and
# runs the installed programs from there. The server's parts are skipped when
# the build has no server (WITH_SERVER=0); its unit is still verified, against a
# stand-in program.
set -euo pipefail
build=$1 scratch=$2 packaging=$3 with_server=$4 version=$5
root=$scratch/root
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

rm -rf "$scratch"
mkdir -p "$scratch/debs" "$root" "$scratch/home"
# Outside the source tree's reach: no assets folder given, a home of its own.
unset VANTOREL_ASSETS_DIR VANTOREL_DATA_DIR XDG_DATA_HOME
export HOME=$scratch/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cpack --config "$build/CPackConfig.cmake" -B "$scratch/debs" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }

expected=(vantorel vantorel-analyze)
[ "$with_server" = 1 ] && expected+=(vantorel-server)
for name in "${expected[@]}"; do
  deb=$(ls "$scratch/debs/${name}_${version}"_*.deb 2>/dev/null | head -n 1 || true)
  if [ -z "$deb" ]; then
    fail "no package $name"
    continue
  fi
  [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "$deb is not named $name"
  # shlibdeps: the C library at least, with a version.
  dpkg-deb -f "$deb" Depends | grep -Eq 'libc6 \(>= ' || fail "$name: no library dependencies: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -x "$deb" "$root"
  ok "package $name: $(dpkg-deb -f "$deb" Depends)"
done
# Debian's checks: no error or warning from lintian on any package.
if command -v lintian >/dev/null; then
  debs=()
  for name in "${expected[@]}"; do debs+=("$scratch/debs/${name}_${version}"_*.deb); done
  lintian --allow-root --fail-on error,warning "${debs[@]}" \
    >"$scratch/lintian.log" 2>&1 || fail "lintian: $(cat "$scratch/lintian.log")"
  grep -E '^(E|W):' "$scratch/lintian.log" && fail "lintian reports"
  ok "lintian: no errors or warnings"
else
  fail "lintian is not installed (scripts/deps.sh)"
fi
# Debug symbols in their own packages; the programs are stripped.
for name in "${expected[@]}"; do
  ls "$scratch/debs/${name}-dbgsym_${version}"_*.ddeb >/dev/null 2>&1 || fail "no ${name}-dbgsym package"
done
file "$root/usr/bin/vantorel-analyze" | grep -q ', stripped' || fail "vantorel-analyze is not stripped"

deps=$(dpkg-deb -f "$scratch/debs/vantorel_${version}"_*.deb Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 fonts-dejavu-core; do
  [[ $deps == *"$lib"* ]] || fail "vantorel does not depend on $lib"
done
# PNG is read and written by code compiled in (stb), not by an image library.
[[ $deps != *libsdl2-image* ]] || fail "vantorel still depends on libsdl2-image"
if [ "$with_server" = 1 ]; then
  deps=$(dpkg-deb -f "$scratch/debs/vantorel-server_${version}"_*.deb Depends)
  for lib in libpq5 libicu; do
    [[ $deps == *"$lib"* ]] || fail "vantorel-server does not depend on $lib"
  done
fi

# The layout.
for path in usr/games/vantorel usr/bin/vantorel-analyze usr/share/games/vantorel/names.txt \
  usr/share/applications/org.vantorel.Vantorel.desktop usr/share/metainfo/org.vantorel.Vantorel.metainfo.xml \
  usr/share/icons/hicolor/48x48/apps/vantorel.png usr/share/icons/hicolor/512x512/apps/vantorel.png \
  usr/share/man/man6/vantorel.6.gz usr/share/man/man1/vantorel-analyze.1.gz \
  usr/share/doc/vantorel/docs/SCRIPTING.md usr/share/doc/vantorel/README.md \
  usr/share/doc/vantorel/copyright usr/share/doc/vantorel-analyze/copyright; do
  [ -e "$root/$path" ] || fail "missing /$path"
done

# The game, from where it was installed: its assets found beside it, a main-menu capture.
printf 'start MainMenu\nframes 5\ncapture %s\n' "$scratch/menu.png" >"$scratch/menu.vs"
if "$root/usr/games/vantorel" --script "$scratch/menu.vs" >"$scratch/game.out" 2>"$scratch/game.err"; then
  grep -qF "assets from $root/usr/share/games/vantorel" "$scratch/game.err" ||
    fail "the game did not read the installed assets: $(grep -F 'assets from' "$scratch/game.err" || true)"
  if [ "$(head -c 8 "$scratch/menu.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] &&
    [ "$(stat -c %s "$scratch/menu.png")" -gt 10000 ]; then
    ok "main menu captured ($(stat -c %s "$scratch/menu.png") bytes)"
  else
    fail "no main-menu picture"
  fi
  ! grep -q "Could not read" "$scratch/game.err" || fail "the game missed files: $(grep 'Could not read' "$scratch/game.err")"
else
  fail "the installed game failed: $(cat "$scratch/game.err")"
fi
# The HTTP client (cpp-httplib, OpenSSL) is a plugin of the game's own, not linked:
# the installed game opens the one installed beside it once a server is set (a
# closed port on loopback: the request fails, the plugin was opened).
! readelf -d "$root/usr/games/vantorel" | grep -qE 'libssl|httplib' || fail "vantorel links its HTTP client"
[[ $(dpkg-deb -f "$scratch/debs/vantorel_${version}"_*.deb Depends) == *libcpp-httplib* ]] ||
  fail "vantorel does not depend on libcpp-httplib (its plugin's library)"
plugin=$(find "$root/usr/lib" -name libvantorel-http.so -path '*/vantorel/*' | head -n 1)
if [ -z "$plugin" ]; then
  fail "no HTTP client plugin installed"
else
  LD_DEBUG=files VANTOREL_SERVER=http://127.0.0.1:9 VANTOREL_DATA_DIR=$scratch/net-data \
    timeout 60 "$root/usr/games/vantorel" --frames 90 >/dev/null 2>"$scratch/net.err" || true
  grep -qF "file=$plugin " "$scratch/net.err" ||
    fail "the installed game did not open $plugin: $(grep -F libvantorel-http "$scratch/net.err" | head -n 2)"
  ok "the HTTP client plugin opened from $plugin"
fi
"$root/usr/games/vantorel" --version | grep -Eq "^vantorel $version( |$)" || fail "vantorel --version"
"$root/usr/games/vantorel" --help | grep -q -- "--version" || fail "vantorel --help"
# --help points to the installed documentation.
"$root/usr/games/vantorel" --help | grep -q "/usr/share/doc/vantorel/docs/SCRIPTING.md" ||
  fail "vantorel --help does not point to the installed SCRIPTING.md"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/vantorel/copyright" || fail "the copyright file is not machine-readable"
# AppStream: what the game does with coins, and where to read about it.
for want in 'id="money-gambling">moderate' 'id="money-purchasing">intense' '<project_license>MIT' \
  '<url type="homepage">' '<screenshot type="default">' '<developer_name>'; do
  grep -qF "$want" "$root/usr/share/metainfo/org.vantorel.Vantorel.metainfo.xml" || fail "metainfo lacks $want"
done

# The analysis tool.
"$root/usr/bin/vantorel-analyze" --version | grep -Eq "^vantorel-analyze $version( |$)" ||
  fail "vantorel-analyze --version: $("$root/usr/bin/vantorel-analyze" --version 2>&1)"
out=$("$root/usr/bin/vantorel-analyze" classify --json "Js Qs Ks Ts As" 2>&1) || true
[[ $out == *'"name":"RoyalStraightFlush"'* ]] || fail "vantorel-analyze classify: $out"
"$root/usr/bin/vantorel-analyze" --help | grep -q classify || fail "vantorel-analyze --help"
# Only the history command loads SQLite: its own program, found from the installed tool.
! readelf -d "$root/usr/bin/vantorel-analyze" | grep -q 'libsqlite3' || fail "vantorel-analyze links SQLite"
out=$("$root/usr/bin/vantorel-analyze" history --db "$scratch/no-such.sqlite" 2>&1) || true
[[ $out == *"no history file at $scratch/no-such.sqlite"* ]] || fail "vantorel-analyze history: $out"

# Manual pages: each has a name line and its options.
for page in man6/vantorel.6.gz man1/vantorel-analyze.1.gz; do
  zcat "$root/usr/share/man/$page" 2>/dev/null | grep -qF '\-\-version' || fail "manual $page lacks its options"
done

# Desktop entry and metainfo.
desktop-file-validate "$root/usr/share/applications/org.vantorel.Vantorel.desktop" >"$scratch/desktop.log" 2>&1 &&
  [ ! -s "$scratch/desktop.log" ] || fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.vantorel.Vantorel.metainfo.xml" \
  >"$scratch/appstream.log" 2>&1 || fail "appstreamcli validate: $(cat "$scratch/appstream.log")"

# The installed server on a SQLite file, as the unit starts it (a free loopback
# port here): it answers its health check and stops cleanly on SIGTERM.
check_server_runs() {
  local data=$scratch/server-data log=$scratch/server.log pid port answer status
  mkdir -p "$data"
  "$root/usr/bin/vantorel-server" --listen 127.0.0.1:0 --db "sqlite:$data/vantorel.db" 2>"$log" &
  pid=$!
  for _ in $(seq 1 100); do
    port=$(grep -o '"port":[0-9]*' "$log" 2>/dev/null | head -n 1 | cut -d: -f2 || true)
    [ -n "$port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    fail "the installed server did not start: $(cat "$log")"
    kill "$pid" 2>/dev/null || true
    return
  fi
  answer=$(exec 3<>"/dev/tcp/127.0.0.1/$port" &&
    printf 'GET /v1/health HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n' >&3 && cat <&3) || true
  [[ $answer == *'"status":"ok"'* ]] || fail "the server's health check: $answer"
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the server stopped with status $status: $(tail -n 3 "$log")"
  [ -s "$data/vantorel.db" ] || fail "the server wrote no database"
  ok "installed server answered on port $port and stopped"
}

# The server: from its package, or the source unit with a stand-in program.
unitroot=$scratch/unitroot
mkdir -p "$unitroot/usr/lib/systemd/system" "$unitroot/usr/bin"
if [ "$with_server" = 1 ]; then
  cp "$root/usr/lib/systemd/system/vantorel-server.service" "$unitroot/usr/lib/systemd/system/" ||
    fail "the server package has no unit"
  cp "$root/usr/bin/vantorel-server" "$unitroot/usr/bin/"
  "$root/usr/bin/vantorel-server" --version | grep -Eq "^vantorel-server $version( |$)" || fail "vantorel-server --version"
  "$root/usr/bin/vantorel-server" --help >/dev/null || fail "vantorel-server --help"
  [ -e "$root/usr/share/man/man1/vantorel-server.1.gz" ] || fail "no manual for vantorel-server"
  # Its settings are a conffile that the unit reads; the example's keys are all known.
  server_deb=$(ls "$scratch/debs/vantorel-server_${version}"_*.deb)
  dpkg-deb --ctrl-tarfile "$server_deb" | tar -xO ./conffiles 2>/dev/null | grep -qx /etc/vantorel-server/server.json ||
    fail "/etc/vantorel-server/server.json is no conffile"
  grep -q '"db": "sqlite:/var/lib/vantorel-server/vantorel.db"' "$root/etc/vantorel-server/server.json" ||
    fail "the shipped settings lack the database"
  grep -q -- '--config /etc/vantorel-server/server.json' "$root/usr/lib/systemd/system/vantorel-server.service" ||
    fail "the unit does not read /etc/vantorel-server/server.json"
  out=$("$root/usr/bin/vantorel-server" --config "$root/usr/share/doc/vantorel-server/examples/server.json" 2>&1) || true
  [[ $out == *"Cannot read the receipt key file"* ]] || fail "the example settings: $out"
  dpkg-deb -f "$server_deb" Description | grep -q "Purging the package leaves" ||
    fail "the server's description does not say what purging leaves"
  check_server_runs
else
  echo "skip: this build has no vantorel-server; its unit is checked against a stand-in"
  cp "$packaging/server/vantorel-server.service" "$unitroot/usr/lib/systemd/system/"
  printf '#!/bin/sh\nexit 0\n' >"$unitroot/usr/bin/vantorel-server"
  chmod +x "$unitroot/usr/bin/vantorel-server"
fi
# The reload command, the targets and slices the unit refers to, copied from this machine.
mkdir -p "$unitroot/bin"
cp /bin/kill "$unitroot/bin/kill"
cp /usr/lib/systemd/system/*.target /usr/lib/systemd/system/*.slice "$unitroot/usr/lib/systemd/system/"
# verify exits 0 on keys it ignores, so any message counts as a failure.
if ! systemd-analyze verify --man=no --root="$unitroot" vantorel-server.service >"$scratch/verify.log" 2>&1 ||
  [ -s "$scratch/verify.log" ]; then
  fail "systemd-analyze verify: $(cat "$scratch/verify.log")"
else
  ok "unit verified"
fi

# The sandboxing stays tight: an exposure of at most 2.0 of 10 (1.1 when written).
systemd-analyze security --offline=yes --threshold=20 --root="$unitroot" vantorel-server.service \
  >"$scratch/security.log" 2>&1 || fail "the unit's exposure grew: $(grep Overall "$scratch/security.log")"

# The multi-host unit of docs/SERVER.md, verified and scored the same way.
docunit=$unitroot/usr/lib/systemd/system/vantorel-doc.service
awk '/^A systemd unit \(one per host\)/ {found = 1} found && /^```ini/ {inside = 1; next}
     inside && /^```/ {exit} inside {print}' "$packaging/../docs/SERVER.md" >"$docunit"
if [ ! -s "$docunit" ]; then
  fail "no unit found in docs/SERVER.md"
elif ! systemd-analyze verify --man=no --root="$unitroot" vantorel-doc.service >"$scratch/verify-doc.log" 2>&1 ||
  [ -s "$scratch/verify-doc.log" ]; then
  fail "systemd-analyze verify of the documented unit: $(cat "$scratch/verify-doc.log")"
elif ! systemd-analyze security --offline=yes --threshold=20 --root="$unitroot" vantorel-doc.service \
  >"$scratch/security-doc.log" 2>&1; then
  fail "the documented unit's exposure: $(grep Overall "$scratch/security-doc.log")"
else
  ok "documented unit verified: $(grep Overall "$scratch/security-doc.log")"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all package checks passed"

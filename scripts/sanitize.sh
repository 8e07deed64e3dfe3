#!/usr/bin/env bash
# Builds and runs the tests under sanitizers; any report fails the test that hit it.
#   scripts/sanitize.sh address   the whole suite with AddressSanitizer (leaks too) and
#                                 UndefinedBehaviorSanitizer, in build-asan/
#   scripts/sanitize.sh thread    ThreadSanitizer over the tests of the program's threads
#                                 (label threads: the main-thread queue and the log, the
#                                 backend's service worker, the HTTP client and cloud service,
#                                 the card art worker, the server's request and storage
#                                 threads), in build-tsan/
# Tests labelled no_sanitizer are left out (each label says why; none is today).
# scripts/tsan.supp suppresses reports inside third-party libraries only, each with
# its reason. Extra arguments go to ctest. Jobs: $SANITIZE_JOBS (default: the
# number of cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 1 ] || { [ "$1" != address ] && [ "$1" != thread ]; }; then
  echo "usage: scripts/sanitize.sh address|thread [CTEST ARGUMENTS...]" >&2
  exit 2
fi
kind="$1"
shift
jobs="${SANITIZE_JOBS:-$(nproc)}"
werror=OFF
[ -n "${CI:-}" ] && werror=ON
"$root/scripts/deps.sh"

configure() {  # DIR SANITIZERS
  cmake -S "$root" -B "$root/$1" -DVANTOREL_WERROR=$werror -DVANTOREL_BENCH=OFF \
    -DVANTOREL_SANITIZE="$2" >/dev/null
}

if [ "$kind" = address ]; then
  configure build-asan address,undefined
  cmake --build "$root/build-asan" -j "$jobs"
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  cd "$root/build-asan"
  exec ctest -j "$jobs" --timeout 900 --output-on-failure -LE no_sanitizer "$@"
fi

# The binaries labelled threads (tests/*/CMakeLists.txt).
tests=(platform_core_tests embedded_backend_tests http_backend_tests server_core_tests server_http_tests)
configure build-tsan thread
grep -q '^VANTOREL_SDL:BOOL=ON' "$root/build-tsan/CMakeCache.txt" && tests+=(platform_card_art_tests)
cmake --build "$root/build-tsan" -j "$jobs" --target "${tests[@]}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
cd "$root/build-tsan"
exec ctest -j "$jobs" --timeout 900 --output-on-failure -L threads -LE no_sanitizer "$@"

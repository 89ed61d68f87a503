#!/usr/bin/env bash
# Builds the tests that need no display with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their
# own and runs them on the offscreen platform; the first report fails the run. The display tests stay with the
# ordinary run. Its precompiled headers, which take most of the time out of compiling, are its own, made from the same
# set-up as the ordinary build's.
# Usage: scripts/run-sanitized-tests.sh [--build-only] [BUILD_DIR] (default build-sanitize); JOBS sets the build's
# parallel jobs. --build-only builds and runs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
[ "${1:-}" = --build-only ] && { build_only=true; shift; }
build_dir=${1:-build-sanitize}
jobs=${JOBS:-$(nproc)}
# -O0: with the sanitizers' checks the compiler's optimiser takes half the time of a source at -O1, far more than the
# tests lose by running unoptimised; -g0 because the reports name functions, which suffices.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g0 -DNDEBUG" \
  -DQUILL_SANITIZE=address,undefined -DQUILL_WERROR=OFF -DQUILL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" --target unit_tests
$build_only && exit 0
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/quillmarsh-runtime-XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
# Leak checking stays off: Qt's plugins and font caches keep memory until exit by design, and would drown real reports.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build_dir"
exec ctest -L '^unit$' --output-on-failure --no-tests=error -j "$jobs" --timeout 300

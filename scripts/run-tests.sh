#!/usr/bin/env bash
# Runs every test: unit and widget tests on the offscreen platform, end-to-end tests on a private Xvfb display.
set -euo pipefail
build_dir=${1:-build}
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/quillmarsh-runtime-XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
cd "$build_dir"
# xvfb-run gives the end-to-end tests a display; unit tests choose the offscreen platform themselves. -noreset: the
# server would otherwise reset whenever its last client leaves, and refuse the next test's connection meanwhile.
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" \
  ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300

#!/usr/bin/env bash
# Starts the program on a private Xvfb display with a given configuration folder, saves a PNG screenshot of the
# whole screen after a delay, then stops the program and the display.
#   tools/screenshot.sh CONFIG_DIR DELAY_SECONDS OUT.png [PROGRAM_ARGS...]
# Environment: QUILL_BIN (default build/quillmarsh), SCREEN_SIZE (default 1280x800), BEFORE_SHOT (a command run on
# the display just before the shot, e.g. to open a menu).
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 CONFIG_DIR DELAY_SECONDS OUT.png [PROGRAM_ARGS...]" >&2
  exit 2
fi
config_dir=$(realpath -m "$1"); delay=$2; out=$(realpath -m "$3"); shift 3
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUILL_BIN:-$root/build/quillmarsh}
size=${SCREEN_SIZE:-1280x800}
mkdir -p "$config_dir"
runtime=$(mktemp -d /tmp/quillmarsh-shot-XXXXXX); chmod 700 "$runtime"

# Find a free display number.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

DISPLAY=":$n" XDG_CONFIG_HOME="$config_dir" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb \
  "$bin" "$@" >"$runtime/out.log" 2>&1 &
app_pid=$!
sleep "$delay"
if [ -n "${BEFORE_SHOT:-}" ]; then DISPLAY=":$n" bash -c "$BEFORE_SHOT"; sleep 0.5; fi
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "the program exited before the screenshot:" >&2; cat "$runtime/out.log" >&2
fi
DISPLAY=":$n" import -window root "$out"
echo "$out"

#!/usr/bin/env bash
# Another program drags a file onto a tile through the display's drag and drop: the tile's service receives the
# file, and the source is told "copy" (a move is carried out by the transfer itself, never by the source).
#   drag_onto_tile.sh PATH_TO_DRAG_SOURCE PATH_TO_DROP_TARGET
set -euo pipefail
source_bin=$1
target_bin=$2
for tool in xdotool Xvfb; do command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }; done

work=$(mktemp -d /tmp/quillmarsh-e2e-XXXXXX)
mkdir -p "$work/config" "$work/runtime"; chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
xvfb_pid="" target_pid="" source_pid=""
if [ -z "${DISPLAY:-}" ]; then
  n=140; while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
cleanup() {
  set +e
  xdotool mouseup 1 2>/dev/null
  for pid in "$source_pid" "$target_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
  true
}
trap cleanup EXIT

source "$(dirname "$0")/pointer_helpers.sh"

echo "quarterly numbers" > "$work/report.txt"
"$target_bin" --at 500,300 >"$work/target.log" 2>"$work/target.err" & target_pid=$!
"$source_bin" --at 100,100 "$work/report.txt" >"$work/source.log" 2>"$work/source.err" & source_pid=$!
wait_for 'grep -q ^ready "$work/target.log"' || { echo "FAIL: the drop target did not show"; cat "$work/target.err"; exit 1; }
wait_for 'grep -q ^ready "$work/source.log"' || { echo "FAIL: the drag source did not show"; cat "$work/source.err"; exit 1; }
read -r sx sy < <(centre_of "$work/source.log")
read -r tx ty < <(centre_of "$work/target.log")

glide_to "$sx" "$sy" || { echo "FAIL: the pointer did not reach the source"; exit 1; }
xdotool mousedown 1
sleep 0.3
glide_to "$tx" "$ty" || { echo "FAIL: the pointer did not reach the tile"; exit 1; }
# A few small moves over the tile, so the target answers with its operation.
for step in 3 -3 2 -2; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
sleep 0.2
xdotool mouseup 1

wait_for 'grep -q ^action "$work/source.log"' || { echo "FAIL: the drag source got no answer"; cat "$work"/*.log "$work"/*.err; exit 1; }
wait_for 'grep -qx "received $work/report.txt" "$work/target.log"' || { echo "FAIL: the tile did not receive the file"; cat "$work"/*.log "$work"/*.err; exit 1; }
grep -qx "action copy" "$work/source.log" || { echo "FAIL: the source was told: $(grep ^action "$work/source.log")"; exit 1; }
[ -f "$work/report.txt" ] || { echo "FAIL: the dragged file is gone"; exit 1; }
echo "1 passed, 0 failed"
exit 0

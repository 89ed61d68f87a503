#!/usr/bin/env bash
# A second launch hands over to the running copy and exits 0; the running copy shows its control panel again.
#   single_instance.sh PATH_TO_QUILLMARSH
set -euo pipefail
bin=$1
for tool in xdotool Xvfb; do command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }; done

work=$(mktemp -d /tmp/quillmarsh-e2e-XXXXXX)
mkdir -p "$work/config" "$work/runtime"; chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  n=120; while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
first_pid=""
cleanup() {
  set +e
  [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null && wait "$first_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  true
}
trap cleanup EXIT

# The control panel by its title (the edge tabs are windows of the program too).
panel() { xdotool search --onlyvisible --name '^Quillmarsh$' 2>/dev/null | head -1; }
wait_for() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done; return 1; }

"$bin" >"$work/first.log" 2>&1 & first_pid=$!
# With no tray host the first launch shows the control panel.
wait_for '[ -n "$(panel)" ]' || { echo "FAIL: the first copy shows no control panel"; exit 1; }
window=$(panel)
xdotool windowunmap --sync "$window"
wait_for '[ -z "$(panel)" ]' || { echo "FAIL: the panel could not be hidden"; exit 1; }

timeout 20 "$bin" >"$work/second.log" 2>&1; status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the second copy exited with $status"; exit 1; }
kill -0 "$first_pid" || { echo "FAIL: the first copy is gone"; exit 1; }
wait_for '[ -n "$(panel)" ]' || { echo "FAIL: the first copy did not show its panel"; exit 1; }
[ ! -s "$work/first.log" ] && [ ! -s "$work/second.log" ] || { echo "FAIL: the program wrote to the console"; cat "$work"/*.log; exit 1; }
echo "1 passed, 0 failed"
exit 0

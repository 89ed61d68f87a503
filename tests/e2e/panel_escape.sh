#!/usr/bin/env bash
# The control panel shown at launch is the active window, so its keys act in the running program: Escape hides it.
#   panel_escape.sh PATH_TO_QUILLMARSH
set -euo pipefail
bin=$1
for tool in xdotool Xvfb; do command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }; done

work=$(mktemp -d /tmp/quillmarsh-e2e-XXXXXX)
mkdir -p "$work/config" "$work/runtime"; chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  n=130; while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
app_pid=""
cleanup() {
  set +e
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  true
}
trap cleanup EXIT

panel() { xdotool search --onlyvisible --name '^Quillmarsh$' 2>/dev/null | head -1; }
wait_for() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done; return 1; }

# The first run shows the control panel, in front and active.
"$bin" >"$work/app.log" 2>&1 & app_pid=$!
wait_for '[ -n "$(panel)" ]' || { echo "FAIL: no control panel at the first launch"; exit 1; }
window=$(panel)
wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]' || { echo "FAIL: the panel is not the active window"; exit 1; }

xdotool key --clearmodifiers Escape
wait_for '[ -z "$(panel)" ]' || { echo "FAIL: Escape did not hide the active control panel"; exit 1; }
kill -0 "$app_pid" || { echo "FAIL: the program ended"; exit 1; }
echo "1 passed, 0 failed"
exit 0

# Shared set-up of the display tests: a private Xvfb (unless one is set), a private configuration folder, a
# prepared settings file, the program started on it, and waiting helpers. Source it after `set -euo pipefail`.
for tool in xdotool Xvfb xwininfo; do command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }; done

work=$(mktemp -d /tmp/quillmarsh-e2e-XXXXXX)
mkdir -p "$work/config/quillmarsh" "$work/runtime"; chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  n=140; while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
app_pid=""
helper_pids=()
cleanup() {
  set +e
  xdotool keyup ctrl alt k >/dev/null 2>&1
  xdotool mouseup 1 >/dev/null 2>&1
  for p in "${helper_pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  true
}
trap cleanup EXIT

# The pointer, window and waiting helpers the test desktop's scripts use too.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/desktop/pointer.sh"

fail() { echo "FAIL: $*"; [ -s "$work/app.log" ] && cat "$work/app.log"; exit 1; }
# The id of the visible window whose title is exactly $1, or nothing.
visible_window() { find_windows --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# "x y width height" of window $1.
window_frame() { window_box "$1"; }

# Writes the settings file: arguments are JSON members of "values", e.g. '"showActionPanelUsing": {"int": 1}'.
write_settings() {
  local IFS=,
  printf '{"format": 1, "values": {%s}}\n' "$*" >"$work/config/quillmarsh/com.hollowreed.Quillmarsh.json"
}

start_program() {
  "$1" >"$work/app.log" 2>&1 & app_pid=$!
  # Without a tray host the control panel shows once the launch is over; the monitors are running by then.
  wait_for '[ -n "$(visible_window Quillmarsh)" ]' || fail "the program did not come up"
}


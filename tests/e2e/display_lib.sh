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

fail() { echo "FAIL: $*"; [ -s "$work/app.log" ] && cat "$work/app.log"; exit 1; }
wait_for() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.05; done; return 1; }
# The id of the visible window whose title is exactly $1, or nothing.
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# "x y width height" of window $1.
window_frame() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF}
                           /Height:/ {h=$NF} END {print x, y, w, h}'
}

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

# The pointer's position as "X Y".
pointer() { xdotool getmouselocation --shell | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}'; }

# Moves the pointer by small relative steps (absolute moves give no raw motion).
nudge() { for _ in $(seq "${1:-4}"); do xdotool mousemove_relative -- 3 2; sleep 0.03; done; }

# Moves the pointer to X Y in small relative steps (pointer acceleration may stretch a step, so each step is measured
# again).
glide_to() {
  local tx=$1 ty=$2 x y dx dy
  for _ in $(seq 400); do
    read -r x y < <(pointer)
    dx=$((tx - x)); dy=$((ty - y))
    [ "$dx" -eq 0 ] && [ "$dy" -eq 0 ] && return 0
    [ "$dx" -gt 12 ] && dx=12; [ "$dx" -lt -12 ] && dx=-12
    [ "$dy" -gt 12 ] && dy=12; [ "$dy" -lt -12 ] && dy=-12
    xdotool mousemove_relative -- "$dx" "$dy"
    sleep 0.01
  done
  return 1
}

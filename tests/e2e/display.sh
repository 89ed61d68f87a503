# Shared pieces of the display tests, sourced by their scripts: a private X display when none is set, waiting, the
# "ready X Y W H" lines of the helper programs, and an XTest pointer that moves in small relative steps.
# The sourcing script sets `work` (its temporary folder) and adds its own process ids to `pids`.

# Starts a private Xvfb unless DISPLAY is set.
start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=140
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=("$!")
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
}

# Ends the processes in `pids` (newest first) and removes `work`.
stop_all() {
  set +e
  xdotool mouseup 1 2>/dev/null
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
  true
}

# Waiting, "ready" lines and the XTest pointer, shared with the other display tests and the test desktop.
source "$(dirname "${BASH_SOURCE[0]}")/pointer_helpers.sh"
# Presses at the centre "X Y" of a frame, glides to another and wiggles there so the target answers; the button
# stays down.
press_and_glide() {
  glide_to "$1" "$2" || { echo "FAIL: the pointer did not reach the drag's start"; return 1; }
  xdotool mousedown 1
  sleep 0.3
  glide_to "$3" "$4" || { echo "FAIL: the pointer did not reach the drag's target"; return 1; }
  wiggle
  sleep 0.2
}
# Drags from one frame's centre to another's and releases there.
drag_between() {
  press_and_glide "$@" || return 1
  xdotool mouseup 1
}
# Gives the keyboard to the window titled TITLE (there is no window manager to do it on a click).
focus_window() {
  local id
  id=$(find_windows --name "^$1\$" | head -n 1)
  [ -n "$id" ] && xdotool windowfocus --sync "$id"
}
# Drags from one frame's centre to another's and there presses Escape before releasing.
drag_and_escape() {
  press_and_glide "$@" || return 1
  xdotool key Escape
  sleep 0.3
  xdotool mouseup 1
}

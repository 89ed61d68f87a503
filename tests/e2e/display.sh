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

wait_for() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done; return 1; }
# The "ready X Y W H" line of a helper's log, as the centre "X Y" of the frame it names.
centre_of() { awk '/^ready/ { printf "%d %d\n", $2 + $4 / 2, $3 + $5 / 2; exit }' "$1"; }
pointer() { xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }
# Moves the pointer to X Y in small relative XTest steps, several per call while it is far away (pointer acceleration
# may stretch a step, so the pointer is measured again after each call).
glide_to() {
  local tx=$1 ty=$2 x y dx dy ax ay n i
  local -a steps
  for _ in $(seq 200); do
    read -r x y < <(pointer)
    dx=$((tx - x)); dy=$((ty - y))
    [ "$dx" -eq 0 ] && [ "$dy" -eq 0 ] && return 0
    ax=${dx#-}; ay=${dy#-}
    n=$(( (ax > ay ? ax : ay) / 24 )); [ "$n" -lt 1 ] && n=1; [ "$n" -gt 6 ] && n=6
    [ "$dx" -gt 12 ] && dx=12; [ "$dx" -lt -12 ] && dx=-12
    [ "$dy" -gt 12 ] && dy=12; [ "$dy" -lt -12 ] && dy=-12
    steps=()
    for ((i = 0; i < n; i++)); do steps+=(mousemove_relative -- "$dx" "$dy" sleep 0.01); done
    xdotool "${steps[@]}"
  done
  return 1
}
# Presses at the centre "X Y" of a frame, glides to another, wiggles there so the target answers, and releases.
drag_between() {
  glide_to "$1" "$2" || { echo "FAIL: the pointer did not reach the drag's start"; return 1; }
  xdotool mousedown 1
  sleep 0.3
  glide_to "$3" "$4" || { echo "FAIL: the pointer did not reach the drag's target"; return 1; }
  for step in 3 -3 2 -2; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
  sleep 0.2
  xdotool mouseup 1
}
# Gives the keyboard to the window titled TITLE (there is no window manager to do it on a click).
focus_window() {
  local id
  id=$(xdotool search --name "^$1\$" | head -n 1)
  [ -n "$id" ] && xdotool windowfocus --sync "$id"
}
# Presses at the centre "X Y" of a frame, glides to another, and there presses Escape before releasing.
drag_and_escape() {
  glide_to "$1" "$2" || { echo "FAIL: the pointer did not reach the drag's start"; return 1; }
  xdotool mousedown 1
  sleep 0.3
  glide_to "$3" "$4" || { echo "FAIL: the pointer did not reach the drag's target"; return 1; }
  for step in 3 -3 2 -2; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
  sleep 0.2
  xdotool key Escape
  sleep 0.3
  xdotool mouseup 1
}

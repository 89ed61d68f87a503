# Pointer and window helpers over XTest (xdotool), for scripts that drive the test desktop. Source it.

# xdotool on the user's seat: the display whose pointer and keyboard the user holds. That is the display itself,
# unless a compositor draws the session into it and its programs sit on a display of their own (SEAT_DISPLAY then).
seat() { DISPLAY=${SEAT_DISPLAY:-$DISPLAY} xdotool "$@"; }

# The pointer's position as "X Y".
pointer() { seat getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }

# Moves the pointer to X Y in small relative steps, as a hand on a mouse does: drag sources and targets see every
# step, and pointer acceleration stretching a step does no harm because each step is measured again (so the pointer
# never overshoots onto a neighbour: a menu row, another level). A step is 12 points (DESKTOP_RATIO pixels a point).
glide_to() {
  local tx=$1 ty=$2 x y dx dy step=$((12 * ${DESKTOP_RATIO:-1}))
  for _ in $(seq 600); do
    read -r x y < <(pointer)
    dx=$((tx - x)); dy=$((ty - y))
    [ "$dx" -eq 0 ] && [ "$dy" -eq 0 ] && return 0
    [ "$dx" -gt "$step" ] && dx=$step; [ "$dx" -lt -"$step" ] && dx=-$step
    [ "$dy" -gt "$step" ] && dy=$step; [ "$dy" -lt -"$step" ] && dy=-$step
    seat mousemove_relative -- "$dx" "$dy"
    sleep 0.01
  done
  return 1
}

# Small relative moves down and to the right, N of them (default 4): raw motion where the pointer is.
nudge() { for _ in $(seq "${1:-4}"); do seat mousemove_relative -- 3 2; sleep 0.03; done; }

# Small moves on the spot, so a drop target under the pointer answers with its operation.
wiggle() { for step in 3 -3 2 -2; do seat mousemove_relative -- "$step" 0; sleep 0.05; done; }

# Presses the left button where the pointer rests and nudges it, so the window under it starts a drag. The
# button stays held.
start_drag() {
  seat mousedown 1; sleep 0.3
  seat mousemove_relative -- 8 8; sleep 0.2
}

# Presses button 1 at X1 Y1, glides to X2 Y2 and releases there. Extra keys (e.g. alt) are held from just before
# the release, the way a user presses a modifier at the drop.
drag_from_to() {
  local x1=$1 y1=$2 x2=$3 y2=$4 key=${5:-}
  glide_to "$x1" "$y1" || return 1
  start_drag
  glide_to "$x2" "$y2" || { seat mouseup 1; return 1; }
  wiggle
  [ -n "$key" ] && { seat keydown "$key"; wiggle; }
  sleep 0.2
  seat mouseup 1
  [ -n "$key" ] && seat keyup "$key"
  sleep 0.3
}

# Waits up to 10 s for a shell condition.
wait_for() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.05; done; return 1; }

# "X Y W H" of a window id: its absolute position on the screen (a window manager's frame not counted) and size.
window_box() {
  [ -n "$1" ] || return 1 # xwininfo without an id waits for a click on a window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                           /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# Pointer and window helpers over XTest (xdotool), for scripts that drive the test desktop. Source it.

# The pointer's position as "X Y".
pointer() { xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }

# Moves the pointer to X Y in small relative steps, as a hand on a mouse does: drag sources and targets see every
# step, and pointer acceleration stretching a step does no harm because each step is measured again (so the pointer
# never overshoots onto a neighbour: a menu row, another level).
glide_to() {
  local tx=$1 ty=$2 x y dx dy
  for _ in $(seq 600); do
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

# Small relative moves down and to the right, N of them (default 4): raw motion where the pointer is.
nudge() { for _ in $(seq "${1:-4}"); do xdotool mousemove_relative -- 3 2; sleep 0.03; done; }

# Small moves on the spot, so a drop target under the pointer answers with its operation.
wiggle() { for step in 3 -3 2 -2; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done; }

# Presses button 1 at X1 Y1, glides to X2 Y2 and releases there. Extra keys (e.g. alt) are held from just before
# the release, the way a user presses a modifier at the drop.
drag_from_to() {
  local x1=$1 y1=$2 x2=$3 y2=$4 key=${5:-}
  glide_to "$x1" "$y1" || return 1
  xdotool mousedown 1; sleep 0.3
  xdotool mousemove_relative -- 8 8; sleep 0.2
  glide_to "$x2" "$y2" || { xdotool mouseup 1; return 1; }
  wiggle
  [ -n "$key" ] && { xdotool keydown "$key"; wiggle; }
  sleep 0.2
  xdotool mouseup 1
  [ -n "$key" ] && xdotool keyup "$key"
  sleep 0.3
}

# Waits up to 10 s for a shell condition.
wait_for() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.05; done; return 1; }

# "X Y W H" of a window id: its absolute position on the screen (a window manager's frame not counted) and size.
window_box() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                           /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

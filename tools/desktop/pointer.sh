# Pointer and window helpers over XTest (xdotool), for scripts that drive the test desktop. Source it.

# xdotool on the user's seat: the display whose pointer and keyboard the user holds. That is the display itself,
# unless a compositor draws the session into it and its programs sit on a display of their own (SEAT_DISPLAY then).
seat() { DISPLAY=${SEAT_DISPLAY:-$DISPLAY} xdotool "$@"; }

# The ids of the windows `xdotool search ARGS...` finds, one a line; status 1 when there are none. xdotool drops the
# whole search with an X error when a window closes while it walks the window tree, as drag icons and menus do all
# the time: such a search is made again.
find_windows() {
  local out line found=1
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    out=$(xdotool search "$@" 2>&1) || true
    [[ $out == *"X Error"* ]] || break
  done
  [[ $out == *"X Error"* ]] && { echo "find_windows: xdotool search $*: $out" >&2; return 2; }
  while read -r line; do [[ $line =~ ^[0-9]+$ ]] && { echo "$line"; found=0; }; done <<<"$out"
  return $found
}

# Sets the caller's x and y to the pointer's position in OUTPUT, what xdotool's getmouselocation printed.
location_of() { [[ $1 =~ x:(-?[0-9]+)\ y:(-?[0-9]+) ]] && x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]}; }

# The pointer's position as "X Y".
pointer() { local x y; location_of "$(seat getmouselocation)" && echo "$x $y"; }

# Moves the pointer to X Y in small steps, as a hand on a mouse does: drag sources and targets see every step, at the
# pace of a steady hand (GLIDE_PAUSE seconds a step). A step is 12 points (DESKTOP_RATIO pixels a point). The steps
# go to positions on the screen, which pointer acceleration does not stretch, all in one xdotool call that then
# reports where the pointer is; a glide that ends elsewhere (something else moved the pointer) is done again from
# there.
GLIDE_PAUSE=${GLIDE_PAUSE:-0.02}
glide_to() {
  local tx=$1 ty=$2 x y dx dy step=$((12 * ${DESKTOP_RATIO:-1})) moves
  location_of "$(seat getmouselocation)" || return 1
  for _ in 1 2 3; do
    moves=()
    while [ "$x" -ne "$tx" ] || [ "$y" -ne "$ty" ]; do
      dx=$((tx - x)) dy=$((ty - y))
      [ "$dx" -gt "$step" ] && dx=$step; [ "$dx" -lt -"$step" ] && dx=-$step
      [ "$dy" -gt "$step" ] && dy=$step; [ "$dy" -lt -"$step" ] && dy=-$step
      x=$((x + dx)) y=$((y + dy))
      moves+=(mousemove "$x" "$y" sleep "$GLIDE_PAUSE")
    done
    [ ${#moves[@]} -eq 0 ] && return 0
    location_of "$(seat "${moves[@]}" getmouselocation)" || return 1
  done
  [ "$x" -eq "$tx" ] && [ "$y" -eq "$ty" ]
}

# The xdotool commands of small relative moves on the spot, so a drop target under the pointer answers with its
# operation.
wiggle_moves=(mousemove_relative -- 3 0 sleep 0.05 mousemove_relative -- -3 0 sleep 0.05
  mousemove_relative -- 2 0 sleep 0.05 mousemove_relative -- -2 0 sleep 0.05)

# Small relative moves down and to the right, N of them (default 4): raw motion where the pointer is.
nudge() {
  local moves=()
  for _ in $(seq "${1:-4}"); do moves+=(mousemove_relative -- 3 2 sleep 0.03); done
  seat "${moves[@]}"
}

# Small moves on the spot, so a drop target under the pointer answers with its operation.
wiggle() { seat "${wiggle_moves[@]}"; }

# Presses the left button where the pointer rests and nudges it, so the window under it starts a drag. The
# button stays held.
start_drag() { seat mousedown 1 sleep 0.3 mousemove_relative -- 8 8 sleep 0.2; }

# Presses button 1 at X1 Y1, glides to X2 Y2 and releases there. Extra keys (e.g. alt) are held from just before
# the release, the way a user presses a modifier at the drop.
drag_from_to() {
  local x1=$1 y1=$2 x2=$3 y2=$4 key=${5:-} drop=("${wiggle_moves[@]}")
  glide_to "$x1" "$y1" || return 1
  start_drag
  glide_to "$x2" "$y2" || { seat mouseup 1; return 1; }
  [ -n "$key" ] && drop+=(keydown "$key" "${wiggle_moves[@]}")
  drop+=(sleep 0.2 mouseup 1)
  # The key comes up a moment after the button, as a hand lets go of it: the drop is told the keys held at its end.
  [ -n "$key" ] && drop+=(sleep 0.1 keyup "$key")
  seat "${drop[@]}" sleep 0.3
}

# Waits up to 10 s for a shell condition.
wait_for() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.05; done; return 1; }

# "X Y W H" of a window id where the user sees it on the seat. Without a compositor that is its box on the display. A
# Wayland compositor may show an X11 window some pixels away from where its frame on Xwayland says (weston does, by
# its frame's margin, and before it has told Xwayland the place it chose); the pointer tells how far: put on the seat
# at the window's middle, it lands in the window, and Xwayland's pointer there is that far from the seat's.
seat_box() {
  local bx by bw bh mx my x y
  read -r bx by bw bh < <(window_box "$1") || return 1
  [ -n "${SEAT_DISPLAY:-}" ] || { echo "$bx $by $bw $bh"; return 0; }
  mx=$((bx + bw / 2)) my=$((by + bh / 2))
  glide_to "$mx" "$my" || return 1
  location_of "$(xdotool getmouselocation)" || return 1
  [ "$x" -ge "$bx" ] && [ "$x" -lt $((bx + bw)) ] && [ "$y" -ge "$by" ] && [ "$y" -lt $((by + bh)) ] || return 1
  echo "$((bx + mx - x)) $((by + my - y)) $bw $bh"
}

# "X Y W H" of a window id: its absolute position on the screen (a window manager's frame not counted) and size.
window_box() {
  [ -n "$1" ] || return 1 # xwininfo without an id waits for a click on a window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                           /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

#!/usr/bin/env bash
# Dragging with the left button in another program while a drag source offers files: holding Control opens the
# action panel under the pointer and releasing it hides the panel again; a source that never says what it offers
# keeps the program responsive; a drag pushed onto the left edge tab opens the panel beside the tab.
#   drag_control.sh PATH_TO_QUILLMARSH
set -euo pipefail
source "$(dirname "$0")/display_lib.sh"

write_settings '"showActionPanelUsing": {"int": 1}'
start_program "$1"
xdotool windowunmap --sync "$(visible_window Quillmarsh)"
panel() { visible_window Quillmarsh; }
pointer() { xdotool getmouselocation --shell | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}'; }
# Whether the panel's frame lies within 250 pixels of the pointer.
panel_near_pointer() {
  local id; id=$(panel); [ -n "$id" ] || return 1
  read -r px py < <(pointer); read -r x y w h < <(window_frame "$id")
  [ $((px - x)) -gt -250 ] && [ $((px - x - w)) -lt 250 ] && [ $((py - y)) -gt -250 ] && [ $((py - y - h)) -lt 250 ]
}

# A file drag in another program, Control held: the panel opens under the pointer.
own_drag_selection uri
xdotool mousemove 700 450; xdotool mousedown 1
nudge 3
[ -z "$(panel)" ] || fail "the panel opened without Control"
xdotool keydown ctrl
nudge 3
wait_for 'panel_near_pointer' || fail "Control during a file drag did not open the action panel under the pointer"
xdotool keyup ctrl
nudge 3
wait_for '[ -z "$(panel)" ]' || fail "releasing Control did not hide the action panel"
xdotool mouseup 1
sleep 0.3

# A drag source that never answers: the program stays responsive (Control still opens the panel at once).
kill "${helper_pids[0]}"
own_drag_selection silent
xdotool mousemove 600 400; xdotool mousedown 1; xdotool keydown ctrl
nudge 3
wait_for 'panel_near_pointer' || fail "the panel did not open while the drag source keeps silent"
xdotool keyup ctrl; xdotool mouseup 1
wait_for '[ -z "$(panel)" ]' || fail "the mouse-up did not hide the panel"

# A drag pushed onto the left tab (top, 160 below the top edge) opens the panel beside it.
xdotool mousemove 40 175; xdotool mousedown 1
for _ in $(seq 15); do xdotool mousemove_relative -- -3 0; sleep 0.02; done
wait_for '[ -n "$(panel)" ]' || fail "a drag onto the edge tab did not open the action panel"
read -r x y w h < <(window_frame "$(panel)")
[ "$x" -lt 60 ] && [ "$y" -ge 150 ] && [ "$y" -le 260 ] || fail "the panel at $x,$y is not beside the left tab"
xdotool mouseup 1
wait_for '[ -z "$(panel)" ]' || fail "the mouse-up did not hide the panel opened at the tab"
[ ! -s "$work/app.log" ] || fail "the program wrote to the console"
echo "1 passed, 0 failed"

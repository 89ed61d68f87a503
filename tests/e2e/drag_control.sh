#!/usr/bin/env bash
# Another program drags a file through the display's drag and drop. Holding Control during the drag opens the action
# panel under the pointer and letting go of Control hides it; the drag pushed onto the left edge tab opens the panel
# beside the tab, and the release ends the drag and hides the panel.
#   drag_control.sh PATH_TO_QUILLMARSH PATH_TO_DRAG_SOURCE
set -euo pipefail
source "$(dirname "$0")/display_lib.sh"
drag_source=$2

write_settings '"showActionPanelUsing": {"int": 1}'
start_program "$1"
# The control panel of the first run is the active window: Escape puts it away.
control_panel=$(visible_window Quillmarsh)
wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$control_panel" ]' || fail "the control panel is not active"
xdotool key --clearmodifiers Escape
wait_for '[ -z "$(visible_window Quillmarsh)" ]' || fail "Escape did not hide the control panel"

panel() { visible_window 'Quillmarsh Action Panel'; }
# Whether the action panel's frame lies within 250 pixels of the pointer.
panel_near_pointer() {
  local id px py x y w h; id=$(panel); [ -n "$id" ] || return 1
  read -r px py < <(pointer); read -r x y w h < <(window_frame "$id")
  [ $((px - x)) -gt -250 ] && [ $((px - x - w)) -lt 250 ] && [ $((py - y)) -gt -250 ] && [ $((py - y - h)) -lt 250 ]
}

# Presses the left button on a fresh drag source at 300,300 and moves on until its drag of a file is under way.
echo "quarterly numbers" >"$work/report.txt"
"$drag_source" --at 300,300 "$work/report.txt" >"$work/source.out" 2>&1 & helper_pids+=($!)
wait_for 'grep -q ^ready "$work/source.out"' || fail "the drag source did not show"
read -r sx sy < <(awk '/^ready/ {printf "%d %d\n", $2 + $4 / 2, $3 + $5 / 2; exit}' "$work/source.out")
glide_to "$sx" "$sy" || fail "the pointer did not reach the drag source"
xdotool mousedown 1
nudge 8
sleep 0.2
nudge 3
[ -z "$(panel)" ] || fail "the action panel opened without Control"

# Control held: the panel opens under the pointer; let go, it hides at once.
xdotool keydown ctrl
nudge 3
wait_for 'panel_near_pointer' || fail "Control during a file drag did not open the action panel under the pointer"
xdotool keyup ctrl
nudge 3
wait_for '[ -z "$(panel)" ]' || fail "letting go of Control did not hide the action panel"

# The same drag pushed onto the left tab (the top place: 160 below the screen's top edge) opens the panel beside it.
glide_to 1 180 || fail "the pointer did not reach the left tab"
nudge 1; xdotool mousemove_relative -- -3 -2
wait_for '[ -n "$(panel)" ]' || fail "a drag onto the edge tab did not open the action panel"
read -r x y w h < <(window_frame "$(panel)")
[ "$x" -le 4 ] && [ "$y" -ge 140 ] && [ "$y" -le 160 ] || fail "the action panel at $x,$y is not beside the left tab"

# The release ends the drag: the panel goes a moment later.
xdotool mouseup 1
wait_for '[ -z "$(panel)" ]' || fail "the release did not hide the action panel opened at the tab"
wait_for 'grep -q ^action "$work/source.out"' || fail "the drag source never heard the drag end"
[ ! -s "$work/app.log" ] || fail "the program wrote to the console"
echo "1 passed, 0 failed"

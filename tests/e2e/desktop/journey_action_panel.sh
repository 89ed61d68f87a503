#!/usr/bin/env bash
# The action panel on a drag from the file manager: with "control" as argument Control is pressed during the drag
# and the panel opens under the pointer; with "tab" the drag reaches the edge tab at the top of the screen and the
# panel opens beside it. A drop on the panel's folder tile copies the file, and the panel hides after the drop.
#   journey_action_panel.sh PROGRAM control|tab
source "$(dirname "$0")/journey_lib.sh"
how=${2:-control}
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"
# The control panel out of the way, so the action panel is the one under the pointer.
xdotool windowunmap "$(panel_window)" 2>/dev/null || true
wait_for '! panel_window >/dev/null'

read -r sx sy < <(fm_row 2)
# The row selected first: a press beside a row's name that is not selected starts a rubber band instead.
select_rows 2 2; sleep 0.6
glide_to "$sx" "$sy" || fail "the pointer did not get to the file"
xdotool mousedown 1; sleep 0.3
before=$(program_windows)
xdotool mousemove_relative -- 8 8; sleep 0.2
if [ "$how" = tab ]; then
  # The edge tab is the program's window along the top edge.
  tab=""
  for w in $before; do read -r x y ww wh < <(window_box "$w"); [ "$y" -eq 0 ] && [ "$ww" -gt "$wh" ] && tab=$w; done
  [ -n "$tab" ] || fail "no edge tab at the top of the screen"
  read -r x y ww wh < <(window_box "$tab")
  glide_to $((x + ww / 2)) $((y + wh / 2)) || fail "the pointer did not get to the tab"
else
  glide_to 800 300 || fail "the pointer did not move"
  xdotool keydown ctrl; sleep 0.3; wiggle
fi
panel=$(await_new_window "$before" 0) || fail "the action panel did not open"
read -r ax ay aw ah < <(window_box "$panel")
[ "$how" = tab ] || xdotool keyup ctrl
desktop_shot "$journey_name-$how-open"
glide_to $((ax + 4 + 44)) $((ay + 4 + 44)) || fail "the pointer did not get to the tile"
wiggle; sleep 0.2
xdotool mouseup 1

wait_for 'cmp -s "$FILES/a.txt" "$FILES/Outbox/a.txt"' || fail "the file was not copied into the tile's folder"
wait_for '! program_windows | grep -qx "$panel"' || fail "the action panel stayed after the drop"
journey_end

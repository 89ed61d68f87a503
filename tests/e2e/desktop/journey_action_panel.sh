#!/usr/bin/env bash
# The action panel on a drag from the file manager. With "control" as argument the user has chosen Control for the
# action panel and holds it during the drag: the panel opens under the pointer. With "tab" the drag reaches the edge
# tab on the left screen edge: the panel opens beside it. A drop on the panel's folder tile copies the file, the
# file manager's file stays, and the panel hides after the drop.
#   journey_action_panel.sh PROGRAM control|tab
how=${2:-control}
export DESKTOP_SETTINGS='"defaultAction": {"int": 0}, "showActionPanelUsing": {"int": 1}'
source "$(dirname "$0")/journey_lib.sh"
journey_name=$journey_name-$how
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"

# The control panel put away with its close button, so the only tile on screen is the action panel's.
read -r px py pw ph < <(window_box "$(panel_window)")
glide_to $((px + $(pt 16))) $((py + $(pt 12))) && seat click 1
wait_for '! panel_window >/dev/null' || fail "the control panel's close button did not hide it"

before_sum=$(sha256sum <"$FILES/a.txt")
# The row selected first: a press beside a row's name that is not selected starts a rubber band instead.
select_rows 2 2
read -r sx sy < <(fm_row 2)
glide_to "$sx" "$sy" || fail "the pointer did not get to the file"
before=$(program_windows)
start_drag
if [ "$how" = tab ]; then
  # The left tab in its top place.
  tab=$(left_tab) || fail "no edge tab on the left screen edge"
  read -r tx ty tw th < <(window_box "$tab")
  glide_to $((tx + tw / 2)) $((ty + th / 2)) || fail "the pointer did not get to the tab"
else
  # Over the empty desktop beside the file manager, Control pressed on the way.
  glide_to 400 420 || fail "the pointer did not move"
  seat keydown ctrl; wiggle
fi
panel=$(await_new_window "$before" 0) || fail "the action panel did not open"
read -r ax ay aw ah < <(window_box "$panel")
read -r x y < <(pointer)
if [ "$how" = tab ]; then
  [ "$ax" -le $((tx + tw)) ] && [ "$ay" -le "$ty" ] && [ $((ay + ah)) -ge $((ty + th)) ] ||
    fail "the action panel at $ax,$ay ($aw x $ah) is not beside the tab at $tx,$ty"
else
  [ "$x" -ge "$ax" ] && [ "$x" -lt $((ax + aw)) ] && [ "$y" -ge "$ay" ] && [ "$y" -lt $((ay + ah)) ] ||
    fail "the action panel at $ax,$ay ($aw x $ah) is not under the pointer at $x,$y"
fi
desktop_shot "$journey_name-open"

# On to the folder tile in the panel's first cell, and the drop there (Control still held: it keeps the panel).
glide_to $((ax + $(pt 48))) $((ay + $(pt 48))) || fail "the pointer did not get to the tile"
wiggle; sleep 0.2
desktop_shot "$journey_name-over-tile"
seat mouseup 1
[ "$how" = tab ] || seat keyup ctrl

wait_for 'cmp -s "$FILES/a.txt" "$FILES/Outbox/a.txt"' || fail "the file was not copied into the tile's folder"
[ "$(sha256sum <"$FILES/a.txt")" = "$before_sum" ] || fail "the file manager's own file changed"
wait_for '! program_windows | grep -qx "$panel"' || fail "the action panel stayed after the drop"
journey_end

#!/usr/bin/env bash
# Where a drag arrives and where it ends. A drag from the file manager that arrives on the left edge tab and rests
# there opens the action panel at once (the pointer glides by absolute positions, as a tablet or a remote desktop
# moves it, which the desktop-wide watch does not see). A drag resting on a folder tile until the tile's subfolder
# menu opens, then cancelled with Escape while the button is still held, closes that menu without the pointer moving.
#   journey_drag_arrives_and_ends.sh PROGRAM
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"

before=$(program_windows)
tab=$(left_tab) || fail "no edge tab on the left screen edge"
read -r tx ty tw th < <(window_box "$tab")
select_rows 2 2
read -r sx sy < <(fm_row 2)
glide_to "$sx" "$sy" || fail "the pointer did not get to the file"
start_drag
glide_to $((tx + tw / 2)) $((ty + th / 2)) || { seat mouseup 1; fail "the pointer did not get to the tab"; }
panel=""
wait_for 'panel=$(comm -13 <(echo "$before") <(program_windows) | head -1); [ -n "$panel" ]' ||
  { seat mouseup 1; fail "the action panel did not open for a drag resting on the tab"; }
read -r ax ay aw ah < <(window_box "$panel")
[ "$ax" -le $((tx + tw)) ] && [ "$ay" -le "$ty" ] && [ $((ay + ah)) -ge $((ty + th)) ] ||
  { seat mouseup 1; fail "the action panel at $ax,$ay ($aw x $ah) is not beside the tab at $tx,$ty"; }
desktop_shot "$journey_name-tab"
seat mouseup 1
wait_for '! program_windows | grep -qx "$panel"' || fail "the action panel stayed after the drag"

make_folder_tile 0 "$FILES/Inbox"
open_tile_menu_by_drag
desktop_shot "$journey_name-menu"
seat key Escape
wait_for '! program_windows | grep -qx "$level1"' ||
  { seat mouseup 1; fail "the subfolder menu stayed after the drag was cancelled"; }
seat mouseup 1
journey_end

#!/usr/bin/env bash
# A drag from Thunar resting on a folder tile until the tile's subfolder menu opens, then cancelled with Escape while
# the button is still held, closes that menu without the pointer moving. Thunar keeps its drag icon under the pointer,
# a window of its own over the tile.
#   journey_thunar_escape.sh PROGRAM
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
make_folder_tile 0 "$FILES/Inbox"
mkdir -p "$DESKTOP_WORK/thunar"
printf 'from thunar\n' >"$DESKTOP_WORK/thunar/c.txt"
# Right of the control panel, over the desktop's own file manager.
thunar_start "$DESKTOP_WORK/thunar" $((MONITOR_W - 570)) 40 || fail "thunar did not start"

for attempt in 1 2 3; do
  read -r sx sy <<<"$THUNAR_FIRST"
  read -r tx ty < <(tile_centre 0 0)
  glide_to "$sx" "$sy" || fail "the pointer did not get to the file in Thunar"
  seat click 1
  sleep 0.6
  start_drag
  before=$(program_windows)
  glide_to "$tx" "$ty" || { seat mouseup 1; fail "the pointer did not get to the tile"; }
  wiggle
  level1=$(await_new_window "$before" "$(pt 240)") || { seat mouseup 1; fail "no subfolder menu opened on the tile"; }
  desktop_shot "$journey_name-menu-$attempt"
  seat key Escape
  wait_for '! program_windows | grep -qx "$level1"' ||
    { seat mouseup 1; fail "the subfolder menu stayed after the drag from Thunar was cancelled ($attempt)"; }
  seat mouseup 1
  sleep 0.5
done
[ ! -e "$FILES/Inbox/c.txt" ] || fail "the cancelled drag copied the file"
journey_end

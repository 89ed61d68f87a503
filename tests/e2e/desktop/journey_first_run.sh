#!/usr/bin/env bash
# First run: the tray icon appears, the empty panel shows, and a folder dragged from the file manager onto the empty
# panel becomes a folder tile.
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"

tray_icon() {
  local w x y width height
  for w in $(xdotool search --onlyvisible --class quillmarsh 2>/dev/null); do
    read -r x y width height < <(window_box "$w")
    [ "$height" -le 32 ] && [ "$y" -ge 760 ] && return 0
  done
  return 1
}
wait_for tray_icon || fail "no tray icon in the tray"
read -r px py pw ph < <(window_box "$(panel_window)")
desktop_shot "$journey_name-empty"

drag_row_to_panel 0 $((pw / 2)) $((ph / 2)) || fail "the pointer did not get there"
wait_for 'stored_settings | grep -q "file://$FILES/Inbox/"' || fail "the dropped folder did not become a tile"
journey_end

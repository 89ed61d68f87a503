#!/usr/bin/env bash
# Alt held for a copy and let go in the same instant as the mouse button, as a hand lets go of both: the keys held
# when the button went up decide, so every such drop copies. The user keeps the default action (move), under which
# Alt copies; 20 drops of a file from the file manager onto a folder tile, each released with Alt at once, never move
# it.
#   journey_alt_with_button.sh PROGRAM
export DESKTOP_SETTINGS='"defaultAction": {"int": 1}'
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"

select_rows 2 2
for round in $(seq 20); do
  read -r sx sy < <(fm_row 2)
  read -r tx ty < <(tile_centre 0 0)
  glide_to "$sx" "$sy" || fail "the pointer did not get to the file"
  start_drag
  glide_to "$tx" "$ty" || { seat mouseup 1; fail "the pointer did not get to the tile"; }
  # Alt goes down over the tile and comes up with the button, in one burst of events.
  seat keydown alt "${wiggle_moves[@]}" sleep 0.2 mouseup 1 keyup alt
  wait_for '[ -f "$FILES/Outbox/a.txt" ]' || fail "drop $round put nothing into the folder"
  # Within one file system a move renames: had this drop moved, the file would have left its folder by now.
  [ -f "$FILES/a.txt" ] || fail "drop $round moved the file: Alt let go with the button counted as not held"
  cmp -s "$FILES/a.txt" "$FILES/Outbox/a.txt" || fail "drop $round copied other bytes"
  rm "$FILES/Outbox/a.txt"
done
journey_end

#!/usr/bin/env bash
# Files copied in the file manager (Ctrl+C) and pasted (Ctrl+V) into the control panel, with a folder tile chosen by
# the arrow keys, are copied into its folder.
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"

select_rows 2 3
seat key ctrl+c; sleep 0.5
# A click on the panel's side margin makes it the active window; an arrow key chooses the tile.
read -r px py pw ph < <(window_box "$(panel_window)")
glide_to $((px + 1)) $((py + ph / 2)) && seat click 1
sleep 0.5
seat key Right; sleep 0.3
desktop_shot "$journey_name-focused"
seat key ctrl+v

wait_for 'cmp -s "$FILES/a.txt" "$FILES/Outbox/a.txt" && cmp -s "$FILES/b.bin" "$FILES/Outbox/b.bin"' ||
  fail "the pasted files are not in the tile's folder: $(ls "$FILES/Outbox")"
journey_end

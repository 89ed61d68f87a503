#!/usr/bin/env bash
# A drag resting on a folder tile opens the menu of its subfolders; resting on a row opens the next level, both stay
# open while the pointer rests on the second level, and a drop on a second-level row copies the file there.
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
make_folder_tile 0 "$FILES/Inbox"

open_tile_menu_by_drag
read -r lx ly lw lh < <(window_box "$level1")
# The row of "Invoices", wherever the file system lists it ("Letters" beside it).
before=$(program_windows)
glide_to $((lx + $(pt 60))) $((ly + $(menu_row_y "$FILES/Inbox" Invoices))) ||
  fail "the pointer did not get to the row of Invoices"
wiggle
level2=$(await_new_window "$before" "$(pt 240)") || fail "no second level opened on the row"
read -r mx my mw mh < <(window_box "$level2")
glide_to $((mx + $(pt 60))) $((my + $(pt 15))) || fail "the pointer did not get to the second level's row"
wiggle
# A pointer resting on the menu keeps every level open.
sleep 2
program_windows | grep -qx "$level1" && program_windows | grep -qx "$level2" ||
  fail "the menu closed while the pointer rested on it"
desktop_shot "$journey_name-levels"
sleep 0.2
seat mouseup 1

wait_for 'cmp -s "$FILES/a.txt" "$FILES/Inbox/Invoices/2026/a.txt"' ||
  fail "the file did not land in the second-level folder: $(find "$FILES/Inbox" -type f)"
wait_for '! comm -13 <(echo "$before") <(program_windows) | grep -q "$level2"' || fail "the menu stayed open after the drop"
journey_end

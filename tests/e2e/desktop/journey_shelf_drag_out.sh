#!/usr/bin/env bash
# Files parked on a shelf and dragged out into a folder of the file manager are copied there by the file manager,
# byte for byte, and the shelf empties; the file manager's own files stay as they were. A drag out cancelled with
# Escape loses nothing: the tile still shows what it showed, and a further drag out delivers every parked file.
source "$(dirname "$0")/journey_lib.sh"

# The user keeps one shelf tile of 2 by 2 cells and copies by default.
export DESKTOP_SETTINGS='"defaultAction": {"int": 0}, "tc": {"data": "'"$(shelf_tile_set)"'"}'
desktop_start || fail "the desktop did not start"
wait_for 'stored_settings | grep -q "\"tc\""' || fail "the tile set was not kept"

before=$(cd "$FILES" && sha256sum a.txt b.bin && stat -c '%n %s %Y' a.txt b.bin)
tile_face empty
park_files
desktop_shot "$journey_name-parked"

# Out into Outbox (row 1): the file manager copies the parked files there, and the shelf empties.
drag_shelf_to_row 1 || fail "the pointer did not get to the folder"
wait_for 'cmp -s "$FILES/a.txt" "$FILES/Outbox/a.txt" && cmp -s "$FILES/b.bin" "$FILES/Outbox/b.bin"' ||
  fail "the file manager did not copy the parked files into the folder: $(ls -l "$FILES/Outbox")"
[ "$(cd "$FILES" && sha256sum a.txt b.bin && stat -c '%n %s %Y' a.txt b.bin)" = "$before" ] ||
  fail "the parked files changed in their own folder"
sleep 1
tile_face emptied
same_face empty emptied || fail "the shelf did not empty after its files were delivered"
desktop_shot "$journey_name-delivered"

# Parked again, then a drag out cancelled with Escape over Inbox (row 0): nothing arrives, nothing is lost.
park_files
read -r sx sy < <(shelf_pile)
read -r tx ty < <(fm_row 0)
glide_to "$sx" "$sy" || fail "the pointer did not get to the shelf"
start_drag
glide_to "$tx" "$ty" || { seat mouseup 1; fail "the pointer did not get to the folder"; }
wiggle; sleep 0.3
desktop_shot "$journey_name-before-escape"
seat key Escape; sleep 0.3
seat mouseup 1; sleep 1
[ -z "$(ls -A "$FILES/Inbox" | grep -v -x -e Invoices -e Letters)" ] ||
  fail "a cancelled drag delivered files: $(ls "$FILES/Inbox")"
tile_face after-escape
same_face parked after-escape || fail "the shelf changed after a cancelled drag"

# Every parked file is still there: a further drag out into Inbox delivers them all.
drag_shelf_to_row 0 || fail "the pointer did not get to the folder"
wait_for 'cmp -s "$FILES/a.txt" "$FILES/Inbox/a.txt" && cmp -s "$FILES/b.bin" "$FILES/Inbox/b.bin"' ||
  fail "the shelf lost parked files after a cancelled drag: $(ls -l "$FILES/Inbox")"
[ "$(cd "$FILES" && sha256sum a.txt b.bin && stat -c '%n %s %Y' a.txt b.bin)" = "$before" ] ||
  fail "the parked files changed in their own folder"
sleep 1
tile_face emptied-again
same_face empty emptied-again || fail "the shelf did not empty after its files were delivered again"

# The file manager shows them in Inbox.
read -r x y < <(fm_row 0)
glide_to "$x" "$y" && seat click --repeat 2 --delay 80 1
wait_for 'xdotool getwindowname "$FM_WINDOW" | grep -q Inbox' || fail "the file manager did not open Inbox"
sleep 1
journey_end

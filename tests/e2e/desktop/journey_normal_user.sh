#!/usr/bin/env bash
# What a normal user's permissions refuse, met as a normal user (the journey runs as one: see journey_user.sh).
#   read-only-folder: files dropped with Alt (a move) on a folder tile whose folder is read-only: the tile flashes
#     red, the toolbar's transfer list shows the job's error line, and every file stays where it was.
#   private-folder-and-link: a folder moved (Alt) onto a folder tile whose folder already holds one of its name, so it
#     goes item by item: a private subfolder arrives private (the user's umask would make a new folder readable by
#     all), and a subfolder that is a link to a folder elsewhere at the destination is not followed: what would have
#     gone through it stays at the source.
#   unlistable-subfolder: the subfolder menu of a folder holding a subfolder that cannot be listed shows every row, that
#     one as a folder without subfolders (it is still a folder a drop may go to: one the user may write to but not
#     list takes files); that row opens no level, the others do, and a drop in one of their levels lands.
#   unreadable-shelf-file: of the files parked on a shelf one can no longer be read: a drag out delivers the other
#     and the shelf keeps that one; readable again, it goes out with the next drag.
#   journey_normal_user.sh PROGRAM read-only-folder|private-folder-and-link|unlistable-subfolder|unreadable-shelf-file
# A user of its own for each run (runs of other builds may meet at the same time), removed again at the end.
export JOURNEY_USER=${JOURNEY_USER:-quillmarsh-journey-$$}
refusal=${2:?the refusal to meet}
source "$(dirname "$0")/journey_lib.sh"
journey_name=$journey_name-$refusal

# The number of clearly red pixels in the picture FILE.
red_pixels() { convert "$1" -fx '(r - g > 0.25 && r - b > 0.25) ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:; }

# Starts watching the W x H box at X Y for the tint table's red (ff3b30) for 5 s with JOURNEY_BOX_WATCH (see
# box_watch.cpp), the picture that shows it kept as NAME.ppm, and returns once the first picture is taken, with the
# watcher's id in `watcher` and its report going to NAME.txt.
watch_box() {
  local report=$DESKTOP_WORK/$5.txt
  "${JOURNEY_BOX_WATCH:?the box watcher}" "$1" "$2" "$3" "$4" 5 ff3b30 "$(pt 150)" "$DESKTOP_WORK/$5.ppm" >"$report" 2>&1 &
  watcher=$!
  wait_for 'grep -q "^watching" "$report"' || fail "the box watcher did not start: $(cat "$report")"
}

case $refusal in
read-only-folder)
  desktop_start || fail "the desktop did not start"
  make_folder_tile 1 "$FILES/Outbox"
  chmod a-w "$FILES/Outbox"
  before=$(cd "$FILES" && sha256sum a.txt b.bin)
  select_rows 2 3
  read -r sx sy < <(fm_row 2)
  read -r tx ty < <(tile_centre 0 0)
  glide_to "$sx" "$sy" || fail "the pointer did not get to the files"
  start_drag
  glide_to "$tx" "$ty" || { seat mouseup 1; fail "the pointer did not get to the tile"; }
  wiggle; seat keydown alt; wiggle; sleep 0.2
  # The tile is watched from the drop on: its flash lasts less than half a second.
  side=$(pt 96)
  watch_box $((tx - side / 2)) $((ty - side / 2)) "$side" "$side" flash
  seat mouseup 1; seat keyup alt
  wait "$watcher" || fail "the tile did not flash red: $(tail -1 "$DESKTOP_WORK/flash.txt")"
  grep -q "in picture 1:" "$DESKTOP_WORK/flash.txt" && fail "the tile was red before the drop"
  echo "the flash: $(tail -1 "$DESKTOP_WORK/flash.txt")"
  convert "$DESKTOP_WORK/flash.ppm" "$DESKTOP_ARTIFACTS/$journey_name-flash.png"
  [ -z "$(ls -A "$FILES/Outbox")" ] || fail "files arrived in the read-only folder: $(ls "$FILES/Outbox")"
  [ "$(cd "$FILES" && sha256sum a.txt b.bin)" = "$before" ] || fail "the dropped files changed or are gone"

  # The toolbar's progress symbol turned into a red warning; it opens the transfer list with the job's error line.
  read -r px py pw ph < <(window_box "$(panel_window)")
  symbol_x=$((px + $(pt 17))) symbol_y=$((py + ph - $(pt 16)))
  side=$(pt 24)
  import -window root -crop "${side}x$side+$((symbol_x - side / 2))+$((symbol_y - side / 2))" "$DESKTOP_WORK/symbol.png"
  [ "$(red_pixels "$DESKTOP_WORK/symbol.png")" -gt $(($(pt 10))) ] || fail "the toolbar shows no error"
  before_windows=$(program_windows)
  glide_to "$symbol_x" "$symbol_y" && seat click 1
  list=$(await_new_window "$before_windows" 0) || fail "the transfer list did not open"
  sleep 0.5
  read -r lx ly lw lh < <(window_box "$list")
  import -window root -crop "${lw}x$lh+$lx+$ly" "$DESKTOP_WORK/list.png"
  [ "$(red_pixels "$DESKTOP_WORK/list.png")" -gt $(($(pt 10))) ] || fail "the transfer list shows no error line"
  desktop_shot "$journey_name-transfers"
  chmod u+w "$FILES/Outbox"
  ;;

private-folder-and-link)
  umask 022
  desktop_start || fail "the desktop did not start"
  make_folder_tile 1 "$FILES/Outbox"
  elsewhere=$DESKTOP_WORK/elsewhere
  mkdir -p "$FILES/Inbox/Private/Deeper" "$FILES/Outbox/Inbox" "$elsewhere"
  printf 'secret\n' >"$FILES/Inbox/Private/Deeper/secret.txt"
  printf 'dear sir\n' >"$FILES/Inbox/Letters/letter.txt"
  chmod 700 "$FILES/Inbox/Private" "$FILES/Inbox/Private/Deeper"
  ln -s "$elsewhere" "$FILES/Outbox/Inbox/Letters"
  select_rows 0 0
  drag_rows_to_tile 0 0 0 alt || fail "the pointer did not get to the tile"
  wait_for '[ -e "$FILES/Outbox/Inbox/Private/Deeper/secret.txt" ] && [ ! -e "$FILES/Inbox/Private/Deeper/secret.txt" ]' ||
    fail "the private folder's file was not moved: $(ls -lR "$FILES/Outbox")"
  # The folders take their bits once the job is through.
  sleep 1
  modes=$(cd "$FILES/Outbox/Inbox" && stat -c '%a %n' Private Private/Deeper)
  [ "$modes" = "$(printf '700 Private\n700 Private/Deeper')" ] || fail "the moved private folders are now: $modes"
  [ "$(cat "$FILES/Outbox/Inbox/Private/Deeper/secret.txt")" = secret ] || fail "the secret file changed"
  [ -z "$(ls -A "$elsewhere")" ] || fail "files went through the link to another folder: $(ls "$elsewhere")"
  [ "$(cat "$FILES/Inbox/Letters/letter.txt" 2>/dev/null)" = "dear sir" ] ||
    fail "the file that could not go through the link is not kept at the source"
  desktop_shot "$journey_name-moved"
  ;;

unlistable-subfolder)
  desktop_start || fail "the desktop did not start"
  mkdir -p "$FILES/Inbox/Private/Drafts"
  chmod 000 "$FILES/Inbox/Private"
  make_folder_tile 0 "$FILES/Inbox"
  open_tile_menu_by_drag
  read -r lx ly lw lh < <(window_box "$level1")
  [ "$lh" -eq "$(pt $((3 * 22 + 10)))" ] || fail "the menu is $lh high, not three rows"

  # Resting on the row that cannot be listed opens nothing.
  before=$(program_windows)
  glide_to $((lx + $(pt 60))) $((ly + $(menu_row_y "$FILES/Inbox" Private))) ||
    fail "the pointer did not get to the row"
  wiggle; sleep 1.5
  [ "$(program_windows)" = "$before" ] || fail "a level opened for the subfolder that cannot be listed"
  desktop_shot "$journey_name-menu"

  # Another row opens its level, and the drop there lands.
  glide_to $((lx + $(pt 60))) $((ly + $(menu_row_y "$FILES/Inbox" Invoices))) ||
    fail "the pointer did not get to the row"
  wiggle
  level2=$(await_new_window "$before" "$(pt 240)") || fail "no level opened on a listable row"
  read -r mx my mw mh < <(window_box "$level2")
  glide_to $((mx + $(pt 60))) $((my + $(pt 16))) || fail "the pointer did not get to the second level's row"
  wiggle; sleep 0.2
  seat mouseup 1
  wait_for 'cmp -s "$FILES/a.txt" "$FILES/Inbox/Invoices/2026/a.txt"' ||
    fail "the file did not land in the second-level folder"
  chmod 755 "$FILES/Inbox/Private"
  ;;

unreadable-shelf-file)
  export DESKTOP_SETTINGS='"defaultAction": {"int": 0}, "tc": {"data": "'"$(shelf_tile_set)"'"}'
  desktop_start || fail "the desktop did not start"
  tile_face empty
  park_files
  chmod 000 "$FILES/a.txt"
  fm_windows=$(find_windows --onlyvisible --class pcmanfm | wc -l)

  # Out into Outbox (row 1): the readable file arrives, the other stays parked and nothing complains.
  drag_shelf_to_row 1 || fail "the pointer did not get to the folder"
  wait_for 'cmp -s "$FILES/b.bin" "$FILES/Outbox/b.bin"' || fail "the readable file was not delivered"
  sleep 1
  [ ! -e "$FILES/Outbox/a.txt" ] || fail "the unreadable file was handed to the file manager"
  [ "$(find_windows --onlyvisible --class pcmanfm | wc -l)" = "$fm_windows" ] ||
    fail "the file manager opened an error window"
  tile_face kept
  ! same_face empty kept || fail "the shelf let go of the file it could not deliver"
  desktop_shot "$journey_name-kept"

  # Readable again, it goes out with the next drag, into Inbox (row 0), and the shelf empties.
  chmod 644 "$FILES/a.txt"
  drag_shelf_to_row 0 || fail "the pointer did not get to the folder"
  wait_for 'cmp -s "$FILES/a.txt" "$FILES/Inbox/a.txt"' || fail "the kept file was not delivered once readable"
  [ ! -e "$FILES/Inbox/b.bin" ] || fail "the delivered file was dragged out again"
  sleep 1
  tile_face emptied
  same_face empty emptied || fail "the shelf did not empty"
  ;;

*) fail "no such refusal: $refusal" ;;
esac
journey_end

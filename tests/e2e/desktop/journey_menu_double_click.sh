#!/usr/bin/env bash
# A double click that opens a menu chooses nothing in it. The first click opens the menu at the pointer and the second
# lands on it: the tray icon's menu opens upward from the icon with "Quit Quillmarsh" right above the pointer, and a
# tile's menu near the bottom of the screen opens upward with "Remove All..." right above it. The second click, a pixel
# or three higher (on that entry) or on the same spot (just below the menu), triggers nothing and leaves the menu open,
# also when the program stalls between the two clicks and handles the second one long after the double-click interval
# (a busy machine): the program keeps running and the tile stays. A click on the menu after that is a choice, and so
# is the release of the opening press on an entry it glided onto, however soon it comes.
#   journey_menu_double_click.sh PROGRAM
source "$(dirname "$0")/journey_lib.sh"
# The user keeps one shelf tile of 2 by 2 cells.
export DESKTOP_SETTINGS='"defaultAction": {"int": 0}, "tc": {"data": "'"$(shelf_tile_set)"'"}'
desktop_start || fail "the desktop did not start"
wait_for 'stored_settings | grep -q "\"tc\""' || fail "the tile set was not kept"

# Whether the stored tile set still holds the shelf tile.
tile_kept() { stored_settings | grep -o '"tc": *{ *"data": *"[^"]*"' | cut -d'"' -f6 | base64 -d | grep -q 5E1F0000; }

# Double-clicks BUTTON at X Y, the second click UP pixels higher, and checks that the menu (WHAT) opened there and
# stays open; then closes it. With `stalled` the program is stopped from 0.15 s after the first click until 0.3 s after
# the second, 0.25 s after the first: it handles the second click long after the double-click interval of the first.
double_click() {
  local what=$1 x=$2 y=$3 button=$4 up=$5 stalled=${6:-} before menu="" mx my mw mh px py
  before=$(program_windows)
  glide_to "$x" "$y" || fail "the pointer did not get to the $what"
  if [ -n "$stalled" ]; then
    (sleep 0.15 && kill -STOP "$QUILL_PID") &
    seat click "$button" sleep 0.25 mousemove_relative -- 0 "-$up" click "$button"
    wait $!
    sleep 0.3
    kill -CONT "$QUILL_PID"
  else
    seat click "$button" sleep 0.11 mousemove_relative -- 0 "-$up" click "$button"
  fi
  sleep 1
  local how="a ${stalled:+stalled }double click on the $what (the second ${up} px higher)"
  kill -0 "$QUILL_PID" 2>/dev/null || fail "$how ended the program"
  menu=$(comm -13 <(echo "$before") <(program_windows) | head -1)
  [ -n "$menu" ] || fail "$how left no menu open"
  read -r mx my mw mh < <(window_box "$menu")
  read -r px py < <(pointer)
  # The menu opened upward at the pointer: the second click was over it or right below it.
  [ "$px" -ge "$mx" ] && [ "$px" -lt $((mx + mw)) ] && [ "$py" -ge $((my + mh - up - 2)) ] &&
    [ "$py" -le $((my + mh + 2)) ] || fail "the $what's menu at $mx,$my ($mw x $mh) did not open at the pointer $px,$py"
  desktop_shot "$journey_name-$what-$up${stalled:+-stalled}"
  seat key Escape
  wait_for '! program_windows | grep -qx "$menu"' || fail "Escape did not close the $what's menu"
}

read -r x y w h < <(window_box "$(tray_icon)") || fail "no tray icon"
double_click tray-icon $((x + w / 2)) $((y + h / 2)) 1 1
double_click tray-icon $((x + w / 2)) $((y + h / 2)) 1 0
double_click tray-icon $((x + w / 2)) $((y + h / 2)) 1 1 stalled

# The panel at the bottom of the screen: a right click low on its tile opens the tile's menu upward.
panel=$(panel_window)
read -r px py pw ph < <(window_box "$panel")
xdotool windowmove "$panel" "$(pt 20)" $((SCREEN_H - ph - $(pt 4)))
wait_for 'read -r px py pw ph < <(window_box "$panel"); [ "$py" -gt $((SCREEN_H / 2)) ]' ||
  fail "the control panel did not move to the bottom of the screen: $(window_box "$panel")"
sleep 0.5
read -r tx ty < <(tile_centre 0 0)
ty=$((ty + $(pt 30)))
for up in 3 1; do
  double_click tile "$tx" "$ty" 3 "$up"
  tile_kept || fail "a double click on the tile (the second $up px higher) removed the tile"
done
double_click tile "$tx" "$ty" 3 3 stalled
tile_kept || fail "a stalled double click on the tile removed the tile"

# A quick press, glide and release is a choice, also within the double-click interval: the right button pressed on
# the tile, held while the pointer glides up onto "Remove" (the entry above "Remove All...", the last one) and let go
# about 0.23 s after the press, removes the tile.
glide_to "$tx" "$ty" || fail "the pointer did not get to the tile"
before=$(program_windows) menu=""
seat click 3
wait_for 'menu=$(comm -13 <(echo "$before") <(program_windows) | head -1); [ -n "$menu" ]' || fail "the tile's menu did not open"
read -r mx my mw mh < <(window_box "$menu")
seat key Escape
wait_for '! program_windows | grep -qx "$menu"' || fail "Escape did not close the tile's menu"
sleep 0.6
dx=$(((mx + mw / 2 - tx) / 4)) dy=$(((my + mh - $(pt 36) - ty) / 4))
seat mousedown 3 sleep 0.06 mousemove_relative -- "$dx" "$dy" sleep 0.03 mousemove_relative -- "$dx" "$dy" sleep 0.03 \
  mousemove_relative -- "$dx" "$dy" sleep 0.03 mousemove_relative -- "$dx" "$dy" sleep 0.06 mouseup 3
wait_for '! tile_kept' || fail "a press on the tile, a glide onto Remove and a quick release did not remove the tile"
desktop_shot "$journey_name-glide-release"

# A choice made once the double click is over still counts: "Settings..." opens the settings window.
tray_menu_choose 36
wait_for 'find_windows --onlyvisible --name "^Settings$" >/dev/null 2>&1' ||
  fail "the tray menu's Settings... did not open the settings window"
kill -0 "$QUILL_PID" 2>/dev/null || fail "the program ended"
journey_end

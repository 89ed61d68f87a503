#!/usr/bin/env bash
# The windows that open on demand open whole on the screen, clear of the tray bar at its bottom: About and Settings,
# each chosen from the tray menu with the keyboard, with the frame the window manager puts around them.
#   journey_windows_on_screen.sh PROGRAM
# The desktop's size and scale come from the environment (DESKTOP_SCREEN, DESKTOP_SCALING, DESKTOP_RATIO).
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
tray_height=24

# Opens the tray menu with a click on the icon and runs its entry DOWN places from the top (Show is 1) by keyboard;
# prints the window that opened.
open_from_tray() {
  local down=$1 x y w h before menu="" opened="" keys=()
  read -r x y w h < <(window_box "$(tray_icon)") || fail "no tray icon"
  before=$(program_windows)
  glide_to $((x + w / 2)) $((y + h / 2)) && seat click 3
  wait_for 'menu=$(comm -13 <(echo "$before") <(program_windows) | head -1); [ -n "$menu" ]' ||
    fail "the tray menu did not open"
  sleep 0.5
  for _ in $(seq "$down"); do keys+=(key Down sleep 0.1); done
  seat "${keys[@]}" key Return
  wait_for 'opened=$(comm -13 <(echo "$before") <(program_windows) | grep -vx "$menu" | head -1); [ -n "$opened" ]' ||
    fail "entry $down of the tray menu opened no window"
  sleep 1
  echo "$opened"
}

# The window's box with its frame (the window manager's _NET_FRAME_EXTENTS: left, right, top, bottom) lies inside the
# screen above the tray bar.
check_on_screen() {
  local what=$1 window=$2 x y w h left right top bottom
  read -r x y w h < <(window_box "$window")
  read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ,)
  local fx=$((x - ${left:-0})) fy=$((y - ${top:-0})) fw=$((w + ${left:-0} + ${right:-0})) fh=$((h + ${top:-0} + ${bottom:-0}))
  desktop_shot "$journey_name-$what"
  [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$SCREEN_W" ] &&
    [ $((fy + fh)) -le $((SCREEN_H - tray_height)) ] ||
    fail "$what opened at $fx,$fy ($fw x $fh with its frame), not inside the screen ($SCREEN_W x $SCREEN_H) above the tray bar"
}

about=$(open_from_tray 2)
check_on_screen about "$about"
settings=$(open_from_tray 4)
check_on_screen settings "$settings"
journey_end

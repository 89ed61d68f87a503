#!/usr/bin/env bash
# A double click on the tray icon. Its first click opens the tray menu upward from the pointer, so "Quit Quillmarsh"
# lies right above it: the second click, a pixel higher (on that entry) or on the same spot (just below the menu),
# triggers nothing and leaves the menu open; the program keeps running. A click on the menu after that is a choice.
#   journey_tray_double_click.sh PROGRAM
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"

# Double-clicks the tray icon's centre, the second click UP pixels higher, and checks what is left.
double_click() {
  local up=$1 x y w h menu="" before
  read -r x y w h < <(window_box "$(tray_icon)") || fail "no tray icon"
  before=$(program_windows)
  glide_to $((x + w / 2)) $((y + h / 2)) || fail "the pointer did not get to the tray icon"
  seat click 1 sleep 0.11 mousemove_relative -- 0 "-$up" click 1
  sleep 1
  kill -0 "$QUILL_PID" 2>/dev/null || fail "a double click on the tray icon (the second ${up} px higher) ended the program"
  menu=$(comm -13 <(echo "$before") <(program_windows) | head -1)
  [ -n "$menu" ] || fail "a double click on the tray icon (the second ${up} px higher) left no menu open"
  read -r x y w h < <(window_box "$menu")
  read -r px py < <(pointer)
  # The menu opened at the icon: the second click of the double click was over it or right below it.
  [ "$px" -ge "$x" ] && [ "$px" -lt $((x + w)) ] && [ "$py" -ge $((y + h - up - 2)) ] && [ "$py" -le $((y + h + 2)) ] ||
    fail "the menu at $x,$y ($w x $h) did not open at the pointer $px,$py"
  desktop_shot "$journey_name-$up"
  seat key Escape
  wait_for '! program_windows | grep -qx "$menu"' || fail "Escape did not close the tray menu"
}

double_click 1
double_click 0
# A choice made once the double click is over still counts: "Settings..." opens the settings window.
before=$(program_windows)
tray_menu_choose 36
wait_for 'find_windows --onlyvisible --name "^Settings$" >/dev/null 2>&1' ||
  fail "the tray menu's Settings... did not open the settings window"
kill -0 "$QUILL_PID" 2>/dev/null || fail "the program ended"
journey_end

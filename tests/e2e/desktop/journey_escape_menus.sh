#!/usr/bin/env bash
# An open menu takes its own Escape. With the control panel active, Escape closes the More menu, a tile's menu, the
# transfer popover and the tray menu, and the panel stays; the next Escape, with nothing open, hides the panel. A left
# click on the tray icon opens the tray menu, whose "Show" brings the panel back each time.
#   journey_escape_menus.sh PROGRAM
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"

# A click on the panel's background beside the tile makes it the active window.
activate_panel() {
  local panel px py pw ph
  panel=$(panel_window) || fail "no control panel to activate"
  panel_box
  glide_to $((px + $(pt 3))) $((py + ph / 2)) && seat click 1
  wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$panel" ]' || fail "the control panel did not become active"
}

# Clicks button BUTTON at X Y and prints the window of the program that opens there (a menu or popover).
open_at() {
  local x=$1 y=$2 button=$3 before opened=""
  before=$(program_windows)
  glide_to "$x" "$y" && seat click "$button"
  wait_for 'opened=$(comm -13 <(echo "$before") <(program_windows) | head -1); [ -n "$opened" ]' || return 1
  sleep 0.3 # a menu takes no key until it has shown itself
  echo "$opened"
}

# Escape closes the open MENU (named WHAT) and leaves the panel on screen; the next Escape hides the panel.
escape_twice() {
  local what=$1 menu=$2
  desktop_shot "$journey_name-$what-open"
  seat key Escape
  wait_for '! program_windows | grep -qx "$menu"' || fail "Escape did not close the $what"
  # The panel, had it gone with the same key, would be gone by now: it goes before the menu.
  panel_window >/dev/null || fail "Escape with the $what open hid the control panel too"
  seat key Escape
  wait_for '! panel_window >/dev/null' || fail "Escape with the $what closed did not hide the control panel"
}

# A left click on the tray icon opens its menu; its first entry, "Show", brings the panel back.
show_from_tray() {
  local x y w h menu
  read -r x y w h < <(window_box "$(tray_icon)") || fail "no tray icon"
  menu=$(open_at $((x + w / 2)) $((y + h / 2)) 1) || fail "a left click on the tray icon opened no menu"
  read -r x y w h < <(window_box "$menu")
  glide_to $((x + w / 2)) $((y + $(pt 12))) && seat click 1
  wait_for 'panel_window >/dev/null' || fail "the tray menu's Show did not bring the control panel back"
}

activate_panel
panel_box
menu=$(open_at $((px + pw - $(pt 25))) $((py + ph - $(pt 17))) 1) || fail "the More menu did not open"
escape_twice more-menu "$menu"
show_from_tray

activate_panel
read -r tx ty < <(tile_centre 0 0)
menu=$(open_at "$tx" "$ty" 3) || fail "the tile's menu did not open"
escape_twice tile-menu "$menu"
show_from_tray

activate_panel
panel_box
menu=$(open_at $((px + $(pt 17))) $((py + ph - $(pt 16))) 1) || fail "the transfer popover did not open"
escape_twice transfer-popover "$menu"
show_from_tray

activate_panel
read -r x y w h < <(window_box "$(tray_icon)")
menu=$(open_at $((x + w / 2)) $((y + h / 2)) 3) || fail "the tray menu did not open"
escape_twice tray-menu "$menu"
show_from_tray
journey_end

#!/usr/bin/env bash
# The control panel lies whole in the available area of the screen (the window manager's work area), so that its set
# buttons and More can be reached:
#   grow    a set of six wide tiles in one column, chosen with the key 2 while the panel stands at y 282 of a 1280x800
#           screen, makes the panel taller than the room below it: it moves up, and stays whole after Escape and Show;
#   restart that panel, stored where it stood past the screen's bottom (184 by 588 at 600,282), started again;
#   stored  that panel stored at 1400,800 of a larger screen, started on a 1600x1000 one;
#   scaled  that panel stored at 1000,600 at 1x, started at twice the scale.
#   journey_panel_on_screen.sh PROGRAM MODE
source "$(dirname "$0")/journey_lib.sh"
mode=$2

# A stored tile set of COUNT shelf tiles of 4 by 2 cells in one column (base64 of its JSON, as the program writes it).
shelf_column_set() {
  local count=$1 i tiles="" records="" id
  for i in $(seq 0 $((count - 1))); do
    id=$(printf '5E1F%04d-0000-4000-8000-00000000' "$i")
    tiles+="${tiles:+,}"'{"type":"stash","id":"'"${id}0001"'","size":{"width":4,"height":2},"position":{"x":0,"y":'$((2 * i))'},"tint":"blue"}'
    records+="${records:+,}"'{"tileId":"'"${id}0001"'","id":"'"${id}0002"'"}'
  done
  printf '{"folderTiles":[],"stashTiles":[%s],"scriptTiles":[],"tiles":[%s]}' "$records" "$tiles" | base64 -w0
}

case $mode in
  grow) frame="600 282 184 148" first=1 ;;
  restart) frame="600 282 184 588" first=6 ;;
  stored) frame="1400 800 184 588" first=6 ;;
  scaled) frame="1000 600 184 588" first=6 ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
settings='"defaultAction": {"int": 0}, "showPanelAtLaunch": {"bool": true}'
settings+=', "ControlPanelWindowFrame": {"string": "'"$frame"'"}'
settings+=', "tc": {"data": "'"$(shelf_column_set "$first")"'"}, "tc2": {"data": "'"$(shelf_column_set 6)"'"}'
export DESKTOP_SETTINGS=$settings
desktop_start || fail "the desktop did not start"

# The control panel's box lies inside the work area (WHAT names the moment).
check_whole() {
  local what=$1 x y w h ax ay aw ah
  read -r x y w h < <(window_box "$(panel_window)") || fail "no control panel $what"
  read -r ax ay aw ah < <(xprop -root _NET_WORKAREA | grep -o '= .*' | tr -d '=,' | cut -d' ' -f2-5)
  desktop_shot "$journey_name-$mode-$what"
  [ "$x" -ge "$ax" ] && [ "$y" -ge "$ay" ] && [ $((x + w)) -le $((ax + aw)) ] && [ $((y + h)) -le $((ay + ah)) ] ||
    fail "the control panel $what lies at $x,$y ($w x $h), not whole in the work area $ax,$ay ($aw x $ah)"
}

sleep 0.5
check_whole "at the start"
if [ "$mode" = grow ]; then
  panel=$(panel_window)
  read -r x y w h < <(window_box "$panel")
  [ "$y" -eq 282 ] || fail "the control panel did not start at its stored place: $x,$y ($w x $h)"
  # A click on the panel's background beside the tile makes it the active window; the key 2 shows set 2.
  panel_box
  glide_to $((px + $(pt 3))) $((py + ph / 2)) && seat click 1
  wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$panel" ]' || fail "the control panel did not become active"
  seat key 2
  wait_for 'read -r x y w h < <(window_box "$panel"); [ "$h" -ge 588 ]' ||
    fail "set 2 did not make the control panel taller: $(window_box "$panel")"
  sleep 0.5
  check_whole "with six tiles in a column"
  seat key Escape
  wait_for '! panel_window >/dev/null' || fail "Escape did not hide the control panel"
  read -r x y w h < <(window_box "$(tray_icon)") || fail "no tray icon"
  before=$(program_windows) menu=""
  glide_to $((x + w / 2)) $((y + h / 2)) && seat click 1
  wait_for 'menu=$(comm -13 <(echo "$before") <(program_windows) | head -1); [ -n "$menu" ]' ||
    fail "a left click on the tray icon opened no menu"
  sleep 0.3
  read -r x y w h < <(window_box "$menu")
  glide_to $((x + w / 2)) $((y + $(pt 12))) && seat click 1
  wait_for 'panel_window >/dev/null' || fail "the tray menu's Show did not bring the control panel back"
  sleep 0.5
  check_whole "shown again"
fi
journey_end

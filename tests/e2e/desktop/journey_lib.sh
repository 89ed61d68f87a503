# Shared start of every desktop journey: the test desktop with the program under test, and the checks they share.
#   journey_*.sh PATH_TO_PROGRAM
# The desktop can be a scaled one (DESKTOP_SCALING, DESKTOP_RATIO, DESKTOP_SCREEN), one of two monitors
# (DESKTOP_MONITORS): see tools/desktop/desktop.sh. With JOURNEY_USER set the whole journey runs as that normal user.
set -euo pipefail
journey_name=$(basename "$0" .sh)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
export QUILL_BIN=$1
source "$root/tests/e2e/desktop/journey_user.sh"
export DESKTOP_WORK=$(mktemp -d /tmp/quillmarsh-journey-XXXXXX)
# Screenshots stay after the run, next to the test's build folder.
export DESKTOP_ARTIFACTS=${JOURNEY_ARTIFACTS:-$PWD/journey-shots}
# The user of the test desktop has chosen copying as the default action (Alt then moves).
export DESKTOP_SETTINGS=${DESKTOP_SETTINGS:-'"defaultAction": {"int": 0}'}
source "$root/tools/desktop/desktop.sh"

# The message goes to stderr, so that it shows also when the failure happens in a process substitution.
fail() {
  echo "FAIL: $*" >&2
  desktop_shot "$journey_name-failed"
  desktop_logs
  exit 1
}

journey_end() {
  desktop_shot "$journey_name"
  desktop_stop
  rm -rf "$DESKTOP_WORK"
  echo "1 passed, 0 failed"
}

# The program's stored settings, as one text (tile sets, bookmarks, frames).
stored_settings() { cat "$XDG_CONFIG_HOME"/quillmarsh/*.json 2>/dev/null; }

# Sets the caller's px py pw ph to the control panel's box on the seat; the journey fails when the pointer put on the
# panel's middle does not land in it (another window covers it there).
panel_box() {
  read -r px py pw ph < <(seat_box "$(panel_window)") ||
    fail "the pointer cannot reach the control panel's middle (the panel at $(window_box "$(panel_window)"))"
}

# Drags the file manager's row INDEX onto the control panel's point (dx, dy) from its top-left corner.
drag_row_to_panel() {
  local row=$1 dx=$2 dy=$3 key=${4:-} px py pw ph sx sy
  panel_box
  read -r sx sy < <(fm_row "$row")
  drag_from_to "$sx" "$sy" $((px + dx)) $((py + dy)) "$key"
}

# Device pixels for a length in points, on the desktop's scale.
ratio=${DESKTOP_RATIO:-1}
pt() { echo $(($1 * ratio)); }

# The centre of the control panel's tile at cell (CX, CY) of a 2 by 2 tile: below the compact toolbar, inside the
# side margin, 44 points a cell.
tile_centre() {
  local px py pw ph
  panel_box
  echo "$((px + $(pt $((4 + 44 * $1 + 44))))) $((py + $(pt $((28 + 44 * $2 + 44)))))"
}

# Makes a folder tile of the file manager's row INDEX by dropping it on the empty panel, and waits for it.
make_folder_tile() {
  local row=$1 folder=$2 px py pw ph
  panel_box
  drag_row_to_panel "$row" $((pw / 2)) $((ph / 2)) || fail "the pointer did not get to the panel"
  wait_for 'stored_settings | grep -q "file://$folder/"' || fail "the dropped folder did not become a tile"
  sleep 1
}

# Selects the file manager's rows FIRST..LAST (a click, then a Shift-click). One row takes the click alone: a second
# click on the same spot would be a double click, which opens the file; and the next press there waits until it can no
# longer count as one, which would start no drag.
select_rows() {
  local x y
  read -r x y < <(fm_row "$1"); glide_to "$x" "$y"; seat click 1
  if [ "$1" = "$2" ]; then sleep 0.6; return 0; fi
  sleep 0.3
  read -r x y < <(fm_row "$2"); glide_to "$x" "$y"; seat keydown shift click 1 keyup shift; sleep 0.3
}

# Drags the selected rows, held at row FROM, onto the tile at cell (CX, CY); KEY is held from just before the drop.
drag_rows_to_tile() {
  local from=$1 cx=$2 cy=$3 key=${4:-} sx sy tx ty
  read -r sx sy < <(fm_row "$from")
  read -r tx ty < <(tile_centre "$cx" "$cy")
  drag_from_to "$sx" "$sy" "$tx" "$ty" "$key"
}

# Picks up the file manager's second row and holds it on the tile at cell (0, 0) until the tile's menu of subfolders
# opens; sets `level1` to that menu's window. The drag stays held.
open_tile_menu_by_drag() {
  local sx sy tx ty before
  # The row selected first: a press beside a row's name that is not selected starts a rubber band instead.
  select_rows 2 2
  read -r sx sy < <(fm_row 2)
  read -r tx ty < <(tile_centre 0 0)
  glide_to "$sx" "$sy" || fail "the pointer did not get to the file"
  start_drag
  before=$(program_windows)
  glide_to "$tx" "$ty" || fail "the pointer did not get to the tile"
  wiggle
  level1=$(await_new_window "$before" "$(pt 240)") || fail "no subfolder menu opened on the tile"
}

# How far below the top of the subfolder menu of the folder FOLDER the middle of its row NAME lies, in device pixels.
# The menu lists the visible subfolders in the order the file system gives them (as `ls -U` does), not by name, one
# row every 22 points below a 5-point edge.
menu_row_y() {
  local index
  index=$(ls -U -p "$1" | sed -n 's|/$||p' | grep -n -x -F "$2" | cut -d: -f1)
  [ -n "$index" ] || fail "no subfolder $2 in $1"
  pt $((5 + 22 * index - 11))
}

# The program's icon in the tray (a small window of the program at the bottom of the screen), or nothing.
tray_icon() {
  local w x y width height
  for w in $(find_windows --onlyvisible --class quillmarsh 2>/dev/null); do
    read -r x y width height < <(window_box "$w")
    [ "$height" -le 32 ] && [ "$y" -ge $((SCREEN_H - 40)) ] && { echo "$w"; return 0; }
  done
  return 1
}

# Opens the tray icon's menu and clicks the entry whose centre lies UP points above the menu's bottom edge
# ("Quit Quillmarsh" 12, "Settings..." 36).
tray_menu_choose() {
  local up=$1 x y w h before menu=""
  read -r x y w h < <(window_box "$(tray_icon)")
  before=$(find_windows --onlyvisible --class quillmarsh | sort)
  glide_to $((x + w / 2)) $((y + h / 2)) && seat click 3
  wait_for 'menu=$(comm -13 <(echo "$before") <(find_windows --onlyvisible --class quillmarsh | sort) | head -1); [ -n "$menu" ]' ||
    fail "the tray menu did not open"
  sleep 0.3
  read -r x y w h < <(window_box "$menu")
  glide_to $((x + w / 2)) $((y + h - up)) && sleep 0.2 && seat click 1
}

# The program's visible windows, one id a line, sorted.
program_windows() { find_windows --onlyvisible --class quillmarsh 2>/dev/null | sort; }

# The left edge tab (the program's narrow window along the left screen edge), or nothing.
left_tab() {
  local w x y ww wh
  for w in $(program_windows); do
    read -r x y ww wh < <(window_box "$w")
    [ "$x" -eq 0 ] && [ "$ww" -lt "$wh" ] && { echo "$w"; return 0; }
  done
  return 1
}

# Waits for a visible window of the program that is not among BEFORE (a list from program_windows) and WIDTH wide
# (any width when 0), wiggling the pointer on the spot now and then, and prints its id.
await_new_window() {
  local before=$1 width=$2 w x y ww wh
  for _ in $(seq 60); do
    for w in $(comm -13 <(echo "$before") <(program_windows)); do
      read -r x y ww wh < <(window_box "$w")
      { [ "$width" -eq 0 ] || [ "$ww" -eq "$width" ]; } && { echo "$w"; return 0; }
    done
    seat mousemove_relative -- 1 0; sleep 0.1; seat mousemove_relative -- -1 0; sleep 0.1
  done
  return 1
}

# The program's visible window that is neither the control panel nor the tray icon and lies at X Y, or nothing.
window_at() {
  local w x y ww wh
  for w in $(program_windows); do
    read -r x y ww wh < <(window_box "$w")
    [ "$1" -ge "$x" ] && [ "$1" -lt $((x + ww)) ] && [ "$2" -ge "$y" ] && [ "$2" -lt $((y + wh)) ] && { echo "$w"; return 0; }
  done
  return 1
}

# A stored tile set of one shelf tile of 2 by 2 cells at the first cell, as the program writes it (base64 of its JSON).
shelf_tile_set() {
  local tile record
  tile='{"type":"stash","id":"5E1F0000-0000-4000-8000-000000000001","size":{"width":2,"height":2},'
  tile+='"position":{"x":0,"y":0},"tint":"blue"}'
  record='{"tileId":"5E1F0000-0000-4000-8000-000000000001","id":"5E1F0000-0000-4000-8000-000000000002"}'
  printf '{"folderTiles":[],"stashTiles":[%s],"scriptTiles":[],"tiles":[%s]}' "$record" "$tile" | base64 -w0
}

# The shelf's pile (where a drag out starts) sits above the tile's centre, over the count line.
shelf_pile() { local x y; read -r x y < <(tile_centre 0 0); echo "$x $((y - $(pt 9)))"; }

# The inside of the tile's face as a picture (its rounded edge, drawn over the panel's background, left out), for
# comparing what the tile shows before and after.
tile_face() {
  local x y side
  read -r x y < <(tile_centre 0 0)
  side=$(pt 64)
  import -window root -crop "${side}x$side+$((x - side / 2))+$((y - side / 2))" "$DESKTOP_WORK/$1.png" 2>/dev/null
}
same_face() { [ "$(compare -metric AE -fuzz 5% "$DESKTOP_WORK/$1.png" "$DESKTOP_WORK/$2.png" null: 2>&1)" = 0 ]; }

# Parks the file manager's rows 2 and 3 (a.txt, b.bin) on the shelf.
park_files() {
  tile_face before-park
  select_rows 2 3
  drag_rows_to_tile 2 0 0 || fail "the pointer did not get to the shelf"
  sleep 1
  tile_face parked
  ! same_face before-park parked || fail "the shelf shows no parked files"
}

# Drags the shelf's pile onto the file manager's row INDEX, a folder.
drag_shelf_to_row() {
  local sx sy tx ty
  read -r sx sy < <(shelf_pile)
  read -r tx ty < <(fm_row "$1")
  drag_from_to "$sx" "$sy" "$tx" "$ty"
}

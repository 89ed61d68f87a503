#!/usr/bin/env bash
# Another program drags a file onto a folder tile and rests there: the tile's subfolder menu opens; resting on a row
# opens the next level, and a drop on a second-level row puts the file into that folder. Plain, it copies (the
# setting says copy); with Alt held at the drop it moves, and the source is gone once the copy is in place.
#   folder_menu.sh PATH_TO_DRAG_SOURCE PATH_TO_FOLDER_TILE_HOST
set -euo pipefail
source_bin=$1
host_bin=$2
for tool in xdotool Xvfb python3; do command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }; done

work=$(mktemp -d /tmp/quillmarsh-e2e-XXXXXX)
mkdir -p "$work/config" "$work/runtime"; chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
xvfb_pid="" host_pid="" source_pid=""
if [ -z "${DISPLAY:-}" ]; then
  n=160; while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
cleanup() {
  set +e
  xdotool keyup alt 2>/dev/null
  xdotool mouseup 1 2>/dev/null
  for pid in "$source_pid" "$host_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
  true
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.log "$work"/*.err; do echo "--- $f"; cat "$f"; done; exit 1; }

source "$(dirname "$0")/pointer_helpers.sh"
# The frame "X Y W H" of the visible menu level titled $1 (a level is titled with its folder's name).
level_frame() {
  local id
  id=$(find_windows --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  xdotool getwindowgeometry --shell "$id" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}
# The centre "X Y" of the row that shows folder $2 in the level of folder $1 ($3: that level's frame); rows come in
# the folder's own order, 22 pixels each below a 5-pixel margin.
row_centre() {
  local index
  index=$(python3 -c '
import os, sys
d = sys.argv[1]
names = [e.name for e in os.scandir(d) if e.is_dir(follow_symlinks=False) and not e.name.startswith(".")]
print(names.index(sys.argv[2]))' "$1" "$2")
  set -- $3
  echo "$(($1 + $3 / 2)) $(($2 + 5 + index * 22 + 11))"
}

# Drags $1 from the source onto the tile, into the menu and down to folder Projects/$2; $3 = "alt" holds Alt at the
# drop.
drag_into() {
  local file=$1 target=$2 alt=${3:-} sx sy tx ty frame rx ry cframe cx cy
  : >"$work/source.log"
  "$source_bin" --at 100,100 "$file" >"$work/source.log" 2>"$work/source.err" & source_pid=$!
  wait_for 'grep -q ^ready "$work/source.log"' || fail "the drag source did not show"
  read -r sx sy < <(centre_of "$work/source.log")
  read -r tx ty < <(centre_of "$work/host.log")
  glide_to "$sx" "$sy" || fail "the pointer did not reach the source"
  xdotool mousedown 1
  sleep 0.3
  glide_to "$tx" "$ty" || fail "the pointer did not reach the tile"
  for step in 2 -2; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
  # Resting on the tile past the hover delay (1 second) opens its subfolder menu.
  wait_for 'frame=$(level_frame fav)' || fail "no subfolder menu opened while the drag rested on the tile"
  frame=$(level_frame fav)
  read -r rx ry < <(row_centre "$work/fav" Projects "$frame")
  # Into the menu sideways, then to the row.
  glide_to "$rx" "$ty" && glide_to "$rx" "$ry" || fail "the pointer did not reach the row"
  for step in 2 -2; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
  wait_for 'cframe=$(level_frame Projects)' || fail "no second level opened on the Projects row"
  cframe=$(level_frame Projects)
  read -r cx cy < <(row_centre "$work/fav/Projects" "$target" "$cframe")
  glide_to "$cx" "$ry" && glide_to "$cx" "$cy" || fail "the pointer did not reach the second-level row"
  for step in 2 -2; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
  [ "$alt" = alt ] && { xdotool keydown alt; sleep 0.1; xdotool mousemove_relative -- 1 0; sleep 0.1; }
  xdotool mouseup 1
  [ "$alt" = alt ] && { sleep 0.1; xdotool keyup alt; }
  wait_for 'grep -q ^action "$work/source.log"' || fail "the drag source got no answer"
  grep -qx "action copy" "$work/source.log" || fail "the source was told: $(grep ^action "$work/source.log")"
  wait "$source_pid" 2>/dev/null; source_pid=""
  # The whole menu closes after the drop.
  wait_for '! level_frame fav >/dev/null && ! level_frame Projects >/dev/null' || fail "the menu stayed open after the drop"
}

mkdir -p "$work/fav/Projects/Alpha" "$work/fav/Projects/Beta/inner" "$work/fav/Photos" "$work/fav/.hidden/x"
echo "quarterly numbers" > "$work/report.txt"
echo "minutes" > "$work/notes.txt"
"$host_bin" --at 500,300 --default-action copy "$work/fav" >"$work/host.log" 2>"$work/host.err" & host_pid=$!
wait_for 'grep -q ^ready "$work/host.log"' || fail "the folder tile did not show"

drag_into "$work/report.txt" Beta
wait_for '[ -f "$work/fav/Projects/Beta/report.txt" ]' || fail "the file did not land in Projects/Beta"
cmp -s "$work/report.txt" "$work/fav/Projects/Beta/report.txt" || fail "the copy differs"
[ -f "$work/report.txt" ] || fail "a plain drop (setting: copy) removed the source"

drag_into "$work/notes.txt" Alpha alt
wait_for '[ -f "$work/fav/Projects/Alpha/notes.txt" ] && [ ! -e "$work/notes.txt" ]' || fail "Alt at the drop did not move the file into Projects/Alpha"
[ "$(cat "$work/fav/Projects/Alpha/notes.txt")" = minutes ] || fail "the moved file differs"
echo "1 passed, 0 failed"
exit 0

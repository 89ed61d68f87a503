#!/usr/bin/env bash
# GNOME Files (nautilus, GTK 4) beside the program, with the real pointer.
#   drop:  a file dragged from a nautilus window onto a folder tile is copied into the tile's folder, byte for byte,
#          and stays as it was in its own folder.
#   shelf: files parked on a shelf and dragged into a nautilus window are copied there by nautilus, byte for byte,
#          and the shelf empties once nautilus has them.
#   journey_gnome_files.sh PROGRAM drop|shelf
source "$(dirname "$0")/journey_lib.sh"
mode=${2:-drop}

# The window nautilus shows: on the left of the control panel, clear of it and of the other file manager.
NAUTILUS_BOX=(5 40 520 420)

# The centre "X Y" of nautilus's first item (icon view, sorted by name) and of an empty spot below its items.
nautilus_first_item() { local x y w h; read -r x y w h < <(window_box "$NAUTILUS_WINDOW"); echo "$((x + 112)) $((y + 118))"; }
nautilus_empty_spot() { local x y w h; read -r x y w h < <(window_box "$NAUTILUS_WINDOW"); echo "$((x + w / 2)) $((y + h - 80))"; }

if [ "$mode" = shelf ]; then
  # The user keeps one shelf tile of 2 by 2 cells.
  export DESKTOP_SETTINGS='"defaultAction": {"int": 0}, "tc": {"data": "'"$(shelf_tile_set)"'"}'
fi
desktop_start || fail "the desktop did not start"
gnome=$DESKTOP_WORK/gnome
mkdir -p "$gnome"

if [ "$mode" = drop ]; then
  make_folder_tile 1 "$FILES/Outbox"
  head -c 2000000 /dev/urandom >"$gnome/c.bin"
  before=$(sha256sum "$gnome/c.bin")
  nautilus_start "$gnome" "${NAUTILUS_BOX[@]}" || fail "nautilus did not start"
  sleep 1
  desktop_shot "$journey_name-$mode-start"
  read -r sx sy < <(nautilus_first_item)
  read -r tx ty < <(tile_centre 0 0)
  drag_from_to "$sx" "$sy" "$tx" "$ty" || fail "the pointer did not get to the tile"
  desktop_shot "$journey_name-$mode-dropped"
  wait_for 'cmp -s "$gnome/c.bin" "$FILES/Outbox/c.bin"' ||
    fail "the file dragged from nautilus did not arrive whole: $(ls -l "$FILES/Outbox")"
  [ "$(sha256sum "$gnome/c.bin")" = "$before" ] || fail "the dragged file changed in its own folder"
else
  wait_for 'stored_settings | grep -q "\"tc\""' || fail "the tile set was not kept"
  nautilus_start "$gnome" "${NAUTILUS_BOX[@]}" || fail "nautilus did not start"
  sleep 1
  before=$(cd "$FILES" && sha256sum a.txt b.bin)
  tile_face empty
  park_files
  desktop_shot "$journey_name-$mode-parked"
  read -r sx sy < <(shelf_pile)
  read -r tx ty < <(nautilus_empty_spot)
  drag_from_to "$sx" "$sy" "$tx" "$ty" || fail "the pointer did not get to nautilus"
  desktop_shot "$journey_name-$mode-dropped"
  wait_for 'cmp -s "$FILES/a.txt" "$gnome/a.txt" && cmp -s "$FILES/b.bin" "$gnome/b.bin"' ||
    fail "nautilus did not copy the parked files: $(ls -l "$gnome")"
  [ "$(cd "$FILES" && sha256sum a.txt b.bin)" = "$before" ] || fail "the parked files changed in their own folder"
  # Nautilus reports the drop taken once it has the files: well before the wait for its report would end.
  wait_for 'tile_face emptied; same_face empty emptied' || fail "the shelf did not empty after its files were delivered"
fi
journey_end

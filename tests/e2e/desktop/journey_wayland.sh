#!/usr/bin/env bash
# The program in a Wayland session: weston with Xwayland (see tools/desktop/desktop.sh), the file manager an X11
# program on Xwayland. The program starts on XWayland and shows its control panel, leaves the edge tabs off, and files
# dragged from the file manager onto a folder tile are copied there, the file manager's own files as they were.
export DESKTOP_SESSION=wayland
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
desktop_shot "$journey_name-started"
! find_windows --onlyvisible --name '^Quillmarsh Tab$' >/dev/null 2>&1 || fail "an edge tab is shown"

make_folder_tile 1 "$FILES/Outbox"
before=$(cd "$FILES" && sha256sum a.txt b.bin)
select_rows 2 3
# tile_centre is where weston shows the tile, which can be away from where the panel's frame on Xwayland says.
read -r tx ty < <(tile_centre 0 0)
read -r sx sy < <(fm_row 2)
drag_from_to "$sx" "$sy" "$tx" "$ty" || fail "the pointer did not get to the tile"
wait_for '[ "$(cd "$FILES/Outbox" && sha256sum a.txt b.bin 2>/dev/null)" = "$before" ]' ||
  fail "the files in the folder are not the dragged ones: $(ls -l "$FILES/Outbox")"
[ "$(cd "$FILES" && sha256sum a.txt b.bin)" = "$before" ] || fail "the file manager's own files changed"
journey_end

#!/usr/bin/env bash
# Files dragged from the file manager onto a folder tile are copied into its folder, byte for byte, and the file
# manager's own files stay as they were; the toolbar's progress symbol opens the transfer list with the job.
# With "move" as the second argument Alt is held at the drop: the files are moved, and each source is gone only
# once its copy is complete.
#   journey_drop_on_folder_tile.sh PROGRAM [copy|move]
source "$(dirname "$0")/journey_lib.sh"
mode=${2:-copy}
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"

before=$(cd "$FILES" && sha256sum a.txt b.bin)
select_rows 2 3
if [ "$mode" = move ]; then
  drag_rows_to_tile 2 0 0 alt || fail "the pointer did not get to the tile"
else
  drag_rows_to_tile 2 0 0 || fail "the pointer did not get to the tile"
fi
desktop_shot "$journey_name-$mode-dropped"

wait_for '[ "$(cd "$FILES/Outbox" && sha256sum a.txt b.bin 2>/dev/null)" = "$before" ]' ||
  fail "the files in the folder are not the dragged ones: $(ls -l "$FILES/Outbox")"
if [ "$mode" = move ]; then
  wait_for '[ ! -e "$FILES/a.txt" ] && [ ! -e "$FILES/b.bin" ]' || fail "the moved files are still in the source folder"
else
  [ "$(cd "$FILES" && sha256sum a.txt b.bin)" = "$before" ] || fail "the file manager's own files changed"
fi

# The progress symbol at the toolbar's leading end opens the transfer list.
read -r px py pw ph < <(window_box "$(panel_window)")
windows_before=$(find_windows --onlyvisible --class quillmarsh | wc -l)
glide_to $((px + $(pt 17))) $((py + ph - $(pt 16))) && seat click 1
wait_for '[ "$(find_windows --onlyvisible --class quillmarsh | wc -l)" -gt "$windows_before" ]' ||
  fail "the transfer list did not open"
sleep 0.5
desktop_shot "$journey_name-$mode-transfers"
journey_end

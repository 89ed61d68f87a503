#!/usr/bin/env bash
# Another program's drag onto a folder tile, from a source that is not a file manager, with Alt held at the drop
# (which moves under the desktop's setting, copy):
#   copy-only  the source allows only a copy: the file is copied into the folder and stays where it was, and the
#              source hears "copy";
#   web-link   the source offers the file as a browser offers a link ("text/x-moz-url" alone): the tile refuses it,
#              the file stays where it was and nothing arrives, and the log says once what the drag carried.
#   journey_foreign_source.sh PROGRAM DRAG_SOURCE copy-only|web-link
source "$(dirname "$0")/journey_lib.sh"
drag_source=$2
mode=$3
export QUILL_ENV="QT_LOGGING_RULES=quillmarsh=true"
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"

mkdir -p "$DESKTOP_WORK/elsewhere"
printf 'holiday photo\n' >"$DESKTOP_WORK/elsewhere/photo.txt"
options=(--offer copy)
[ "$mode" = web-link ] && options=(--web-link)
"$drag_source" --at 40,$((SCREEN_H - 200)) "${options[@]}" "$DESKTOP_WORK/elsewhere/photo.txt" \
  >"$DESKTOP_WORK/logs/source.log" 2>&1 & desktop_pids+=($!)
wait_for 'source_window=$(find_windows --onlyvisible --name quill-drag-source 2>/dev/null | head -1); [ -n "$source_window" ]' ||
  fail "the drag source did not show"
sleep 0.5
read -r sx sy sw sh < <(window_box "$source_window")
read -r tx ty < <(tile_centre 0 0)
drag_from_to $((sx + sw / 2)) $((sy + sh / 2)) "$tx" "$ty" alt || fail "the pointer did not get to the tile"
desktop_shot "$journey_name-$mode-dropped"

wait_for 'grep -q ^action "$DESKTOP_WORK/logs/source.log"' || fail "the drag source heard no answer"
answer=$(grep ^action "$DESKTOP_WORK/logs/source.log")
if [ "$mode" = copy-only ]; then
  [ "$answer" = "action copy" ] || fail "the source heard \"$answer\""
  wait_for 'cmp -s "$FILES/Outbox/photo.txt" "$DESKTOP_WORK/elsewhere/photo.txt"' ||
    fail "the file was not copied into the folder: $(ls -l "$FILES/Outbox")"
  sleep 1
  [ "$(cat "$DESKTOP_WORK/elsewhere/photo.txt" 2>/dev/null)" = "holiday photo" ] || fail "the source's file was moved"
else
  [ "$answer" = "action ignore" ] || fail "the source heard \"$answer\""
  wait_for 'grep -q "Refused a drag without local files: it carried a web link (text/x-moz-url" "$DESKTOP_WORK/logs/quillmarsh.log"' ||
    fail "the log does not tell of the refused drag"
  sleep 1
  [ "$(cat "$DESKTOP_WORK/elsewhere/photo.txt" 2>/dev/null)" = "holiday photo" ] || fail "the linked file was moved"
  [ -z "$(ls -A "$FILES/Outbox")" ] || fail "the folder received something: $(ls -l "$FILES/Outbox")"
  [ "$(grep -c "Refused a drag without local files" "$DESKTOP_WORK/logs/quillmarsh.log")" -eq 1 ] ||
    fail "the refused drag was told of more than once: $(grep "Refused a drag" "$DESKTOP_WORK/logs/quillmarsh.log")"
fi
journey_end

#!/usr/bin/env bash
# The sound at the end of a copy, seen from outside: a file dropped on a folder tile is copied, and the program's log
# says at most one thing about the sound. "without" the sound module the program still copies, and its one line says
# the back end is missing; "with" it, no line says so (on this desktop, which has no audio device, the one line says
# there is no output).
#   journey_sound.sh PROGRAM with|without
source "$(dirname "$0")/journey_lib.sh"
module=$2
# The routine log lines on stderr, which the desktop keeps in the program's log.
export QUILL_ENV="QT_LOGGING_RULES=quillmarsh=true"
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"

select_rows 2 2
drag_rows_to_tile 2 0 0 || fail "the pointer did not get to the tile"
wait_for 'cmp -s "$FILES/a.txt" "$FILES/Outbox/a.txt"' || fail "the dropped file was not copied"
log=$DESKTOP_WORK/logs/quillmarsh.log
missing="[Sound] Sound back end not loaded"
if [ "$module" = without ]; then
  wait_for 'grep -qF "$missing" "$log"' || fail "no line says that the sound back end is missing"
else
  # The job has ended: its sound was asked for, and a missing back end would have said so at once.
  sleep 1
  ! grep -F "$missing" "$log" || fail "the sound back end did not load"
fi
[ "$(grep -cF "[Sound]" "$log")" -le 1 ] || fail "more than one line about the sound: $(grep -F "[Sound]" "$log")"
echo "the sound's log line: $(grep -F "[Sound]" "$log" || echo none)"
journey_end

#!/usr/bin/env bash
# Files dragged from another program onto a shelf tile are parked there; a drag out cancelled with Escape keeps them,
# and so does one onto a target that accepts the drag and then fails the drop; dragging the shelf onto a drop target
# in a third program delivers them as a uri-list, newest first, and empties the shelf. No parked file is touched on
# disk.
#   shelf_park_and_drag_out.sh PATH_TO_DRAG_SOURCE PATH_TO_SHELF_WINDOW PATH_TO_DROP_TARGET
set -euo pipefail
source_bin=$1
shelf_bin=$2
target_bin=$3
for tool in xdotool Xvfb; do command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }; done
. "$(dirname "$0")/display.sh"

work=$(mktemp -d /tmp/quillmarsh-e2e-XXXXXX)
mkdir -p "$work/config" "$work/runtime" "$work/files"; chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
pids=()
trap stop_all EXIT
start_display

a="$work/files/first notes.txt"; b="$work/files/second;draft.txt"; c="$work/files/third\$copy.txt"
echo "one" > "$a"; echo "two" > "$b"; echo "three" > "$c"
touch -d '2020-01-02 03:04:05' "$a" "$b" "$c"
before=$(cd "$work/files" && ls -l --time-style=full-iso && md5sum ./*)

"$shelf_bin" --at 500,300 >"$work/shelf.log" 2>"$work/shelf.err" & pids+=("$!")
wait_for 'grep -q ^ready "$work/shelf.log"' || { echo "FAIL: the shelf did not show"; cat "$work/shelf.err"; exit 1; }
read -r hx hy < <(centre_of "$work/shelf.log")

# Two drops from another program: first one file, then two more.
drop_on_shelf() {
  local log=$1; shift
  "$source_bin" --at 100,100 "$@" >"$log" 2>"$log.err" & pids+=("$!")
  wait_for "grep -q ^ready '$log'" || { echo "FAIL: the drag source did not show"; cat "$log.err"; exit 1; }
  read -r sx sy < <(centre_of "$log")
  drag_between "$sx" "$sy" "$hx" "$hy" || exit 1
  wait_for "grep -q ^action '$log'" || { echo "FAIL: the drag source got no answer"; cat "$work"/*.log; exit 1; }
  grep -qx "action copy" "$log" || { echo "FAIL: the shelf answered: $(grep ^action "$log")"; exit 1; }
}
drop_on_shelf "$work/source1.log" "$a"
drop_on_shelf "$work/source2.log" "$b" "$c"
# The source hears the answer before the shelf has logged what it parked.
wait_for 'grep -qxF "shelf 3 $a|$b|$c" "$work/shelf.log"' || { echo "FAIL: the shelf holds:"; cat "$work/shelf.log"; exit 1; }

# Another program with a tile to drop on.
"$target_bin" --at 800,300 >"$work/target.log" 2>"$work/target.err" & pids+=("$!")
wait_for 'grep -q ^ready "$work/target.log"' || { echo "FAIL: the drop target did not show"; cat "$work/target.err"; exit 1; }
read -r tx ty < <(centre_of "$work/target.log")

# A drag out cancelled with Escape over the target: everything stays parked and the target gets nothing.
focus_window quill-shelf-window || { echo "FAIL: the shelf window could not take the keyboard"; exit 1; }
drag_and_escape "$hx" "$hy" "$tx" "$ty" || exit 1
wait_for 'grep -qx "drag ended ignore" "$work/shelf.log"' || { echo "FAIL: the cancelled drag did not end"; cat "$work"/*.log; exit 1; }
sleep 0.5
[ "$(grep -c ^shelf "$work/shelf.log")" = 2 ] || { echo "FAIL: the cancel changed the shelf:"; cat "$work/shelf.log"; exit 1; }
! grep -q ^received "$work/target.log" || { echo "FAIL: the target got a cancelled drag:"; cat "$work/target.log"; exit 1; }

# Well within the time the shelf gives a target to report how its drop ended (ten seconds): a report seen this soon
# came from the target.
soon() { for _ in $(seq 50); do eval "$1" && return 0; sleep 0.1; done; return 1; }

# Dragged out onto a target that accepts the drag and then fails the drop: the drag ends as a copy, the target's
# report says it failed, and everything stays parked.
"$target_bin" --at 800,520 --refuse >"$work/refusing.log" 2>"$work/refusing.err" & pids+=("$!")
wait_for 'grep -q ^ready "$work/refusing.log"' || { echo "FAIL: the refusing target did not show"; cat "$work/refusing.err"; exit 1; }
read -r rx ry < <(centre_of "$work/refusing.log")
drag_between "$hx" "$hy" "$rx" "$ry" || exit 1
wait_for '[ "$(grep -c "^drag ended" "$work/shelf.log")" -ge 2 ]' || { echo "FAIL: the drag out did not end"; cat "$work"/*.log; exit 1; }
grep -qx "drag ended copy" "$work/shelf.log" || { echo "FAIL: the refusing target answered:"; cat "$work/shelf.log"; exit 1; }
soon 'grep -q "^drop finished" "$work/shelf.log"' || { echo "FAIL: no report of the failed drop"; cat "$work"/*.log; exit 1; }
grep -qx "drop finished failed" "$work/shelf.log" || { echo "FAIL: the failed drop was reported as:"; cat "$work/shelf.log"; exit 1; }
sleep 0.3
[ "$(grep -c ^shelf "$work/shelf.log")" = 2 ] || { echo "FAIL: the failed drop changed the shelf:"; cat "$work/shelf.log"; exit 1; }

# Dragged out onto the target: it receives the files newest first and answers copy (a tile never lets its source
# delete what it was given), reports success, and the shelf empties.
drag_between "$hx" "$hy" "$tx" "$ty" || exit 1
wait_for '[ "$(grep -c "^drag ended" "$work/shelf.log")" -ge 3 ]' || { echo "FAIL: the drag out did not end"; cat "$work"/*.log; exit 1; }
[ "$(grep -c "^drag ended copy" "$work/shelf.log")" = 2 ] || { echo "FAIL: the target answered:"; cat "$work/shelf.log"; exit 1; }
soon 'grep -qx "drop finished ok" "$work/shelf.log"' || { echo "FAIL: no report of the drop's success"; cat "$work"/*.log; exit 1; }
soon 'grep -q "^shelf 0" "$work/shelf.log"' || { echo "FAIL: the shelf was not emptied"; cat "$work"/*.log; exit 1; }
wait_for '[ "$(grep -c ^received "$work/target.log")" -ge 3 ]' || true
received=$(grep ^received "$work/target.log" || true)
expected=$(printf 'received %s\nreceived %s\nreceived %s' "$c" "$b" "$a")
[ "$received" = "$expected" ] || { echo "FAIL: the target received:"; cat "$work/target.log" "$work/shelf.log"; exit 1; }

after=$(cd "$work/files" && ls -l --time-style=full-iso && md5sum ./*)
[ "$before" = "$after" ] || { echo "FAIL: the parked files changed on disk"; diff <(echo "$before") <(echo "$after"); exit 1; }
echo "1 passed, 0 failed"
exit 0

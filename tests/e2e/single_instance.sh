#!/usr/bin/env bash
# A second launch hands over to the running copy and exits 0; the running copy shows its control panel again.
#   single_instance.sh PATH_TO_QUILLMARSH
set -euo pipefail
bin=$1
source "$(dirname "$0")/display_lib.sh"

# The control panel by its title (the edge tabs are windows of the program too).
panel() { visible_window Quillmarsh; }

"$bin" >"$work/first.log" 2>&1 & app_pid=$!
# With no tray host the first launch shows the control panel.
wait_for '[ -n "$(panel)" ]' || { echo "FAIL: the first copy shows no control panel"; exit 1; }
window=$(panel)
xdotool windowunmap --sync "$window"
wait_for '[ -z "$(panel)" ]' || { echo "FAIL: the panel could not be hidden"; exit 1; }

timeout 20 "$bin" >"$work/second.log" 2>&1; status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the second copy exited with $status"; exit 1; }
kill -0 "$app_pid" || { echo "FAIL: the first copy is gone"; exit 1; }
wait_for '[ -n "$(panel)" ]' || { echo "FAIL: the first copy did not show its panel"; exit 1; }
[ ! -s "$work/first.log" ] && [ ! -s "$work/second.log" ] || { echo "FAIL: the program wrote to the console"; cat "$work"/*.log; exit 1; }
echo "1 passed, 0 failed"
exit 0

#!/usr/bin/env bash
# The recorded "showPanel" combination, pressed and released, hides the control panel and shows it again, once per
# release.
#   shortcut.sh PATH_TO_QUILLMARSH
set -euo pipefail
source "$(dirname "$0")/display_lib.sh"

write_settings '"shortcut_showPanel": {"string": "Ctrl+Alt+K"}'
start_program "$1"

xdotool key --clearmodifiers ctrl+alt+k
wait_for '[ -z "$(visible_window Quillmarsh)" ]' || fail "the shortcut did not hide the control panel"
xdotool keydown ctrl+alt+k; sleep 0.3
# Held down: one toggle, at the release.
[ -z "$(visible_window Quillmarsh)" ] || fail "the panel toggled before the keys were released"
# Let go as a hand does, Control and Alt before K; K held long enough repeats without them in between.
xdotool keyup ctrl+alt+k
wait_for '[ -n "$(visible_window Quillmarsh)" ]' || fail "the shortcut did not show the control panel again"
sleep 0.3
[ -n "$(visible_window Quillmarsh)" ] || fail "one press toggled more than once"
[ ! -s "$work/app.log" ] || fail "the program wrote to the console"
echo "1 passed, 0 failed"

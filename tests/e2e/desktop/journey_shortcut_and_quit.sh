#!/usr/bin/env bash
# The "showPanel" shortcut recorded in the settings window hides and shows the control panel; "Quit Quillmarsh" in
# the tray menu ends the program, and the tiles are still there at the next start.
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
wait_for 'tray_icon >/dev/null' || fail "no tray icon in the tray"
make_folder_tile 0 "$FILES/Inbox"

tray_menu_choose 36
wait_for 'settings=$(xdotool search --onlyvisible --name "^Settings$" | head -1); [ -n "$settings" ]' ||
  fail "the settings window did not open"
sleep 0.5
read -r sx sy sw sh < <(window_box "$settings")
glide_to $((sx + 411)) $((sy + 110)) && xdotool click 1
sleep 0.5
xdotool key ctrl+alt+k
wait_for 'stored_settings | grep -q "shortcut_showPanel"' || fail "the recorded shortcut was not stored"
desktop_shot "$journey_name-recorded"

xdotool key ctrl+alt+k
wait_for '! panel_window >/dev/null' || fail "the shortcut did not hide the panel"
xdotool key ctrl+alt+k
wait_for 'panel_window >/dev/null' || fail "the shortcut did not show the panel again"

tray_menu_choose 12
wait_for '! kill -0 "$QUILL_PID" 2>/dev/null' || fail "Quit did not end the program"
wait "$QUILL_PID" || fail "the program ended with status $?"
QUILL_PID=""
stored_settings | grep -q "file://$FILES/Inbox/" || fail "the folder tile was lost at quit"

# The next start shows the tile again.
"$QUILL_BIN" >>"$DESKTOP_WORK/logs/quillmarsh.log" 2>&1 & QUILL_PID=$!
wait_for 'panel_window >/dev/null' || fail "the program did not start again"
journey_end

#!/usr/bin/env bash
# The "showPanel" shortcut recorded in the settings window hides and shows the control panel, tried out at once in
# the settings window and again after it is closed; "Quit Quillmarsh" in the tray menu ends the program with status
# 0, and the tiles and the shortcut are still there at the next start.
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
wait_for 'tray_icon >/dev/null' || fail "no tray icon in the tray"
make_folder_tile 0 "$FILES/Inbox"
panel=$(panel_window)
panel_shown() { program_windows | grep -qx "$panel"; }

# Presses the shortcut once and waits for the control panel to be shown (1) or hidden (0).
press_shortcut() {
  seat key ctrl+alt+k
  if [ "$1" = 1 ]; then wait_for 'panel_shown'; else wait_for '! panel_shown'; fi
}

tray_menu_choose 36
wait_for 'settings=$(find_windows --onlyvisible --name "^Settings$" | head -1); [ -n "$settings" ]' ||
  fail "the settings window did not open"
sleep 0.5
# The "Panel Shortcut" recorder: a click, then the combination on the keyboard.
read -r sx sy sw sh < <(window_box "$settings")
glide_to $((sx + 411)) $((sy + 110)) && seat click 1
sleep 0.3
seat key ctrl+alt+k
wait_for 'stored_settings | grep -q "\"Ctrl+Alt+K\""' || fail "the recorded shortcut was not stored"
desktop_shot "$journey_name-recorded"

# Tried out at once, the recorder still focused: the key goes to the shortcut, which hides and shows the panel.
press_shortcut 0 || fail "the shortcut did not hide the panel"
press_shortcut 1 || fail "the shortcut did not show the panel again"
# The settings window closed as the window manager does it (Alt+F4 on the active window).
xdotool windowactivate --sync "$settings" && seat key alt+F4
wait_for '! find_windows --onlyvisible --name "^Settings$" >/dev/null' || fail "the settings window did not close"
stored_settings | grep -q '"Ctrl+Alt+K"' || fail "trying the shortcut out in the settings window forgot it"
press_shortcut 0 || fail "the shortcut did not hide the panel after the settings window closed"
press_shortcut 1 || fail "the shortcut did not show the panel after the settings window closed"
desktop_shot "$journey_name-shown"

tray_menu_choose 12
wait_for '! kill -0 "$QUILL_PID" 2>/dev/null' || fail "Quit did not end the program"
status=0; wait "$QUILL_PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
QUILL_PID=""
stored_settings | grep -q "file://$FILES/Inbox/" || fail "the folder tile was lost at quit"
stored_settings | grep -q '"Ctrl+Alt+K"' || fail "the shortcut was lost at quit"

# The next start finds both: its tray icon, and the shortcut shows the panel with the tile.
"$QUILL_BIN" >>"$DESKTOP_WORK/logs/quillmarsh.log" 2>&1 & QUILL_PID=$!
wait_for 'tray_icon >/dev/null' || fail "the program did not start again"
if ! panel_window >/dev/null; then
  seat key ctrl+alt+k
  wait_for 'panel_window >/dev/null' || fail "the shortcut did not show the panel after the next start"
fi
journey_end

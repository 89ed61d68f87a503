#!/usr/bin/env bash
# First run: the tray icon appears, the empty panel shows, and a folder dragged from the file manager onto the empty
# panel becomes a folder tile.
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"

wait_for 'tray_icon >/dev/null' || fail "no tray icon in the tray"
desktop_shot "$journey_name-empty"

make_folder_tile 0 "$FILES/Inbox"
journey_end

#!/usr/bin/env bash
# Starts the test desktop by hand and keeps it until Enter is pressed: a private display with a window manager, a
# tray, the program with a private configuration and a real file manager on a generated folder.
#   tools/test-desktop.sh [WORK_FOLDER]
# Environment: QUILL_BIN (default build/quillmarsh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QUILL_BIN=${QUILL_BIN:-$root/build/quillmarsh}
export DESKTOP_WORK=${1:-$(mktemp -d /tmp/quillmarsh-desktop-XXXXXX)}
source "$root/tools/desktop/desktop.sh"
desktop_start
echo "desktop on DISPLAY=$DISPLAY; files in $FILES; configuration in $XDG_CONFIG_HOME"
echo "screenshot: DISPLAY=$DISPLAY import -window root shot.png"
read -r -p "Press Enter to stop. " _

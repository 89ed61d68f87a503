# Shared start of every desktop journey: the test desktop with the program under test, and the checks they share.
#   journey_*.sh PATH_TO_PROGRAM
set -euo pipefail
journey_name=$(basename "$0" .sh)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
export QUILL_BIN=$1
export DESKTOP_WORK=$(mktemp -d /tmp/quillmarsh-journey-XXXXXX)
# Screenshots stay after the run, next to the test's build folder.
export DESKTOP_ARTIFACTS=${JOURNEY_ARTIFACTS:-$PWD/journey-shots}
source "$root/tools/desktop/desktop.sh"

fail() {
  echo "FAIL: $*"
  desktop_shot "$journey_name-failed"
  desktop_logs
  exit 1
}

journey_end() {
  desktop_shot "$journey_name"
  desktop_stop
  rm -rf "$DESKTOP_WORK"
  echo "1 passed, 0 failed"
}

# The program's stored settings, as one text (tile sets, bookmarks, frames).
stored_settings() { cat "$XDG_CONFIG_HOME"/quillmarsh/*.json 2>/dev/null; }

# Drags the file manager's row INDEX onto the control panel's point (dx, dy) from its top-left corner.
drag_row_to_panel() {
  local row=$1 dx=$2 dy=$3 key=${4:-} px py pw ph sx sy
  read -r px py pw ph < <(window_box "$(panel_window)")
  read -r sx sy < <(fm_row "$row")
  drag_from_to "$sx" "$sy" $((px + dx)) $((py + dy)) "$key"
}

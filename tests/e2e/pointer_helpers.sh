# Helpers of the display tests that drive the pointer through XTest (sourced, not run).
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/desktop/pointer.sh"
# The "ready X Y W H" line of a helper's log, as the centre "X Y" of the frame it names.
centre_of() { awk '/^ready/ { printf "%d %d\n", $2 + $4 / 2, $3 + $5 / 2; exit }' "$1"; }

#!/usr/bin/env bash
# journey_user.sh, which runs a journey as a normal user, with this script as the journey: the journey runs as that
# user; a user it had to make is gone again once the journey ends, with its group and with what the journey left
# running as that user (as a session bus started for a program), whether the journey passed or failed; a user that
# was there before stays. Root only: skipped (77) elsewhere.
#   journey_user_removed.sh PROGRAM
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
export QUILL_BIN=$1

if [ -n "${JOURNEY_USER:-}" ]; then
  # The journey: as root this runs it again as the user and ends with its status; as the user it ends as asked.
  source "$root/tests/e2e/desktop/journey_user.sh"
  [ "$(id -un)" = "$JOURNEY_USER" ] || exit 3
  setsid sleep "$JOURNEY_LEFT_RUNNING" </dev/null >/dev/null 2>&1 &
  exit "$JOURNEY_STATUS"
fi

[ "$(id -u)" -eq 0 ] || { echo "skipped: only root can make users"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d /tmp/quillmarsh-journey-user-XXXXXX)
user=quillmarsh-journey-check-$$
# What the journey leaves running: a sleep of a length no other process has.
left_running=600.$$
# Ends what the journey left running, by its id.
end_left_running() {
  local pids
  pids=$(pgrep -x -f "sleep $left_running" || true)
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill $pids
}
trap 'end_left_running; userdel --force "$user" 2>/dev/null || true; rm -rf "$work"' EXIT

# Runs the journey as the user, ending with WANTED; fails unless it did.
journey() {
  local wanted=$1 status=0
  JOURNEY_USER=$user JOURNEY_STATUS=$wanted JOURNEY_LEFT_RUNNING=$left_running JOURNEY_ARTIFACTS=$work \
    bash "$0" "$QUILL_BIN" || status=$?
  [ "$status" -eq "$wanted" ] || fail "the journey as $user ended with $status, not $wanted"
}

for wanted in 0 1; do
  journey "$wanted"
  ! id -u "$user" >/dev/null 2>&1 || fail "the user made for a journey that ended with $wanted was left behind"
  ! getent group "$user" >/dev/null || fail "the group of the user made for the journey was left behind"
  ! pgrep -x -f "sleep $left_running" >/dev/null || fail "what the journey left running as its user still runs"
done

useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
journey 0
id -u "$user" >/dev/null 2>&1 || fail "a user that was there before the journey was removed"
end_left_running
echo "1 passed, 0 failed"

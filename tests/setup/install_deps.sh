#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for dpkg-query and apt-get:
#   a package whose triggers are pending counts as installed, and nothing is installed for it;
#   while another apt holds the package lists' lock, the update waits and tries again, and the install waits for
#   dpkg's locks, with only the missing packages; while another apt downloads, the install waits and tries again;
#   an update or an install that fails for another reason ends the script with apt's own message;
#   all of it also where the user reads apt in German.
#   install_deps.sh SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/bin" "$work/status"
# The status of a package is the file of its name, "installed" when there is none.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
package=${!#}
if [ -f "$FAKE_DIR/status/$package" ]; then cat "$FAKE_DIR/status/$package"; else printf installed; fi
FAKE
# apt-get notes its arguments; its update (install) fails as FAKE_UPDATE_FAILS (FAKE_INSTALL_FAILS) says, as often as
# FAKE_UPDATE_FAILURES (FAKE_INSTALL_FAILURES) says. Its messages are in German where the locale (or LANGUAGE, outside
# the C locale) says so, as gettext chooses them.
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_DIR/apt.log"
locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-C}}}
if [ "$locale" != C ] && [ "$locale" != POSIX ] && [[ "${LANGUAGE:-$locale}" == de* ]]; then
  FAKE_UPDATE_FAILS=${FAKE_UPDATE_FAILS/Could not get lock/Sperre konnte nicht erlangt werden:}
  FAKE_INSTALL_FAILS=${FAKE_INSTALL_FAILS/Could not get lock/Sperre konnte nicht erlangt werden:}
fi
for verb in update install; do
  [[ " $* " == *" $verb "* ]] || continue
  limit=FAKE_${verb^^}_FAILURES message=FAKE_${verb^^}_FAILS
  count=$(cat "$FAKE_DIR/$verb-failures" 2>/dev/null || echo 0)
  if [ "$count" -lt "${!limit:-0}" ]; then
    echo $((count + 1)) >"$FAKE_DIR/$verb-failures"
    echo "${!message}" >&2
    exit 100
  fi
done
FAKE
printf '#!/bin/sh\n' >"$work/bin/sleep"
chmod +x "$work/bin/"*

run() {
  rm -f "$work/apt.log" "$work/update-failures" "$work/install-failures"
  env "${reader[@]}" FAKE_DIR="$work" PATH="$work/bin:$PATH" bash "$script" >"$work/out.log" 2>&1
}

# The user as the environment gives, then one who reads German.
for reader in "" "de"; do
if [ -n "$reader" ]; then reader=(-u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 LANGUAGE=de_DE:de); else reader=(); fi
rm -f "$work"/status/*
lock_busy="E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"
download_busy="E: Could not get lock /var/cache/apt/archives/lock. It is held by process 4243 (apt-get)"

printf triggers-pending >"$work/status/cmake"
printf triggers-awaited >"$work/status/xvfb"
run || fail "with every package installed the script failed: $(cat "$work/out.log")"
[ ! -e "$work/apt.log" ] || fail "apt-get ran although every package is installed: $(cat "$work/apt.log")"

printf not-installed >"$work/status/trayer"
FAKE_UPDATE_FAILURES=3 FAKE_UPDATE_FAILS=$lock_busy run ||
  fail "the script gave up while apt was busy: $(cat "$work/out.log")"
[ "$(grep -c ' update' "$work/apt.log")" -eq 4 ] || fail "the update was not tried again: $(cat "$work/apt.log")"
install=$(grep ' install ' "$work/apt.log") || fail "nothing was installed: $(cat "$work/apt.log")"
[[ "$install" == *"DPkg::Lock::Timeout="* ]] || fail "the install does not wait for dpkg's lock: $install"
[[ "$install" == *" trayer" ]] && [[ "$install" != *cmake* ]] || fail "not only the missing package: $install"

# Another apt that only downloads holds the downloads' lock: the install waits and tries again.
FAKE_INSTALL_FAILURES=1 FAKE_INSTALL_FAILS=$download_busy run ||
  fail "the script gave up while another apt downloaded: $(cat "$work/out.log")"
[ "$(grep -c ' install ' "$work/apt.log")" -eq 2 ] || fail "the install was not tried again: $(cat "$work/apt.log")"
if FAKE_INSTALL_FAILURES=1 FAKE_INSTALL_FAILS="E: Unable to locate package trayer" run; then
  fail "an install that failed for another reason passed"
fi
grep -q "Unable to locate package trayer" "$work/out.log" || fail "apt's message was not shown: $(cat "$work/out.log")"
[ "$(grep -c ' install ' "$work/apt.log")" -eq 1 ] || fail "a failed install was tried again: $(cat "$work/apt.log")"

if FAKE_UPDATE_FAILURES=1 FAKE_UPDATE_FAILS="E: The repository is not signed." run; then
  fail "an update that failed for another reason passed"
fi
grep -q "The repository is not signed" "$work/out.log" || fail "apt's message was not shown: $(cat "$work/out.log")"
! grep -q ' install ' "$work/apt.log" || fail "the install ran after a failed update"
done
echo "1 passed, 0 failed"

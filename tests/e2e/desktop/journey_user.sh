# Runs the journey that sources it (through journey_lib.sh) as the normal user JOURNEY_USER, when that is set: as
# root, permissions never refuse anything, and the refusals real users meet go untested. The user is created when
# missing, and then removed again (with its group) once the journey ends; the program, its sound module, the box
# watcher (JOURNEY_BOX_WATCH) and the test desktop's scripts are staged where that user can read them, and the
# journey's screenshots come back to where the journey would have left them.
# Only root can become another user: elsewhere the journey is skipped (77).
if [ -n "${JOURNEY_USER:-}" ] && [ "$(id -un)" != "$JOURNEY_USER" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: only root can run this journey as the normal user $JOURNEY_USER"
    exit 77
  fi
  for tool in useradd userdel runuser; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
  done
  stage=$(mktemp -d /tmp/quillmarsh-stage-XXXXXX)
  made_user=""
  # A user made here goes again with whatever the journey left running as that user (a session bus that a program
  # started for itself), which only this run can have started; the processes that ended but that no parent collected
  # would keep a plain userdel from removing the user.
  remove_user() {
    local pids
    pids=$(ps -u "$JOURNEY_USER" -o pid= || true)
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    userdel --force "$JOURNEY_USER"
  }
  trap 'rm -rf "$stage"; [ -z "$made_user" ] || remove_user' EXIT
  if ! id -u "$JOURNEY_USER" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$JOURNEY_USER"
    made_user=yes
  fi
  chmod 755 "$stage"
  mkdir -p "$stage/bin" "$stage/repo/tools" "$stage/repo/tests/e2e" "$stage/shots"
  cp "$QUILL_BIN" "$stage/bin/"
  cp "$(dirname "$QUILL_BIN")"/libquillmarsh-sound.so "$stage/bin/" 2>/dev/null || true
  if [ -n "${JOURNEY_BOX_WATCH:-}" ]; then
    cp "$JOURNEY_BOX_WATCH" "$stage/bin/" && JOURNEY_BOX_WATCH=$stage/bin/$(basename "$JOURNEY_BOX_WATCH")
  fi
  cp -r "$root/tools/desktop" "$stage/repo/tools/"
  cp -r "$root/tests/e2e/desktop" "$stage/repo/tests/e2e/"
  chown "$JOURNEY_USER" "$stage/shots"
  artifacts=${JOURNEY_ARTIFACTS:-$PWD/journey-shots}
  status=0
  (cd "$stage" && runuser -u "$JOURNEY_USER" -- env JOURNEY_ARTIFACTS="$stage/shots" \
    JOURNEY_BOX_WATCH="${JOURNEY_BOX_WATCH:-}" bash "$stage/repo/tests/e2e/desktop/$(basename "$0")" \
    "$stage/bin/$(basename "$QUILL_BIN")" "${@:2}") || status=$?
  mkdir -p "$artifacts"
  cp "$stage"/shots/*.png "$artifacts/" 2>/dev/null || true
  exit "$status"
fi

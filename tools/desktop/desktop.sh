# The test desktop: on a private display, Xvfb, a real window manager (openbox), a tray host (trayer), the program
# with a private configuration folder, and a real GTK file manager (pcmanfm, list view) showing a generated folder.
# Source it, then call desktop_start; desktop_stop (also run on exit) takes it all down.
#
# Input:  QUILL_BIN (the program), DESKTOP_WORK (an empty folder for everything the desktop writes),
#         DESKTOP_ARTIFACTS (where desktop_shot saves screenshots; default $DESKTOP_WORK/shots),
#         QUILL_ARGS (extra program arguments), DESKTOP_SETTINGS (stored settings to start with, as the members of
#         a JSON object in the store's form, e.g. '"defaultAction": {"int": 0}').
# Output: DISPLAY, XDG_CONFIG_HOME, FILES (the folder the file manager shows), FM_WINDOW, the pids below.

desktop_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$desktop_dir/pointer.sh"

desktop_pids=()
QUILL_PID=""

desktop_require() {
  local tool
  for tool in Xvfb openbox trayer pcmanfm xdotool import; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
  done
}

# Starts a background program and remembers it for desktop_stop.
desktop_spawn() { local log=$1; shift; "$@" >"$log" 2>&1 & desktop_pids+=($!); }

desktop_start() {
  desktop_require
  : "${DESKTOP_WORK:?}" "${QUILL_BIN:?}"
  DESKTOP_ARTIFACTS=${DESKTOP_ARTIFACTS:-$DESKTOP_WORK/shots}
  mkdir -p "$DESKTOP_WORK"/{config,runtime,logs} "$DESKTOP_ARTIFACTS"
  chmod 700 "$DESKTOP_WORK/runtime"
  export XDG_CONFIG_HOME=$DESKTOP_WORK/config XDG_RUNTIME_DIR=$DESKTOP_WORK/runtime HOME=$DESKTOP_WORK
  export XDG_DATA_HOME=$DESKTOP_WORK/data XDG_CACHE_HOME=$DESKTOP_WORK/cache
  unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

  local n=180
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  desktop_spawn "$DESKTOP_WORK/logs/xvfb.log" Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp
  export DISPLAY=":$n"
  wait_for "[ -e /tmp/.X11-unix/X$n ]" || { echo "FAIL: Xvfb did not start"; return 1; }
  trap desktop_stop EXIT

  desktop_spawn "$DESKTOP_WORK/logs/openbox.log" openbox
  wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    { echo "FAIL: openbox did not start"; return 1; }
  desktop_spawn "$DESKTOP_WORK/logs/trayer.log" trayer --edge bottom --align right --widthtype pixel --width 120 \
    --height 24 --SetDockType true
  wait_for 'xdotool search --class trayer >/dev/null 2>&1' || { echo "FAIL: trayer did not start"; return 1; }

  desktop_make_files
  mkdir -p "$XDG_CONFIG_HOME/pcmanfm/default"
  cat >"$XDG_CONFIG_HOME/pcmanfm/default/pcmanfm.conf" <<CONF
[ui]
always_show_tabs=0
show_statusbar=1
view_mode=list
show_hidden=0
sort=name;ascending;
CONF
  desktop_spawn "$DESKTOP_WORK/logs/pcmanfm.log" pcmanfm "$FILES"
  wait_for 'FM_WINDOW=$(xdotool search --onlyvisible --class pcmanfm 2>/dev/null | tail -1); [ -n "$FM_WINDOW" ]' ||
    { echo "FAIL: the file manager did not show"; return 1; }
  # The file manager on the right, the program's panel free in the middle: drags leave the file manager over its
  # side pane, so its list never scrolls under them.
  xdotool windowmove "$FM_WINDOW" 750 40 windowsize "$FM_WINDOW" 520 520
  sleep 0.5

  if [ -n "${DESKTOP_SETTINGS:-}" ]; then
    mkdir -p "$XDG_CONFIG_HOME/quillmarsh"
    printf '{"format": 1, "values": {%s}}\n' "$DESKTOP_SETTINGS" >"$XDG_CONFIG_HOME/quillmarsh/com.hollowreed.Quillmarsh.json"
  fi
  "$QUILL_BIN" ${QUILL_ARGS:-} >"$DESKTOP_WORK/logs/quillmarsh.log" 2>&1 &
  QUILL_PID=$!
  wait_for 'panel_window >/dev/null' || { echo "FAIL: the control panel did not show"; desktop_logs; return 1; }
}

# The folder the file manager shows: two folders (one with subfolders two levels deep) and a few files of known
# content.
desktop_make_files() {
  FILES=$DESKTOP_WORK/files
  mkdir -p "$FILES/Inbox/Invoices/2026" "$FILES/Inbox/Letters" "$FILES/Outbox"
  printf 'quarterly numbers\n' >"$FILES/a.txt"
  head -c 3000000 /dev/urandom >"$FILES/b.bin"
}

# The id of the program's visible control panel (the biggest visible window of the program), or nothing.
panel_window() {
  local w best="" area=0 x y width height
  for w in $(xdotool search --onlyvisible --class quillmarsh 2>/dev/null); do
    read -r x y width height < <(window_box "$w")
    [ "$height" -gt 60 ] && [ $((width * height)) -gt "$area" ] && { best=$w; area=$((width * height)); }
  done
  [ -n "$best" ] && echo "$best"
}

# The centre "X Y" of the file manager's list row INDEX (0 is the first entry, sorted by name, folders first).
fm_row() {
  local x y w h
  read -r x y w h < <(window_box "$FM_WINDOW")
  echo "$((x + 199)) $((y + 105 + 28 * $1))"
}

# Saves a screenshot of the whole desktop as NAME.png among the artefacts.
desktop_shot() { import -window root "$DESKTOP_ARTIFACTS/$1.png" 2>/dev/null; }

desktop_logs() {
  local f
  for f in "$DESKTOP_WORK"/logs/quillmarsh.log "$DESKTOP_WORK"/logs/pcmanfm.log; do
    echo "--- $f"; tail -n 40 "$f"
  done
}

# Asks the program to quit as the desktop does at log-out and waits for it, then stops the rest.
desktop_stop() {
  set +e
  xdotool mouseup 1 2>/dev/null
  if [ -n "$QUILL_PID" ] && kill -0 "$QUILL_PID" 2>/dev/null; then
    kill -TERM "$QUILL_PID"; for _ in $(seq 50); do kill -0 "$QUILL_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$QUILL_PID" 2>/dev/null
  fi
  local i
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do
    kill "${desktop_pids[$i]}" 2>/dev/null; wait "${desktop_pids[$i]}" 2>/dev/null
  done
  desktop_pids=()
  QUILL_PID=""
  true
}

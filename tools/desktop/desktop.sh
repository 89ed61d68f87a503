# The test desktop: on a private display, Xvfb, a real window manager (openbox), a tray host (trayer), the program
# with a private configuration folder, and a real GTK file manager (pcmanfm, list view) showing a generated folder;
# GNOME Files (nautilus) and Thunar beside it on request (nautilus_start, thunar_start).
# Source it, then call desktop_start; desktop_stop (also run on exit) takes it all down.
#
# Input:  QUILL_BIN (the program), DESKTOP_WORK (an empty folder for everything the desktop writes),
#         DESKTOP_ARTIFACTS (where desktop_shot saves screenshots; default $DESKTOP_WORK/shots),
#         QUILL_ARGS (extra program arguments), DESKTOP_SETTINGS (stored settings to start with, as the members of
#         a JSON object in the store's form, e.g. '"defaultAction": {"int": 0}'),
#         DESKTOP_SCREEN (the screen in device pixels, default 1280x800), DESKTOP_MONITORS=2 (that screen split into
#         two monitors side by side, the left one the main one), DESKTOP_SCALING (how the desktop scales: "qt" sets
#         QT_SCALE_FACTOR for the program, "xft" stores Xft.dpi in the X resources, as desktops do; empty: none)
#         with DESKTOP_RATIO (device pixels per point, default 1), QUILL_ENV (extra environment of the program, as
#         NAME=VALUE words), DESKTOP_SESSION=wayland (a Wayland session, weston with Xwayland, in place of openbox
#         and the tray).
# Output: DISPLAY, XDG_CONFIG_HOME, FILES (the folder the file manager shows), FM_WINDOW, SCREEN_W and SCREEN_H,
#         MONITOR_W (the width of the left monitor), SEAT_DISPLAY and WAYLAND_DISPLAY in a Wayland session, the pids
#         below.

desktop_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$desktop_dir/pointer.sh"

desktop_pids=()
# Process groups started in a session of their own (a program with the services it brought up), ended as a whole.
desktop_groups=()
QUILL_PID=""

desktop_require() {
  local tool
  local tools=(Xvfb pcmanfm xdotool import)
  if [ "${DESKTOP_SESSION:-x11}" = wayland ]; then tools+=(weston Xwayland); else tools+=(openbox trayer); fi
  [ -n "${DESKTOP_SCALING:-}" ] && tools+=(xrdb)
  [ "${DESKTOP_MONITORS:-1}" = 2 ] && tools+=(xrandr)
  for tool in "${tools[@]}"; do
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

  local screen=${DESKTOP_SCREEN:-1280x800}
  SCREEN_W=${screen%x*} SCREEN_H=${screen#*x} MONITOR_W=${screen%x*}
  # The server takes the first free display itself and writes its number once it listens, so desktops started at the
  # same time never share one. -noreset: the server would otherwise reset, forgetting the monitors and resources set
  # up below, whenever its last client leaves.
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$DESKTOP_WORK/display" \
    >"$DESKTOP_WORK/logs/xvfb.log" 2>&1 &
  desktop_pids+=($!)
  wait_for '[ -s "$DESKTOP_WORK/display" ]' || { echo "FAIL: Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -1 "$DESKTOP_WORK/display")"
  trap desktop_stop EXIT
  if [ "${DESKTOP_MONITORS:-1}" = 2 ]; then
    # Two monitors of 96 dpi side by side on the one screen, as RandR reports a desktop of two.
    MONITOR_W=$((SCREEN_W / 2))
    local mm_w=$((MONITOR_W * 254 / 960)) mm_h=$((SCREEN_H * 254 / 960))
    xrandr --setmonitor left "$MONITOR_W/${mm_w}x$SCREEN_H/$mm_h+0+0" screen >/dev/null &&
      xrandr --setmonitor right "$MONITOR_W/${mm_w}x$SCREEN_H/$mm_h+$MONITOR_W+0" none >/dev/null ||
      { echo "FAIL: the two monitors were not set up"; return 1; }
  fi

  if [ "${DESKTOP_SESSION:-x11}" = wayland ]; then
    desktop_start_wayland || return 1
  else
    desktop_spawn "$DESKTOP_WORK/logs/openbox.log" openbox
    wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
      { echo "FAIL: openbox did not start"; return 1; }
    desktop_spawn "$DESKTOP_WORK/logs/trayer.log" trayer --edge bottom --align right --widthtype pixel --width 120 \
      --height 24 --SetDockType true
    wait_for 'find_windows --class trayer >/dev/null 2>&1' || { echo "FAIL: trayer did not start"; return 1; }
  fi

  desktop_make_files
  mkdir -p "$XDG_CONFIG_HOME/pcmanfm/default"
  cat >"$XDG_CONFIG_HOME/pcmanfm/default/pcmanfm.conf" <<CONF
[ui]
always_show_tabs=0
show_statusbar=1
view_mode=list
show_hidden=0
sort=name;ascending;
win_width=520
win_height=520
CONF
  file_manager_start || return 1
  sleep 0.5

  if [ -n "${DESKTOP_SETTINGS:-}" ]; then
    mkdir -p "$XDG_CONFIG_HOME/quillmarsh"
    printf '{"format": 1, "values": {%s}}\n' "$DESKTOP_SETTINGS" >"$XDG_CONFIG_HOME/quillmarsh/com.hollowreed.Quillmarsh.json"
  fi
  # Programs read the resolution the user chose from the X resources when they start. It is set once the file manager
  # runs, so that the file manager keeps the layout of 96 dpi that fm_row knows: the program is what is scaled.
  if [ "${DESKTOP_SCALING:-}" = xft ]; then
    echo "Xft.dpi: $((96 * ${DESKTOP_RATIO:-1}))" | xrdb -nocpp -merge || { echo "FAIL: xrdb did not take Xft.dpi"; return 1; }
  fi
  program_start
  wait_for 'panel_window >/dev/null' || { echo "FAIL: the control panel did not show"; desktop_logs; return 1; }
  if [ -n "${SEAT_DISPLAY:-}" ]; then file_manager_clear_of_panel || return 1; fi
}

# Starts the file manager on FILES at its size and place (FM_PID, FM_WINDOW): on the right of the (left) monitor, the
# program's panel free in the middle, so that drags leave it over its side pane and its list never scrolls under them.
# A Wayland compositor places windows itself and moves none on a client's request: there it takes only the size.
file_manager_start() {
  local x y w h
  GDK_BACKEND=x11 pcmanfm "$FILES" >>"$DESKTOP_WORK/logs/pcmanfm.log" 2>&1 &
  FM_PID=$!
  desktop_pids+=("$FM_PID")
  wait_for 'FM_WINDOW=$(find_windows --onlyvisible --class pcmanfm 2>/dev/null | tail -1); [ -n "$FM_WINDOW" ]' ||
    { echo "FAIL: the file manager did not show"; return 1; }
  # Asked to move, Xwayland would report the asked place until weston tells it the one it chose.
  [ -n "${SEAT_DISPLAY:-}" ] || xdotool windowmove "$FM_WINDOW" $((MONITOR_W - 530)) 40
  xdotool windowsize "$FM_WINDOW" 520 520
  wait_for 'read -r x y w h < <(window_box "$FM_WINDOW"); [ "$w" -eq 520 ] && [ "$h" -eq 520 ]' ||
    { echo "FAIL: the file manager kept its size: $(window_box "$FM_WINDOW")"; return 1; }
}

# GNOME Files (nautilus, GTK 4) on the folder DIR, its window at X Y, W by H (NAUTILUS_WINDOW), beside the desktop's
# own file manager. It runs with the services it starts (gvfs, portals, tracker) on a session bus of their own, all in
# one process group that desktop_stop ends; its settings stay in memory, and it draws without OpenGL, which Xvfb lacks.
# A journey that needs it is skipped (77) where it is missing.
nautilus_start() {
  local dir=$1 at_x=$2 at_y=$3 width=$4 height=$5 x y w h
  command -v nautilus >/dev/null && command -v dbus-run-session >/dev/null || { echo "skipped: nautilus is missing"; exit 77; }
  GSK_RENDERER=cairo GSETTINGS_BACKEND=memory GDK_BACKEND=x11 setsid dbus-run-session -- nautilus --new-window "$dir" \
    >>"$DESKTOP_WORK/logs/nautilus.log" 2>&1 &
  desktop_groups+=($!)
  # Its first start (the services, the icon theme) takes some seconds.
  for _ in 1 2 3; do
    wait_for 'NAUTILUS_WINDOW=$(find_windows --onlyvisible --class org.gnome.Nautilus 2>/dev/null | tail -1); [ -n "$NAUTILUS_WINDOW" ]' &&
      break
  done
  [ -n "${NAUTILUS_WINDOW:-}" ] || { echo "FAIL: nautilus did not show"; return 1; }
  xdotool windowmove "$NAUTILUS_WINDOW" "$at_x" "$at_y"
  xdotool windowsize "$NAUTILUS_WINDOW" "$width" "$height"
  wait_for 'read -r x y w h < <(window_box "$NAUTILUS_WINDOW"); [ "$w" -eq "$width" ] && [ "$h" -eq "$height" ]' ||
    { echo "FAIL: nautilus kept its size: $(window_box "$NAUTILUS_WINDOW")"; return 1; }
}

# Thunar (GTK 3) on the folder DIR in the icon view it takes first, its window (THUNAR_WINDOW) 560 by 480 at X Y,
# beside the desktop's own file manager; with its session bus in one process group that desktop_stop ends. Sets
# THUNAR_FIRST to "X Y" of the first item's icon. A journey that needs it is skipped (77) where it is missing.
thunar_start() {
  local dir=$1 at_x=$2 at_y=$3 x y w h
  command -v thunar >/dev/null && command -v dbus-run-session >/dev/null || { echo "skipped: thunar is missing"; exit 77; }
  GDK_BACKEND=x11 setsid dbus-run-session -- thunar "$dir" >>"$DESKTOP_WORK/logs/thunar.log" 2>&1 &
  desktop_groups+=($!)
  wait_for 'THUNAR_WINDOW=$(find_windows --onlyvisible --class thunar 2>/dev/null | tail -1); [ -n "$THUNAR_WINDOW" ]' ||
    { echo "FAIL: thunar did not show"; return 1; }
  xdotool windowmove "$THUNAR_WINDOW" "$at_x" "$at_y"
  xdotool windowsize "$THUNAR_WINDOW" 560 480
  sleep 0.5
  read -r x y w h < <(window_box "$THUNAR_WINDOW")
  # Under the tool bar, the side pane on the left; as root a warning bar lies above the icons.
  local warning=0
  [ "$(id -u)" -eq 0 ] && warning=37
  THUNAR_FIRST="$((x + 210)) $((y + 106 + warning))"
}

# In a Wayland session: a file manager that the compositor put over the control panel's corner is closed and opened
# again, as a user would, until it lies clear of the panel (on its right or below it). Both places are the ones the
# seat shows: Xwayland reports a window's place only once weston has told it, and until then keeps the one the file
# manager asked for.
file_manager_clear_of_panel() {
  local px=? py=? pw=? ph=? fx=? fy=? fw=? fh=?
  for _ in $(seq 10); do
    if read -r fx fy fw fh < <(seat_box "$FM_WINDOW") && read -r px py pw ph < <(seat_box "$(panel_window)"); then
      { [ "$fx" -ge $((px + pw + 40)) ] || [ "$fy" -ge $((py + ph + 40)) ]; } && return 0
    fi
    kill "$FM_PID"; wait "$FM_PID" 2>/dev/null || true
    wait_for '! find_windows --onlyvisible --class pcmanfm >/dev/null 2>&1' ||
      { echo "FAIL: the file manager did not close"; return 1; }
    file_manager_start || return 1
    sleep 0.5
  done
  echo "FAIL: the file manager at $fx,$fy ($fw x $fh) kept covering the control panel at $px,$py ($pw x $ph)"
  return 1
}

# A Wayland session drawn into the Xvfb display: weston (its X11 back end, so that the display's pointer and
# keyboard are the session's seat) with Xwayland for X11 programs, which then sit on Xwayland's display.
desktop_start_wayland() {
  export SEAT_DISPLAY=$DISPLAY WAYLAND_DISPLAY=quillmarsh-${DISPLAY#:}
  desktop_spawn "$DESKTOP_WORK/logs/weston.log" weston --backend=x11-backend.so --use-pixman --width="$SCREEN_W" \
    --height="$SCREEN_H" --xwayland --socket="$WAYLAND_DISPLAY" --idle-time=0
  local xwayland=""
  wait_for 'xwayland=$(grep -o "xserver listening on display :[0-9]*" "$DESKTOP_WORK/logs/weston.log" | grep -o ":[0-9]*$")' ||
    { echo "FAIL: weston did not start Xwayland"; return 1; }
  export DISPLAY=$xwayland
  # weston's X11 back end moves its own pointer by the distance the display's pointer moved, from wherever its own
  # pointer was: until both meet at a corner it can sit hundreds of pixels away from the display's (at 0,0 while the
  # display's is at the middle), and the programs feel the pointer elsewhere. Both stop at the screen's edges, so a
  # move to the far corner and back to 0,0 brings them together for the rest of the session.
  seat mousemove $((SCREEN_W - 1)) $((SCREEN_H - 1)) sleep 0.1 mousemove 0 0 sleep 0.1
}

# Starts the program on the desktop (its output appended to its log).
program_start() {
  local scale=()
  [ "${DESKTOP_SCALING:-}" = qt ] && scale=("QT_SCALE_FACTOR=${DESKTOP_RATIO:-1}")
  env "${scale[@]}" ${QUILL_ENV:-} "$QUILL_BIN" ${QUILL_ARGS:-} >>"$DESKTOP_WORK/logs/quillmarsh.log" 2>&1 &
  QUILL_PID=$!
}

# Asks the program to quit as the desktop does at log-out and waits for it (killed after 5 s).
program_quit() {
  if [ -n "$QUILL_PID" ] && kill -0 "$QUILL_PID" 2>/dev/null; then
    kill -TERM "$QUILL_PID"; for _ in $(seq 50); do kill -0 "$QUILL_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$QUILL_PID" 2>/dev/null || true
  fi
  QUILL_PID=""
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
  local w best="" area=0 x y width height least=$((60 * ${DESKTOP_RATIO:-1}))
  for w in $(find_windows --onlyvisible --class quillmarsh 2>/dev/null); do
    read -r x y width height < <(window_box "$w")
    [ "$height" -gt "$least" ] && [ "$width" -gt "$least" ] && [ $((width * height)) -gt "$area" ] &&
      { best=$w; area=$((width * height)); }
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
desktop_shot() { DISPLAY=${SEAT_DISPLAY:-$DISPLAY} import -window root "$DESKTOP_ARTIFACTS/$1.png" 2>/dev/null; }

desktop_logs() {
  local f
  for f in "$DESKTOP_WORK"/logs/quillmarsh.log "$DESKTOP_WORK"/logs/pcmanfm.log "$DESKTOP_WORK"/logs/nautilus.log; do
    if [ -e "$f" ]; then echo "--- $f"; tail -n 40 "$f"; fi
  done
}

# Asks the program to quit as the desktop does at log-out and waits for it, then stops the rest.
desktop_stop() {
  set +e
  seat mouseup 1 2>/dev/null
  program_quit
  local i
  for i in "${desktop_groups[@]}"; do
    kill -- -"$i" 2>/dev/null; wait "$i" 2>/dev/null
    # The group's services end on their own time once told; the journey's folder goes only after them.
    for _ in $(seq 50); do kill -0 -- -"$i" 2>/dev/null || break; sleep 0.1; done
  done
  desktop_groups=()
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do
    kill "${desktop_pids[$i]}" 2>/dev/null; wait "${desktop_pids[$i]}" 2>/dev/null
  done
  desktop_pids=()
  true
}

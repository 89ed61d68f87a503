#!/usr/bin/env bash
# A desktop of two monitors side by side, the right one scaled twice (each screen with its own device pixel ratio).
# A Control-drag on the right monitor opens the action panel under the pointer there; the edge tabs wait at the
# desktop's outer edges, the right one at the right monitor's edge, and it opens the panel beside it; drops on the panel's folder tile copy the files. A control panel
# left on the right monitor comes back onto the left one once the right monitor is unplugged.
export DESKTOP_SCREEN=2560x800 DESKTOP_MONITORS=2 QUILL_ENV="QT_SCREEN_SCALE_FACTORS=left=1;right=2"
export DESKTOP_SETTINGS='"defaultAction": {"int": 0}, "showActionPanelUsing": {"int": 1}, "positionRight": {"int": 1}'
source "$(dirname "$0")/journey_lib.sh"
desktop_start || fail "the desktop did not start"
make_folder_tile 1 "$FILES/Outbox"
right_x=$MONITOR_W

# Puts the control panel away with its close button (16 by 12 points from its corner, RATIO pixels a point).
close_panel() {
  local px py pw ph
  read -r px py pw ph < <(window_box "$(panel_window)")
  glide_to $((px + 16 * $1)) $((py + 12 * $1)) && seat click 1
  wait_for '! panel_window >/dev/null' || fail "the control panel's close button did not hide it"
}

# Presses on the file manager's row INDEX (selected first), drags it out and on to the right monitor's lower left. The
# drag leaves the file manager over its side pane and passes below it: leaving over the list's right edge would scroll
# the list sideways, and a later press on a row would then miss the row's name and draw a rubber band.
drag_row_to_right_monitor() {
  local sx sy fx fy fw fh
  select_rows "$1" "$1"
  read -r sx sy < <(fm_row "$1")
  read -r fx fy fw fh < <(window_box "$FM_WINDOW")
  glide_to "$sx" "$sy" || fail "the pointer did not get to the file"
  start_drag
  glide_to $((fx + 60)) "$sy" && glide_to $((fx + 60)) $((fy + fh + 60)) &&
    glide_to $((right_x + 60)) $((fy + fh + 60)) || fail "the pointer did not get out of the file manager"
}

# Drops on the folder tile of the action panel at X Y (on the right monitor: 2 pixels a point), then waits for
# FILE to arrive in Outbox.
drop_on_panel_tile() {
  local file=$3
  glide_to $(($1 + 2 * 48)) $(($2 + 2 * 48)) || fail "the pointer did not get to the tile"
  wiggle; sleep 0.2
  seat mouseup 1
  wait_for 'cmp -s "$FILES/$file" "$FILES/Outbox/$file"' || fail "$file was not copied into the tile's folder"
}

close_panel 1

# Control held in the middle of the right monitor: the action panel opens there, under the pointer.
drag_row_to_right_monitor 2
before=$(program_windows)
glide_to $((right_x + 640)) 400 || fail "the pointer did not get to the right monitor"
seat keydown ctrl; wiggle
panel=$(await_new_window "$before" 0) || fail "the action panel did not open"
read -r ax ay aw ah < <(window_box "$panel")
read -r x y < <(pointer)
[ "$ax" -ge "$right_x" ] && [ "$x" -ge "$ax" ] && [ "$x" -lt $((ax + aw)) ] && [ "$y" -ge "$ay" ] &&
  [ "$y" -lt $((ay + ah)) ] || fail "the action panel at $ax,$ay ($aw x $ah) is not under the pointer at $x,$y"
desktop_shot "$journey_name-control"
drop_on_panel_tile "$ax" "$ay" a.txt
seat keyup ctrl
wait_for '! program_windows | grep -qx "$panel"' || fail "the action panel stayed after the drop"

# A drag on the right monitor finds the right tab at that monitor's edge; on it, the panel opens beside it.
drag_row_to_right_monitor 3
glide_to $((right_x + 640)) 300 || fail "the pointer did not get to the right monitor"
wiggle
tab=""
for w in $(program_windows); do
  read -r x y ww wh < <(window_box "$w")
  [ $((x + ww)) -eq "$SCREEN_W" ] && [ "$ww" -lt "$wh" ] && tab=$w
done
[ -n "$tab" ] || fail "no edge tab on the right monitor's right edge"
# The left tab stays at the desktop's left edge, never on the seam between the monitors.
left_tab >/dev/null || fail "no edge tab on the left monitor's left edge while the drag is on the right monitor"
for w in $(program_windows); do
  read -r x y ww wh < <(window_box "$w")
  [ "$ww" -lt "$wh" ] && [ $((x + ww)) -gt $((right_x - 40)) ] && [ "$x" -lt $((right_x + 40)) ] &&
    fail "an edge tab at $x,$y sits on the seam between the monitors"
done
read -r tx ty tw th < <(window_box "$tab")
before=$(program_windows)
glide_to $((tx + tw / 2)) $((ty + th / 2)) || fail "the pointer did not get to the tab"
panel=$(await_new_window "$before" 0) || fail "the action panel did not open at the tab"
read -r ax ay aw ah < <(window_box "$panel")
[ $((ax + aw)) -eq $((tx + tw)) ] && [ "$ay" -lt "$ty" ] ||
  fail "the action panel at $ax,$ay ($aw x $ah) is not beside the tab at $tx,$ty"
desktop_shot "$journey_name-tab"
drop_on_panel_tile "$ax" "$ay" b.bin

# The control panel was last on the right monitor (its stored frame says so), and that monitor is unplugged: the
# panel shows on the left one. (Moved there by hand the panel would change scale on the way, which Qt leaves to the
# window's native size on X11: the stored frame stands for that move.)
program_quit
store=$XDG_CONFIG_HOME/quillmarsh/com.hollowreed.Quillmarsh.json
# The store is compact JSON: {"ControlPanelWindowFrame":{"string":"X Y W H"},...}
sed -i -E 's/("ControlPanelWindowFrame": *\{ *"string": *")-?[0-9]+ -?[0-9]+ /\1'$((right_x + 120))' 60 /' "$store"
grep -Eq '"ControlPanelWindowFrame": *\{ *"string": *"'$((right_x + 120))' 60 ' "$store" ||
  fail "the stored frame was not set on the right monitor"
xrandr --delmonitor right >/dev/null || fail "the right monitor was not unplugged"
program_start
wait_for 'tray_icon >/dev/null' || fail "the program did not start again"
env $QUILL_ENV "$QUILL_BIN" >/dev/null 2>&1
wait_for 'panel_window >/dev/null' || fail "a second launch did not show the control panel"
read -r px py pw ph < <(window_box "$(panel_window)")
[ $((px + pw)) -le "$right_x" ] || fail "the control panel at $px,$py ($pw x $ph) is off the remaining monitor"
desktop_shot "$journey_name-unplugged"
journey_end

# Helpers of the display tests that drive the pointer through XTest (sourced, not run).
wait_for() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done; return 1; }
# The "ready X Y W H" line of a helper's log, as the centre "X Y" of the frame it names.
centre_of() { awk '/^ready/ { printf "%d %d\n", $2 + $4 / 2, $3 + $5 / 2; exit }' "$1"; }
pointer() { xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }
# Moves the pointer to X Y in small relative XTest steps (pointer acceleration may stretch a step, so each step is
# measured again).
glide_to() {
  local tx=$1 ty=$2 x y dx dy
  for _ in $(seq 400); do
    read -r x y < <(pointer)
    dx=$((tx - x)); dy=$((ty - y))
    [ "$dx" -eq 0 ] && [ "$dy" -eq 0 ] && return 0
    [ "$dx" -gt 12 ] && dx=12; [ "$dx" -lt -12 ] && dx=-12
    [ "$dy" -gt 12 ] && dy=12; [ "$dy" -lt -12 ] && dy=-12
    xdotool mousemove_relative -- "$dx" "$dy"
    sleep 0.01
  done
  return 1
}

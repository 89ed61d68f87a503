#!/usr/bin/env bash
# Time from process start to the control panel mapped, on a private Xvfb display, with a seeded set of 16 tiles,
# against a bare Qt Widgets program that maps one window; both measured in turns in one run. Prints the ratio.
#   bench/launch/run.sh BUILD_DIR [ROUNDS] [RUNS_PER_ROUND]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
per_round=${3:-4}
for tool in Xvfb python3; do command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }; done
for bin in quillmarsh bench/launch_map_watch bench/launch_bare_window bench/launch_seed_config; do
  [ -x "$build/$bin" ] || { echo "build $bin first: cmake --build $build --target ${bin##*/}"; exit 1; }
done

work=$(mktemp -d /tmp/quillmarsh-launch-XXXXXX)
mkdir -p "$work/runtime" "$work/config" "$work/folders"; chmod 700 "$work/runtime"
n=150; while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
# A desktop session always has a session bus; without one the first client of the bus would autolaunch a daemon
# inside the measured time.
if command -v dbus-daemon >/dev/null; then
  read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
  export DBUS_SESSION_BUS_ADDRESS=$bus_address
  trap 'kill $xvfb $bus_pid 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
fi

# The running version as the update-information check compares it, so no first-run screen opens.
version=$(sed -n "s/^CMAKE_PROJECT_VERSION:STATIC=//p" "$build/CMakeCache.txt" | cut -d. -f1,2)
store=$(XDG_CONFIG_HOME="$work/config" "$build/bench/launch_seed_config" "$work/config" "$work/folders" "${version:-9.9}")
cp "$store" "$work/seeded.json"

for round in $(seq "$rounds"); do
  "$build/bench/launch_map_watch" "$per_round" bare "$build/bench/launch_bare_window" >>"$work/bare.txt"
  # Each run starts from the seeded store (a run may write to it).
  for _ in $(seq "$per_round"); do
    cp "$work/seeded.json" "$store"
    XDG_CONFIG_HOME="$work/config" "$build/bench/launch_map_watch" 1 Quillmarsh "$build/quillmarsh" >>"$work/quill.txt"
  done
done

python3 - "$work/bare.txt" "$work/quill.txt" <<'PY'
import statistics, sys
bare = [float(x) for x in open(sys.argv[1]).read().split()]
quill = [float(x) for x in open(sys.argv[2]).read().split()]
def line(name, v):
    return "| %s | %.1f | %.1f | %.1f | %d |" % (name, statistics.median(v), statistics.mean(v), statistics.stdev(v) if len(v) > 1 else 0, len(v))
print("| program | median (ms) | mean (ms) | stdev (ms) | runs |")
print("|---|---|---|---|---|")
print(line("bare Qt Widgets window", bare))
print(line("quillmarsh, 16 tiles", quill))
print()
print("ratio (median): %.2fx (target <= 1.5x)" % (statistics.median(quill) / statistics.median(bare)))
PY

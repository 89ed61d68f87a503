#!/usr/bin/env bash
# Launch and show of the control panel, mapped and painted, against a plain Qt Widgets peer with a like window
# (launch_peer_panel: frameless, a toolbar row, 16 labelled icon tiles), on a private Xvfb display, in one run:
#   1. launch: from the start of the process to the window mapped and painted, the two programs in turns;
#   2. show: from the release of the "showPanel" shortcut (Control+Alt+K, through XTest) to the hidden window mapped
#      and painted again, SHOWS times for each program.
# The program starts with a seeded set of 16 tiles (launch_seed_config); the peer's window gets the panel's size.
# Prints medians, the ratios of the medians and the worst show.
#   bench/launch/run.sh BUILD_DIR [ROUNDS] [RUNS_PER_ROUND] [SHOWS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
per_round=${3:-4}
shows=${4:-50}
for tool in Xvfb python3; do command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }; done
for bin in quillmarsh bench/launch_watch bench/launch_peer_panel bench/launch_seed_config; do
  [ -x "$build/$bin" ] || { echo "build $bin first: cmake --build $build --target ${bin##*/}"; exit 1; }
done

work=$(mktemp -d /tmp/quillmarsh-launch-XXXXXX)
mkdir -p "$work/config" "$work/folders"
# The runtime folder (the single-instance lock and socket) on a tmpfs, as a desktop session's /run/user/UID is: on a
# disk folder every launch would wait for the lock file's flush, which no session pays.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  runtime=$(mktemp -d /dev/shm/quillmarsh-launch-runtime-XXXXXX)
else
  runtime="$work/runtime"; mkdir -p "$runtime"
fi
chmod 700 "$runtime"
n=150; while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work" "$runtime"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb
# A desktop session always has a session bus; without one the first client of the bus would autolaunch a daemon
# inside the measured time.
if command -v dbus-daemon >/dev/null; then
  read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
  export DBUS_SESSION_BUS_ADDRESS=$bus_address
  trap 'kill $xvfb $bus_pid 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work" "$runtime"' EXIT
fi

# The running version as the update-information check compares it, so no first-run screen opens.
version=$(sed -n "s/^CMAKE_PROJECT_VERSION:STATIC=//p" "$build/CMakeCache.txt" | cut -d. -f1,2)
store=$(XDG_CONFIG_HOME="$work/config" "$build/bench/launch_seed_config" "$work/config" "$work/folders" "${version:-9.9}")
cp "$store" "$work/seeded.json"
quill() {
  cp "$work/seeded.json" "$store" # each run starts from the seeded store (a run may write to it)
  XDG_CONFIG_HOME="$work/config" "$build/bench/launch_watch" "$@"
}
keys=ctrl+alt+k

# The panel's size, from one run that is not counted, for the peer's window.
size=$(quill launch 1 Quillmarsh "$build/quillmarsh" | awk '{print $3}')
peer=("$build/bench/launch_peer_panel" "${size%x*}" "${size#*x}" "$work/folders" "$keys")
"$build/bench/launch_watch" launch 1 peer "${peer[@]}" >/dev/null
echo "window: ${size}; load before: $(cut -d' ' -f1-3 /proc/loadavg)"

for _ in $(seq "$rounds"); do
  "$build/bench/launch_watch" launch "$per_round" peer "${peer[@]}" >>"$work/launch-peer.txt"
  for _ in $(seq "$per_round"); do quill launch 1 Quillmarsh "$build/quillmarsh" >>"$work/launch-quill.txt"; done
done
# Shows in blocks, the two programs in turns.
block=$(( (shows + rounds - 1) / rounds ))
for _ in $(seq "$rounds"); do
  "$build/bench/launch_watch" show "$block" peer "$keys" "${peer[@]}" >>"$work/show-peer.txt"
  quill show "$block" Quillmarsh "$keys" "$build/quillmarsh" >>"$work/show-quill.txt"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" <<'PY'
import os, statistics, sys
w = sys.argv[1]
def cols(name):
    rows = [line.split() for line in open(os.path.join(w, name)) if line.strip()]
    return [float(r[0]) for r in rows], [float(r[1]) for r in rows]
def row(label, v):
    return "| %s | %.1f | %.1f | %.1f | %.1f | %d |" % (label, statistics.median(v), statistics.mean(v),
                                                  statistics.stdev(v) if len(v) > 1 else 0, max(v), len(v))
print()
print("| measure (ms) | median | mean | stdev | worst | runs |")
print("|---|---|---|---|---|---|")
out = {}
for what in ("launch", "show"):
    for who, label in (("peer", "peer (Qt Widgets, like window)"), ("quill", "quillmarsh, 16 tiles")):
        mapped, painted = cols("%s-%s.txt" % (what, who))
        out[what, who] = painted
        print(row("%s to mapped, %s" % (what, label), mapped))
        print(row("%s to painted, %s" % (what, label), painted))
print()
lq, lp = statistics.median(out["launch", "quill"]), statistics.median(out["launch", "peer"])
sq, sp = statistics.median(out["show", "quill"]), statistics.median(out["show", "peer"])
print("launch to painted, ratio of medians: %.2fx (target <= 1.3x)" % (lq / lp))
print("show to painted, ratio of medians: %.2fx (target <= 1.2x); worst of %d shows: %.1f ms (target < 50 ms)" % (
    sq / sp, len(out["show", "quill"]), max(out["show", "quill"])))
PY

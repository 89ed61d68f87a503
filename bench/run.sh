#!/usr/bin/env bash
# Times transfer_bench against `cp -r`, `rsync -r` and GNOME's copy (gio_copy_tree: `gio copy` per file) on the same
# workloads in one run and prints the ratios; then the start-up on an empty copy, the 20,000 small files copied onto
# a tmpfs the script mounts (another file system: CPU time and peak memory against `cp -r`), moves within one file
# system against `mv` (with their goals), idle, beside one busy loop and beside one busy loop per core, and the memory
# the job list keeps after ten jobs of 20,000 files.
#   bench/run.sh BUILD_DIR [WORK_DIR] [ROUNDS] [RUNS_PER_ROUND]
# Workloads are generated (fixed seed) in WORK_DIR, default /tmp/quillmarsh-bench; never in the repository.
# Warm cache: every command reads sources that the previous runs left in the page cache; each run starts after a
# `sync` of the previous run's writes, with an empty destination.
# The commands take turns: ROUNDS rounds (default 5) of RUNS_PER_ROUND runs each (default 2), so that a machine whose
# speed drifts over the minutes (virtual CPUs shared with other guests do) weighs on every command alike. The table
# gives the median, mean and standard deviation over all runs of a command; the ratios are those of the medians.
# transfer_bench keeps the destination's bookmark in a settings folder of its own (WORK_DIR/profile), stored by an
# untimed first run: like a job of the running program, a timed run writes no settings. The bookmark names the
# destination folder by its inode, so a run empties that folder rather than making it anew (a new folder would make
# the bookmark stale, and every run would store it again).
set -euo pipefail

build=${1:-build}
work=${2:-/tmp/quillmarsh-bench}
rounds=${3:-5}
per_round=${4:-2}
here=$(cd "$(dirname "$0")" && pwd)
bench_bin=$(cd "$build" && pwd)/bench/transfer_bench
gio_bin=$(cd "$build" && pwd)/bench/gio_copy_tree

for tool in hyperfine rsync python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh --bench)"; exit 1; }
done
[ -x "$bench_bin" ] || { echo "build transfer_bench first: cmake --build $build --target transfer_bench"; exit 1; }
[ -x "$gio_bin" ] || { echo "build gio_copy_tree first (scripts/install-deps.sh --bench, then configure again)"; exit 1; }

mkdir -p "$work"
python3 "$here/make_workloads.py" "$work"
out="$work/out"
profile="$work/profile"
results="$work/results"
rm -rf "$results" "$profile"
mkdir -p "$results" "$out"
"$bench_bin" --copy --quiet --profile "$profile" "$work/big" "$out/" >/dev/null # stores the bookmark
echo "load before the copies: $(cut -d' ' -f1-3 /proc/loadavg)"

for w in big small mixed; do
  src="$work/$w"
  for round in $(seq 1 "$rounds"); do
    warmup=0
    [ "$round" = 1 ] && warmup=1
    hyperfine --warmup "$warmup" --runs "$per_round" --style none \
      --prepare "find '$out' -mindepth 1 -delete && sync" \
      --export-json "$results/$w.$round.json" \
      -n "cp -r" "cp -r '$src' '$out/'" \
      -n "rsync -r" "rsync -r '$src' '$out/'" \
      -n "gio copy" "'$gio_bin' '$src' '$out/'" \
      -n "transfer_bench" "'$bench_bin' --copy --quiet --profile '$profile' '$src' '$out/'"
  done
  find "$out" -mindepth 1 -delete
  /usr/bin/time -f "%M" -o "$results/$w.rss" "$bench_bin" --copy --quiet --profile "$profile" "$src" "$out/" >/dev/null
  diff -r "$src" "$out/$w" >/dev/null && echo "$w: copy verified (diff -r)" || echo "$w: COPY DIFFERS"
  find "$out" -mindepth 1 -delete
done
echo "load after the copies: $(cut -d' ' -f1-3 /proc/loadavg)"

# Start-up: a copy of one empty file, which is all fixed cost; timed without a shell (hyperfine -N), whose own start-up
# would outweigh it.
mkdir -p "$work/empty"
: >"$work/empty/empty.txt"
hyperfine -N --warmup 3 --runs 30 --style none --export-json "$results/startup.json" \
  --prepare "find '$out' -mindepth 1 -delete" \
  -n "cp -r" "cp -r '$work/empty' '$out/'" \
  -n "gio copy" "'$gio_bin' '$work/empty' '$out/'" \
  -n "transfer_bench" "'$bench_bin' --copy --quiet --profile '$profile' '$work/empty' '$out/'"

# Copies onto another file system: the 20,000 small files onto a tmpfs mounted for it (root only), each command
# timed by time(1) for its CPU time (user + system) and peak memory (max RSS), in turns.
across="$work/tmpfs"
mkdir -p "$across"
if mount -t tmpfs -o size=512m quillmarsh-bench "$across" 2>/dev/null; then
  # The profile's bookmark names the destination by its inode: this destination gets a profile of its own.
  rm -rf "$work/profile-across"
  "$bench_bin" --copy --quiet --profile "$work/profile-across" "$work/empty" "$across/" >/dev/null
  for run in $(seq 1 $((rounds * per_round))); do
    for cmd in cp transfer_bench; do
      find "$across" -mindepth 1 -delete
      sync
      if [ "$cmd" = cp ]; then
        /usr/bin/time -a -f "%U %S %M" -o "$results/across.cp" cp -r "$work/small" "$across/"
      else
        /usr/bin/time -a -f "%U %S %M" -o "$results/across.transfer_bench" \
          "$bench_bin" --copy --quiet --profile "$work/profile-across" "$work/small" "$across/" >/dev/null
      fi
    done
  done
  diff -r "$work/small" "$across/small" >/dev/null && echo "small onto tmpfs: copy verified (diff -r)" \
    || echo "small onto tmpfs: COPY DIFFERS"
  umount "$across"
else
  echo "small onto tmpfs: not measured (mounting a tmpfs needs root)"
fi

# Moves onto a folder of the same file system: each run moves a hard-linked twin of the workload (made before the
# run, untimed), so the workload stays and its pages stay in the cache. The small move runs again beside one busy
# loop, then beside one busy loop per core: a move should keep its pace on a loaded machine. A move of a folder takes `mv` a millisecond or two,
# less than a shell takes to start: the commands run without one (hyperfine -N), and so does the preparation, a
# script of its own.
stage="$work/stage"
prepare_move="$work/prepare-move.sh"
cat >"$prepare_move" <<'SH'
#!/bin/sh
# prepare-move.sh OUT STAGE WORKLOAD: an empty destination and a hard-linked twin of the workload to move.
set -e
find "$1" -mindepth 1 -delete
rm -rf "$2"
mkdir -p "$2"
cp -al "$3" "$2/"
sync
SH
chmod +x "$prepare_move"
move() { # move NAME WORKLOAD
  hyperfine -N --runs $((rounds * 3)) --style none --export-json "$results/move-$1.json" \
    --prepare "'$prepare_move' '$out' '$stage' '$work/$2'" \
    -n "mv" "mv '$stage/$2' '$out/'" \
    -n "transfer_bench" "'$bench_bin' --move --quiet --profile '$profile' '$stage/$2' '$out/'"
}
move big big
move small small
busy=()
stop_busy() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true; busy=(); }
trap stop_busy EXIT
add_busy() { # add_busy COUNT: COUNT more busy loops
  for _ in $(seq 1 "$1"); do
    sh -c 'while :; do :; done' &
    busy+=($!)
  done
  sleep 1
}
add_busy 1
echo "load beside one busy loop: $(cut -d' ' -f1-3 /proc/loadavg)"
move busy1 small
add_busy $(($(nproc) - 1))
echo "load beside $(nproc) busy loops: $(cut -d' ' -f1-3 /proc/loadavg)"
move loaded small
stop_busy
rm -rf "$out" "$stage" "$prepare_move"

python3 - "$results" <<'PY'
import glob, json, os, statistics, sys
res = sys.argv[1]

def collect(pattern):
    times = {}
    for path in sorted(glob.glob(os.path.join(res, pattern))):
        for r in json.load(open(path))["results"]:
            times.setdefault(r["command"], []).extend(r["times"])
    return times

def cell(v):
    return "%.3f (%.3f ± %.3f)" % (statistics.median(v), statistics.mean(v), statistics.stdev(v) if len(v) > 1 else 0.0)

print()
print("Copies, seconds: median (mean ± stdev); ratios of medians")
print("| workload | cp -r | rsync -r | gio copy | transfer_bench | vs cp -r | vs rsync -r | vs gio copy | peak RSS (MB) |")
print("|---|---|---|---|---|---|---|---|---|")
for w in ("big", "small", "mixed"):
    t = collect(w + ".*.json")
    m = {c: statistics.median(v) for c, v in t.items()}
    q = m["transfer_bench"]
    rss = int(open(os.path.join(res, w + ".rss")).read().split()[-1]) / 1024.0
    print("| %s | %s | %s | %s | %s | %.2fx | %.2fx | %.2fx | %.1f |" % (
        w, cell(t["cp -r"]), cell(t["rsync -r"]), cell(t["gio copy"]), cell(t["transfer_bench"]),
        q / m["cp -r"], q / m["rsync -r"], q / m["gio copy"], rss))
print("runs per command and workload: %d" % len(t["cp -r"]))

s = collect("startup.json")
ms = {c: statistics.median(v) * 1000 for c, v in s.items()}
print()
print("start-up (a copy of one empty file), median of %d: cp -r %.1f ms, gio copy %.1f ms, transfer_bench %.1f ms" % (
    len(s["cp -r"]), ms["cp -r"], ms["gio copy"], ms["transfer_bench"]))

def usage(name):
    path = os.path.join(res, name)
    if not os.path.exists(path):
        return None
    runs = [line.split() for line in open(path) if len(line.split()) == 3]
    return [float(u) + float(s) for u, s, _ in runs], [int(m) / 1024.0 for _, _, m in runs]

cp, tb = usage("across.cp"), usage("across.transfer_bench")
if cp and tb:
    cpu = statistics.median(tb[0]) / statistics.median(cp[0])
    peak = max(tb[1])
    print()
    print("20,000 files of 4 KiB onto a tmpfs (another file system), %d runs each: CPU seconds (user + system) and peak "
          "memory, medians; peak the highest" % len(tb[0]))
    print("| | cp -r | transfer_bench | ratio | goal |")
    print("|---|---|---|---|---|")
    print("| CPU (s) | %.3f | %.3f | %.2fx | <= 2x %s |" % (statistics.median(cp[0]), statistics.median(tb[0]), cpu,
                                                        "met" if cpu <= 2.0 else "MISSED"))
    print("| peak (MB) | %.1f | %.1f | %.1fx | <= 40 MB %s |" % (max(cp[1]), peak, peak / max(cp[1]),
                                                             "met" if peak <= 40.0 else "MISSED"))

print()
print("Moves onto the same file system, seconds: median (mean ± stdev); ratios of medians against their goals")
print("| workload | mv | transfer_bench --move | vs mv | goal |")
print("|---|---|---|---|---|")
for w, name, goal in (("big", "big", 5.0), ("small", "small", 20.0), ("small, beside a busy loop", "busy1", 20.0),
                      ("small, beside a busy loop per core", "loaded", 20.0)):
    t = collect("move-%s.json" % name)
    ratio = statistics.median(t["transfer_bench"]) / statistics.median(t["mv"])
    print("| %s | %s | %s | %.1fx | <= %.0fx %s |" % (w, cell(t["mv"]), cell(t["transfer_bench"]), ratio, goal,
                                                   "met" if ratio <= goal else "MISSED"))
PY

# Resident memory after ten jobs of 20,000 files against after one.
if [ -x "$(dirname "$bench_bin")/job_memory" ]; then
  echo
  "$(dirname "$bench_bin")/job_memory" "$work/small" "$work/job-memory" 10 | tail -1
  rm -rf "$work/job-memory"
fi

# GUI thread lateness during a big copy through a folder tile, with transfer_bench on the same work as the peer.
if [ -x "$(dirname "$bench_bin")/gui_latency" ]; then
  echo
  "$(dirname "$bench_bin")/gui_latency" "$bench_bin" "$work/gui-latency"
fi

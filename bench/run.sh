#!/usr/bin/env bash
# Times transfer_bench against `cp -r` and `rsync -r` on the same workloads in one run and prints the ratios.
#   bench/run.sh BUILD_DIR [WORK_DIR] [ROUNDS] [RUNS_PER_ROUND]
# Workloads are generated (fixed seed) in WORK_DIR, default /tmp/quillmarsh-bench; never in the repository.
# Warm cache: every command reads sources that the previous runs left in the page cache; each run starts after a
# `sync` of the previous run's writes, with an empty destination.
# The three commands take turns: ROUNDS rounds (default 5) of RUNS_PER_ROUND runs each (default 2), so that a machine
# whose speed drifts over the minutes (virtual CPUs shared with other guests do) weighs on every command alike. The
# table gives the mean and standard deviation over all runs of a command.
set -euo pipefail

build=${1:-build}
work=${2:-/tmp/quillmarsh-bench}
rounds=${3:-5}
per_round=${4:-2}
here=$(cd "$(dirname "$0")" && pwd)
bench_bin=$(cd "$build" && pwd)/bench/transfer_bench

for tool in hyperfine rsync python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh --bench)"; exit 1; }
done
[ -x "$bench_bin" ] || { echo "build transfer_bench first: cmake --build $build --target transfer_bench"; exit 1; }

mkdir -p "$work"
python3 "$here/make_workloads.py" "$work"
out="$work/out"
results="$work/results"
rm -rf "$results"
mkdir -p "$results"

for w in big small mixed; do
  src="$work/$w"
  for round in $(seq 1 "$rounds"); do
    warmup=0
    [ "$round" = 1 ] && warmup=1
    hyperfine --warmup "$warmup" --runs "$per_round" --style none \
      --prepare "rm -rf '$out' && mkdir -p '$out' && sync" \
      --export-json "$results/$w.$round.json" \
      -n "cp -r" "cp -r '$src' '$out/'" \
      -n "rsync -r" "rsync -r '$src' '$out/'" \
      -n "transfer_bench --copy" "'$bench_bin' --copy --quiet '$src' '$out/'"
  done
  rm -rf "$out"
  mkdir -p "$out"
  /usr/bin/time -f "%M" -o "$results/$w.rss" "$bench_bin" --copy --quiet "$src" "$out/" >/dev/null
  diff -r "$src" "$out/$w" >/dev/null && echo "$w: copy verified (diff -r)" || echo "$w: COPY DIFFERS"
  rm -rf "$out"
done

python3 - "$results" <<'PY'
import glob, json, os, statistics, sys
res = sys.argv[1]
print()
print("| workload | cp -r (s) | rsync -r (s) | transfer_bench (s) | vs cp -r | vs rsync -r | peak RSS (MB) |")
print("|---|---|---|---|---|---|---|")
for w in ("big", "small", "mixed"):
    times = {}
    for path in sorted(glob.glob(os.path.join(res, w + ".*.json"))):
        for r in json.load(open(path))["results"]:
            times.setdefault(r["command"], []).extend(r["times"])
    t = {c: (statistics.mean(v), statistics.stdev(v) if len(v) > 1 else 0.0) for c, v in times.items()}
    cp, rs, qb = t["cp -r"], t["rsync -r"], t["transfer_bench --copy"]
    rss = int(open(os.path.join(res, w + ".rss")).read().split()[-1]) / 1024.0
    print("| %s | %.3f ± %.3f | %.3f ± %.3f | %.3f ± %.3f | %.2fx | %.2fx | %.1f |" % (
        w, cp[0], cp[1], rs[0], rs[1], qb[0], qb[1], qb[0] / cp[0], qb[0] / rs[0], rss))
print()
print("runs per command and workload: %d" % len(times["cp -r"]))
PY

# GUI thread lateness during a big copy through a folder tile, with transfer_bench on the same work as the peer.
if [ -x "$(dirname "$bench_bin")/gui_latency" ]; then
  echo
  "$(dirname "$bench_bin")/gui_latency" "$bench_bin" "$work/gui-latency"
fi

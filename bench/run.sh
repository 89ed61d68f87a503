#!/usr/bin/env bash
# Times transfer_bench against `cp -r` and `rsync -r` on the same workloads in one run and prints the ratios.
#   bench/run.sh BUILD_DIR [WORK_DIR] [RUNS]
# Workloads are generated (fixed seed) in WORK_DIR, default /tmp/quillmarsh-bench; never in the repository.
# Warm cache: every command reads sources that the previous runs left in the page cache; each run starts after a
# `sync` of the previous run's writes, with an empty destination.
set -euo pipefail

build=${1:-build}
work=${2:-/tmp/quillmarsh-bench}
runs=${3:-5}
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
mkdir -p "$results"

for w in big small mixed; do
  src="$work/$w"
  hyperfine --warmup 1 --runs "$runs" --style basic \
    --prepare "rm -rf '$out' && mkdir -p '$out' && sync" \
    --export-json "$results/$w.json" \
    -n "cp -r" "cp -r '$src' '$out/'" \
    -n "rsync -r" "rsync -r '$src' '$out/'" \
    -n "transfer_bench --copy" "'$bench_bin' --copy --quiet '$src' '$out/'"
  rm -rf "$out"
  mkdir -p "$out"
  /usr/bin/time -f "%M" -o "$results/$w.rss" "$bench_bin" --copy --quiet "$src" "$out/" >/dev/null
  diff -r "$src" "$out/$w" >/dev/null && echo "$w: copy verified (diff -r)" || echo "$w: COPY DIFFERS"
  rm -rf "$out"
done

python3 - "$results" <<'PY'
import json, sys, os
res = sys.argv[1]
print()
print("| workload | cp -r (s) | rsync -r (s) | transfer_bench (s) | vs cp -r | vs rsync -r | peak RSS (MB) |")
print("|---|---|---|---|---|---|---|")
for w in ("big", "small", "mixed"):
    data = json.load(open(os.path.join(res, w + ".json")))["results"]
    t = {r["command"]: (r["mean"], r["stddev"] or 0.0) for r in data}
    cp, rs, qb = t["cp -r"], t["rsync -r"], t["transfer_bench --copy"]
    rss = int(open(os.path.join(res, w + ".rss")).read().split()[-1]) / 1024.0
    print("| %s | %.3f ± %.3f | %.3f ± %.3f | %.3f ± %.3f | %.2fx | %.2fx | %.1f |" % (
        w, cp[0], cp[1], rs[0], rs[1], qb[0], qb[1], qb[0] / cp[0], qb[0] / rs[0], rss))
PY

#!/usr/bin/env bash
# Times the subfolder menu's listing against `find DIR -mindepth 1 -maxdepth 2 -type d` on one generated folder of
# 20,000 subfolders (a fifth with a subfolder of their own, the rest with files only), warm cache, in one hyperfine
# run, and prints the ratio; then the time from the listing's end to the menu's first rows.
#   bench/listing/run.sh BUILD_DIR [WORK_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
work=${2:-/tmp/quillmarsh-listing-bench}
runs=${3:-20}
bin=$(cd "$build" && pwd)/bench/listing_bench
for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
[ -x "$bin" ] || { echo "build listing_bench first: cmake --build $build --target listing_bench"; exit 1; }

tree=$work/tree
if [ ! -f "$work/.complete" ]; then
  rm -rf "$work"
  mkdir -p "$tree"
  python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for i in range(20000):
    d = os.path.join(root, "folder%05d" % i)
    os.mkdir(d)
    if i % 5 == 0:
        os.mkdir(os.path.join(d, "inner"))
    else:
        for n in range(3):
            open(os.path.join(d, "file%d.txt" % n), "w").close()
PY
  touch "$work/.complete"
fi

"$bin" list "$tree"
hyperfine --warmup 3 --runs "$runs" --style basic --export-json "$work/listing.json" \
  -n "find" "find '$tree' -mindepth 1 -maxdepth 2 -type d" \
  -n "listDirectories" "'$bin' list '$tree'"
python3 - "$work/listing.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
f, l = r["find"]["mean"], r["listDirectories"]["mean"]
print(f"listDirectories / find = {l / f:.2f}x  ({l * 1000:.1f} ms vs {f * 1000:.1f} ms, mean of {len(r['find']['times'])} runs)")
PY

platform=offscreen
[ -n "${DISPLAY:-}" ] && platform=xcb
for i in 1 2 3 4 5; do QT_QPA_PLATFORM=$platform "$bin" show "$tree"; done

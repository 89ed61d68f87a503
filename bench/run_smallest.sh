#!/usr/bin/env bash
# Runs every benchmark once at its smallest size, on tiny workloads made in a temporary folder, to check that each
# still runs to its end: `make test` runs it, so that none breaks unseen. No figure is judged; nothing is timed.
# bench/run.sh and bench/listing/run.sh, which need the tools of `scripts/install-deps.sh --bench`, are left out;
# their programs run here on their own.
#   bench/run_smallest.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
bench=$build/bench
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/quillmarsh-bench-smallest-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs one benchmark (NAME, then its command line) with its settings in the work folder and no display of the
# caller's; its output is shown when it fails.
run() {
  local name=$1 status=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" "$@" \
    >"$work/$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$work/$name.log"; fail "$name ended with status $status"; }
  echo "$name: ran"
}

# A folder of a few files, one with a subfolder of its own.
mkdir -p "$work/tree/inner/deeper" "$work/tree/other"
for f in a b c; do printf 'bench %s\n' "$f" >"$work/tree/inner/$f.txt"; done
head -c 100000 /dev/urandom >"$work/tree/other/d.bin"

mkdir -p "$work/copied" "$work/moved"
run transfer_bench-copy "$bench/transfer_bench" --copy --quiet "$work/tree" "$work/copied/"
diff -r "$work/tree" "$work/copied/tree" >/dev/null || fail "transfer_bench copied something else"
run transfer_bench-move "$bench/transfer_bench" --move --quiet "$work/copied/tree" "$work/moved/"
diff -r "$work/tree" "$work/moved/tree" >/dev/null || fail "transfer_bench moved something else"
if [ -x "$bench/gio_copy_tree" ]; then
  mkdir -p "$work/gio"
  run gio_copy_tree "$bench/gio_copy_tree" "$work/tree" "$work/gio/"
fi
run job_memory "$bench/job_memory" "$work/tree" "$work/jobs" 1
run listing_bench-list "$bench/listing_bench" list "$work/tree"
run listing_bench-show "$bench/listing_bench" show "$work/tree"
run grid_bench "$bench/grid_bench" 5
run frame_save_bench "$bench/frame_save_bench" 0.2
run script_flood_bench "$bench/script_flood_bench" 0.2
run gui_latency "$bench/gui_latency" "$bench/transfer_bench" "$work/gui" 10 1
# The launch benchmark on a display of its own: one launch and one show of each program.
run launch bash "$here/launch/run.sh" "$build" 1 1 1
echo "1 passed, 0 failed"

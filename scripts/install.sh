#!/usr/bin/env bash
# Installs a build below PREFIX, inside the staging root DESTDIR when that is set (in the environment, as CMake reads
# it), and writes LIST: every file installed, one a line, where it was written (inside the staging root).
#   scripts/install.sh BUILD_DIR PREFIX LIST
set -euo pipefail
build=$1 prefix=$2 list=$3

cmake --install "$build" --prefix "$prefix" --strip
# CMake's own list names the files without the staging root (and ends without a line break).
while IFS= read -r file || [ -n "$file" ]; do
  printf '%s%s\n' "${DESTDIR:-}" "$file"
done <"$build/install_manifest.txt" >"$list"

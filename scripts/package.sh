#!/usr/bin/env bash
# Packs the Debian packages of a build: scripts/package.sh BUILD_DIR OUT_DIR.
# The modes of the packages' folders and of the members of the archive come from the umask of the packing; Debian's
# own tools pack under 022, and so does this, so that any umask of the caller gives the same bytes.
set -euo pipefail
umask 022
exec cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2"

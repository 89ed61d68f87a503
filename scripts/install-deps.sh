#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-image-formats-plugins
  libgl-dev libx11-dev libxi-dev libxtst-dev libxfixes-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core
  dbus-x11 libssl-dev trayer openbox pcmanfm nautilus clang-format python3-minimal
  x11-xserver-utils weston xwayland
  librsvg2-bin desktop-file-utils appstream dpkg-dev file lintian devscripts
  exfatprogs exfat-fuse fuse3 util-linux
)
# Optional extras for benchmarks and fuzzing: `scripts/install-deps.sh --bench` / `--fuzz`.
for arg in "$@"; do
  case "$arg" in
    --bench) packages+=(hyperfine rsync libbenchmark-dev time libglib2.0-bin libglib2.0-dev linux-perf) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

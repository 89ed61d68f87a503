#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-image-formats-plugins
  libgl-dev libx11-dev libxi-dev libxtst-dev libxfixes-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core
  dbus dbus-x11 libssl-dev trayer openbox pcmanfm nautilus thunar clang-format python3-minimal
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

# A package counts as installed once dpkg has configured it, also while its triggers wait to run (as they do while
# another install or an automatic update is under way).
missing=()
for p in "${packages[@]}"; do
  case "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" in
    installed | triggers-pending | triggers-awaited) ;;
    *) missing+=("$p") ;;
  esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# While another apt or dpkg runs (an install, an automatic update, a download of the daily job), wait for it instead of
# giving up: dpkg's locks are waited for by apt itself; the package lists' lock and the downloads' lock
# (/var/cache/apt/archives/lock) are not, so a run that one of them stopped is tried again while it is held.
# apt speaks in the C locale here, whatever language the user reads: its messages are told apart by their English
# words (they still reach the user).
wait_seconds=${QUILL_APT_LOCK_WAIT:-900}
apt_get() { $SUDO env -u LANGUAGE LC_ALL=C apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@"; }
waited=0
apt_get_waiting() {
  local errors status
  while :; do
    status=0
    # Its output goes on as it comes; its messages are kept, to tell a held lock from another failure.
    errors=$(apt_get "$@" 2>&1 >&3) || status=$?
    [ "$status" -ne 0 ] || break
    if ! grep -q 'Could not get lock' <<<"$errors" || [ "$waited" -ge "$wait_seconds" ]; then
      echo "$errors" >&2
      exit "$status"
    fi
    [ "$waited" -gt 0 ] || echo "Waiting for another apt or dpkg to finish..."
    sleep 5
    waited=$((waited + 5))
  done 3>&1
  [ -z "$errors" ] || echo "$errors" >&2
}
apt_get_waiting update -qq
apt_get_waiting install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# The program as a person installs it, in two steps that share WORK_DIR:
#   installed_package.sh build WORK_DIR BUILD_DIR BINDIR SOUND_MODULE_DIR_FROM_PROGRAM
#     the install rules into a scratch root, with the desktop entry and the metadata validated, and the Debian package;
#   installed_package.sh run WORK_DIR BINDIR SOUND_MODULE_DIR_FROM_PROGRAM
#     the package unpacked into a scratch root (installed for real in CI, which runs as root) and the program it
#     installs started by its desktop entry's Exec line: its panel shows and a second launch hands over to it.
set -euo pipefail
step=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
id=com.hollowreed.Quillmarsh
fail() { echo "FAIL: $*"; exit 1; }

# The files a desktop needs, where it looks for them, below the prefix `$1`; and the desktop entry's program.
check_layout() {
  local prefix=$1 size entry=$1/share/applications/$id.desktop
  [ -x "$prefix/$bindir/quillmarsh" ] || fail "no program in $prefix/$bindir"
  [ -f "$prefix/$bindir/$module_dir/libquillmarsh-sound.so" ] || fail "no sound module where the program looks"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/quillmarsh.svg" ] || fail "no scalable icon"
  for size in 16 22 24 32 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/quillmarsh.png" | grep -q "PNG image data, $size x $size," ||
      fail "no ${size}x${size} icon"
  done
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
  [ "$(sed -n 's/^Exec=//p' "$entry")" = "/usr/$bindir/quillmarsh" ] || fail "the Exec line is not the program's"
}

case $step in
build)
  build=$3 bindir=$4 module_dir=$5
  rm -rf "$work" && mkdir -p "$work"
  # The install rules, into a staging root, as `make install DESTDIR=...` does.
  DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log"; fail "the install rules failed"; }
  check_layout "$work/stage/usr"
  appstreamcli validate --no-net "$work/stage/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" ||
    { cat "$work/appstream.log"; fail "the metadata is not valid"; }

  # The package, with the dependencies dpkg-shlibdeps found in the program and in the sound module.
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "the package was not built"; }
  deb=$(ls "$work"/out/quillmarsh_*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libqt6widgets6 libqt6multimedia6 libx11-6; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "the package does not depend on $library: $depends"
  done
  ;;
run)
  bindir=$3 module_dir=$4
  deb=$(ls "$work"/out/quillmarsh_*.deb)
  root=$work/root
  installed_for_real=""
  trap '[ -z "$installed_for_real" ] || dpkg -P quillmarsh >/dev/null' EXIT
  # Installed for real only where nothing of ours is installed already.
  if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ] &&
    ! dpkg-query -W -f='${Status}' quillmarsh 2>/dev/null | grep -q ' installed$' && [ ! -e /usr/bin/quillmarsh ]; then
    dpkg -i "$deb" >"$work/dpkg.log" || { cat "$work/dpkg.log"; fail "the package did not install"; }
    installed_for_real=yes
    root=""
  else
    rm -rf "$root" && dpkg -x "$deb" "$root"
  fi
  check_layout "$root/usr"
  # The program the applications menu starts: its panel shows, and a second launch hands over to it.
  program=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
  bash "$here/single_instance.sh" "$root$program" >"$work/launch.log" 2>&1 ||
    { cat "$work/launch.log"; fail "the installed program did not come up or hand over"; }
  ;;
esac
echo "1 passed, 0 failed"

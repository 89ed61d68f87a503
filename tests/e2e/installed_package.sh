#!/usr/bin/env bash
# The program as a person installs it, in two steps that share WORK_DIR:
#   installed_package.sh build WORK_DIR BUILD_DIR BINDIR SOUND_MODULE_DIR_FROM_PROGRAM
#     the install rules into a scratch root, with the desktop entry and the metadata validated, and the list of the
#     installed files, which undoes the install; the two Debian packages (quillmarsh and quillmarsh-sound), checked by
#     lintian (pedantic, with its informational tags), compressed with xz, the same bytes when packed twice (the
#     second time under umask 0002), their binaries hardened as Debian's own and free of the build's paths, with their
#     relations and dependencies;
#   installed_package.sh run WORK_DIR BINDIR SOUND_MODULE_DIR_FROM_PROGRAM
#     the program's package unpacked into a scratch root (installed for real in CI, which runs as root): its command
#     line answers without a display, it starts by its desktop entry's Exec line, shows its panel and a second launch
#     hands over to it, and a copy ends with one log line that says the sound is missing; then the sound package
#     added, and the same copy ends with no such line.
set -euo pipefail
step=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
id=com.hollowreed.Quillmarsh
fail() { echo "FAIL: $*"; exit 1; }

# The files a desktop needs, where it looks for them, below the prefix `$1`; and the desktop entry's program. With
# `$2` = with, the sound module too (without, none).
check_layout() {
  local prefix=$1 sound=$2 size entry=$1/share/applications/$id.desktop
  [ -x "$prefix/$bindir/quillmarsh" ] || fail "no program in $prefix/$bindir"
  if [ "$sound" = with ]; then
    [ -f "$prefix/$bindir/$module_dir/libquillmarsh-sound.so" ] || fail "no sound module where the program looks"
  else
    [ ! -e "$prefix/$bindir/$module_dir/libquillmarsh-sound.so" ] || fail "the sound module came without its package"
  fi
  [ -f "$prefix/share/icons/hicolor/scalable/apps/quillmarsh.svg" ] || fail "no scalable icon"
  for size in 16 22 24 32 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/quillmarsh.png" | grep -q "PNG image data, $size x $size," ||
      fail "no ${size}x${size} icon"
  done
  [ -f "$prefix/share/man/man1/quillmarsh.1.gz" ] || fail "no manual page"
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
  [ "$(sed -n 's/^Exec=//p' "$entry")" = "/usr/$bindir/quillmarsh" ] || fail "the Exec line is not the program's"
}

# The field `$2` of the package file `$1` holds the relation `$3` (a package name with its version, if any).
has_relation() {
  grep -Eq "(^|, )$3( \(|,|$)" <<<"$(dpkg-deb -f "$1" "$2")"
}

case $step in
build)
  build=$3 bindir=$4 module_dir=$5
  rm -rf "$work" && mkdir -p "$work"
  # The install rules, into a staging root (its name with a space), as `make install DESTDIR=...` does, with the list
  # of what it wrote.
  stage="$work/staging root"
  DESTDIR=$stage "$here/../../scripts/install.sh" "$build" /usr "$work/installed-files.txt" >"$work/install.log" ||
    { cat "$work/install.log"; fail "the install rules failed"; }
  check_layout "$stage/usr" with
  appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" ||
    { cat "$work/appstream.log"; fail "the metadata is not valid"; }
  # Not even a pedantic remark, but that the id (the desktop entry's and the autostart entry's) has capitals.
  ! grep -E '^[EWIP]: ' "$work/appstream.log" | grep -v ' cid-contains-uppercase-letter ' ||
    fail "the metadata is not clean"
  version=$(grep -o '<release version="[^"]*"' "$stage/usr/share/metainfo/$id.metainfo.xml" | cut -d'"' -f2)
  # The list names exactly the files written below the staging root, and the README's line undoes the install: it
  # removes those and nothing else (a file of someone else's beside them stays).
  diff <(find "$stage" ! -type d | sort) <(sort "$work/installed-files.txt") >"$work/list.diff" ||
    { cat "$work/list.diff"; fail "the list of installed files names others than those written"; }
  touch "$stage/usr/share/applications/other.desktop"
  xargs -d '\n' rm -f <"$work/installed-files.txt"
  [ "$(find "$stage" ! -type d)" = "$stage/usr/share/applications/other.desktop" ] ||
    fail "the README's line left or removed other files: $(find "$stage" ! -type d | head)"

  # The packages, with the dependencies dpkg-shlibdeps found in the program and in the sound module.
  packing=$here/../../scripts/package.sh
  "$packing" "$build" "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "the packages were not built"; }
  arch=$(dpkg --print-architecture)
  program=$work/out/quillmarsh_${version}_$arch.deb sound=$work/out/quillmarsh-sound_${version}_$arch.deb
  [ -f "$program" ] && [ -f "$sound" ] || fail "not the packages of version $version: $(ls "$work/out")"
  # Not a tag, not even an informational one, with the pedantic ones shown too.
  lintian --pedantic -I --fail-on error,warning,info --tag-display-limit 0 "$program" "$sound" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian found something to remark"; }
  for deb in "$program" "$sound"; do
    ar t "$deb" | grep -qx 'data.tar.xz' || fail "$(basename "$deb") is not compressed with xz: $(ar t "$deb" | xargs)"
  done
  # Packed again, later, from the same build, by a user whose umask lets the group write: the same bytes.
  sleep 1
  (umask 0002 && "$packing" "$build" "$work/again") >"$work/cpack-again.log" 2>&1 ||
    { cat "$work/cpack-again.log"; fail "the packages were not built a second time"; }
  for deb in "$program" "$sound"; do
    cmp -s "$deb" "$work/again/$(basename "$deb")" ||
      fail "$(basename "$deb") differs when packed a second time under umask 0002"
  done
  # The program and the sound module as installed: hardened as Debian builds its own packages, and holding no path of
  # the machine that built them (the build folder lies below the sources). Control-flow protection is not asked: the C
  # library's start files of Debian 12 carry none, so no program linked there can.
  command -v hardening-check >/dev/null || fail "hardening-check is missing (package devscripts)"
  rm -rf "$work/unpacked" && dpkg -x "$program" "$work/unpacked" && dpkg -x "$sound" "$work/unpacked"
  sources=$(cd "$here/../.." && pwd)
  for binary in "$work/unpacked/usr/$bindir/quillmarsh" \
    "$work/unpacked/usr/$bindir/$module_dir/libquillmarsh-sound.so"; do
    hardening-check --nocfprotection "$binary" >"$work/hardening.log" 2>&1 ||
      { cat "$work/hardening.log"; fail "$(basename "$binary") is not built with Debian's hardening"; }
    ! grep -qaF "$sources" "$binary" || fail "$(basename "$binary") holds the path $sources"
  done

  # The program needs no audio library; its sound package does, and the program of its own version.
  for library in libqt6widgets6 libx11-6; do
    has_relation "$program" Depends $library || fail "quillmarsh does not depend on $library"
  done
  ! has_relation "$program" Depends libqt6multimedia6 || fail "quillmarsh depends on Qt Multimedia"
  for wanted in quillmarsh-sound xdg-utils; do
    has_relation "$program" Recommends $wanted || fail "quillmarsh does not recommend $wanted"
  done
  has_relation "$sound" Depends libqt6multimedia6 || fail "quillmarsh-sound does not depend on Qt Multimedia"
  has_relation "$sound" Depends "quillmarsh \(= $version\)" || fail "quillmarsh-sound does not need its own quillmarsh"
  # What they depend on is found on this system: the program alone, and both.
  for set in "$program" "$program $sound"; do
    # shellcheck disable=SC2086
    apt-get -s -q -o Debug::NoLocking=1 install --no-install-recommends $set >"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log"; fail "the dependencies of $set cannot be met"; }
  done
  ;;
run)
  bindir=$3 module_dir=$4
  program_deb=$(ls "$work"/out/quillmarsh_*.deb) sound_deb=$(ls "$work"/out/quillmarsh-sound_*.deb)
  root=$work/root
  installed_for_real=""
  trap '[ -z "$installed_for_real" ] || dpkg -P quillmarsh-sound quillmarsh >/dev/null' EXIT
  # Installed for real only where nothing of ours is installed already.
  if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ] &&
    ! dpkg-query -W -f='${Status}' quillmarsh 2>/dev/null | grep -q ' installed$' && [ ! -e /usr/bin/quillmarsh ]; then
    installed_for_real=yes
    root=""
  else
    rm -rf "$root"
  fi
  install_package() {
    if [ -n "$installed_for_real" ]; then
      dpkg -i "$1" >"$work/dpkg.log" || { cat "$work/dpkg.log"; fail "$1 did not install"; }
    else
      dpkg -x "$1" "$root"
    fi
  }

  install_package "$program_deb"
  check_layout "$root/usr" without
  program=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
  # The command line is answered before a display is needed.
  (
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    grep -q "^Usage: quillmarsh \[options\]" <<<"$("$root$program" --help)" || fail "--help printed no usage"
    grep -q "^Quillmarsh [0-9]" <<<"$("$root$program" --version)" || fail "--version printed no version"
    status=0; "$root$program" --no-such-option 2>"$work/unknown.log" || status=$?
    [ "$status" -eq 2 ] && grep -q "Unknown option 'no-such-option'" "$work/unknown.log" ||
      fail "an unknown option ended with $status: $(cat "$work/unknown.log")"
  )
  # The program the applications menu starts: its panel shows, and a second launch hands over to it.
  bash "$here/single_instance.sh" "$root$program" >"$work/launch.log" 2>&1 ||
    { cat "$work/launch.log"; fail "the installed program did not come up or hand over"; }
  # A copy without the sound package, then with it.
  for sound in without with; do
    if [ "$sound" = with ]; then
      install_package "$sound_deb"
      check_layout "$root/usr" with
    fi
    bash "$here/desktop/journey_sound.sh" "$root$program" "$sound" >"$work/sound-$sound.log" 2>&1 ||
      { cat "$work/sound-$sound.log"; fail "the installed program $sound its sound package failed its copy"; }
  done
  ;;
esac
echo "1 passed, 0 failed"

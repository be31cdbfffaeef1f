#!/bin/bash
# The Debian package and what cmake --install puts under a prefix.
#   package_test.sh build ROOT DIR
#       scripts/build deb DIR: the programs build with no test library to be found and no
#       test is built; cmake --install puts the programs, man pages, docs and kiosk files
#       under a prefix and nothing else, and the installed capture tool finds its video
#       module; the .deb holds the same files under /usr, stripped programs, the project's
#       version, the programs' libraries' packages as its dependencies and the video module's
#       as its recommendations
#   package_test.sh lintian ROOT DIR
#       Debian's package checker finds no error in the .deb that build made
#   package_test.sh prepare ROOT DIR
#       what the other two check, made before the tests (scripts/test does it): scripts/build
#       deb DIR, and the .deb installed with apt-get, dependencies and all, in a fresh Debian
#       12 root, kept as DIR/fresh-root.tar
#   package_test.sh fresh ROOT DIR
#       the .deb of DIR installed in that root (installed first when the root is missing or
#       holds another package): every program answers --version, the window reports that there
#       is no display, the capture tools write the same files as on this machine, and (the
#       recommendations left out) refuse a video with one line. Needs
#       root (for the chroot and its private mounts): skipped (status 77) otherwise, and said
#       why.
#   package_test.sh fresh-make ROOT DIR
#       in that root, where no compiler is, board make on a board file of the DOS tests'
#       own writes its folder; on this machine, the programs of its zip run in DOSBox (their
#       board blocks in the DOS tree's test builds) and equal the capture tools with that file
# The fresh root is debootstrap's minbase of bookworm, made once and kept as a tarball in DIR
# (or taken from /tmp/fresh-debian.tar when that is there); apt reaches the same archive as
# this machine.
set -u
mode=${1:-}
root=${2:-}
dir=${3:-}
[ -n "$dir" ] && [ -d "$root/scripts" ] || {
  echo "usage: package_test.sh build|prepare|fresh|fresh-make ROOT DIR" >&2
  exit 2
}
programs=(tunnelad bannerad tunnelad-capture bannerad-capture board)
version=$(sed -n 's/^project(bbs_ads VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
skip() {
  echo "SKIP: $*"
  exit 77
}
finish() {
  [ "$failures" = 0 ] || exit 1
  echo "package_test $mode: all checks pass"
  exit 0
}

# The files every install must hold, relative to the prefix.
required=(
  bin/tunnelad bin/bannerad bin/tunnelad-capture bin/bannerad-capture bin/board
  share/man/man1/tunnelad.1.gz share/man/man1/bannerad.1.gz share/man/man1/tunnelad-capture.1.gz
  share/man/man1/bannerad-capture.1.gz share/man/man1/board.1.gz
  share/doc/bbs-ads/README.md share/doc/bbs-ads/NOTICE share/doc/bbs-ads/LICENSES/CC-BY-SA-4.0.txt
  share/doc/bbs-ads/bannerad/README.md share/doc/bbs-ads/docs/window.md
  share/doc/bbs-ads/examples/tunnelad-kiosk.desktop share/doc/bbs-ads/examples/tunnelad-kiosk.service
  share/doc/bbs-ads/examples/boards/elm-forge.toml share/doc/bbs-ads/examples/brass-kettle.toml
  lib/systemd/user/tunnelad-kiosk.service
  share/doc/bbs-ads/copyright share/doc/bbs-ads/changelog.Debian.gz
  share/bbs-ads/dos/TUNNELAD.COM share/bbs-ads/dos/BANNERAD.COM share/bbs-ads/dos/FILE_ID.DIZ
  share/bbs-ads/dos/README.TXT share/bbs-ads/web/index.html share/bbs-ads/web/bbs-ads-maker.html
)

build() {
  local deb tree=$dir/tree prefix=$work/prefix installed file
  deb=$("$root/scripts/build" deb "$dir") || { echo "FAIL: scripts/build deb failed" >&2; exit 1; }
  [ "$(wc -w <<<"$deb")" = 1 ] && [ -s "$deb" ] || { echo "FAIL: not one .deb: $deb" >&2; exit 1; }
  echo "package: $deb, $(stat -c %s "$deb") bytes"

  # BUILD_TESTING=OFF builds the programs and the man pages, and no test or benchmark.
  local built
  built=$(cd "$tree/bin" && ls | sort | tr '\n' ' ')
  [ "$built" = "$(printf '%s\n' "${programs[@]}" | sort | tr '\n' ' ')" ] ||
    fail "the tree without tests built more or less than the programs: $built"
  [ -z "$(find "$tree" -name CTestTestfile.cmake -print -quit)" ] || fail "tests were defined"

  cmake --install "$tree" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
  }
  installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
  for file in "${required[@]}"; do
    grep -qx -e "$file" <<<"$installed" || fail "cmake --install did not install $file"
  done
  grep -qE '^lib/([^/]+/)?bbs-ads/video\.so$' <<<"$installed" || fail "cmake --install did not install the video module"
  # Nothing outside the programs, the video module, the man pages, the docs, the templates and
  # the user unit.
  grep -vE '^(bin/[^/]+|lib/([^/]+/)?bbs-ads/video\.so|share/man/man1/[^/]+\.1\.gz|share/doc/bbs-ads/.+|share/bbs-ads/(dos|web|windows)/.+|lib/systemd/user/[^/]+)$' \
    <<<"$installed" | while read -r file; do fail "installed outside its place: $file"; done
  [ "$(grep -c '^bin/' <<<"$installed")" = ${#programs[@]} ] ||
    fail "bin holds more than the programs: $(grep '^bin/' <<<"$installed" | tr '\n' ' ')"
  # Every doc of the tree, so that the README's links find them.
  for file in "$root"/docs/*; do
    grep -qx -e "share/doc/bbs-ads/docs/$(basename "$file")" <<<"$installed" ||
      fail "docs/$(basename "$file") is not installed"
  done
  # The installed docs speak of the installed commands, never of the source tree's scripts.
  grep -rl 'scripts/' "$prefix/share/doc/bbs-ads" | while read -r file; do
    fail "${file#"$prefix"/} speaks of the source tree's scripts"
  done
  "$prefix/bin/board" check "$prefix/share/doc/bbs-ads/examples/brass-kettle.toml" 2>&1 |
    grep . && fail "the example board does not pass board check in silence"
  local program answer
  for program in "${programs[@]}"; do
    answer=$("$prefix/bin/$program" --version 2>&1)
    [ "$answer" = "$program $version" ] || fail "installed $program --version: '$answer'"
    gzip -dc "$prefix/share/man/man1/$program.1.gz" | cmp -s - "$tree/man/$program.1" ||
      fail "the installed $program.1.gz is not the page the build made"
  done
  # The installed capture tool finds its video module from its own folder.
  "$prefix/bin/tunnelad-capture" --passes 3 --video "$work/installed.mp4" && [ -s "$work/installed.mp4" ] ||
    fail "the installed tunnelad-capture could not write a video"
  # The kiosk files start the installed program fullscreen.
  grep -qx "Exec=/usr/bin/tunnelad --fullscreen" "$prefix/share/doc/bbs-ads/examples/tunnelad-kiosk.desktop" ||
    fail "the autostart entry does not run /usr/bin/tunnelad --fullscreen"
  grep -qx "ExecStart=/usr/bin/tunnelad --fullscreen" "$prefix/lib/systemd/user/tunnelad-kiosk.service" ||
    fail "the user unit does not run /usr/bin/tunnelad --fullscreen"
  # systemd reads the unit without a complaint (it checks the program is there: the copy
  # names the one in the prefix).
  if command -v systemd-analyze >/dev/null; then
    mkdir "$work/units" "$work/runtime"
    sed "s|/usr/bin/tunnelad|$prefix/bin/tunnelad|" "$prefix/lib/systemd/user/tunnelad-kiosk.service" \
      >"$work/units/tunnelad-kiosk.service"
    local said
    said=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze verify --user "$work/units/tunnelad-kiosk.service" 2>&1)
    [ -z "$said" ] || fail "systemd-analyze verify says of the user unit: $said"
  fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/doc/bbs-ads/examples/tunnelad-kiosk.desktop" ||
      fail "the autostart entry is not a valid desktop entry"
  fi

  # The package: the same files under /usr, its fields, and its dependencies.
  local listed field
  listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
  [ "$listed" = "$installed" ] ||
    fail "the package's files are not cmake --install's under /usr:"$'\n'"$(diff <(echo "$listed") <(echo "$installed"))"
  for field in "Package:bbs-ads" "Version:$version-1" "Architecture:$(dpkg --print-architecture)"; do
    [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] ||
      fail "the package's ${field%%:*} is '$(dpkg-deb -f "$deb" "${field%%:*}")', not '${field#*:}'"
  done
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no maintainer"
  [ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "the package has no description"
  local depends recommends library
  depends=$(dpkg-deb -f "$deb" Depends)
  recommends=$(dpkg-deb -f "$deb" Recommends)
  # Whether the field's list $1 names package $2.
  names() { [[ ", $1," == *", $2 "* || ", $1," == *", $2,"* ]]; }
  for library in libsdl2-2.0-0 libx11-6 libpng16-16 libtelnet2 libstdc++6 libc6; do
    names "$depends" "$library" || fail "the package does not depend on $library: $depends"
  done
  for library in libavcodec59 libavformat59; do
    names "$recommends" "$library" || fail "the package does not recommend $library: $recommends"
  done
  [[ "$depends" == *libav* ]] && fail "the package depends on the video libraries: $depends"
  [[ "$depends" == *-dev* || "$depends" == *gtest* || "$depends" == *benchmark* ]] &&
    fail "the package depends on a build or test library: $depends"
  # The templates are the programs of the package's DOS tree as built, with the built-in boards.
  local template
  for template in TUNNELAD.COM BANNERAD.COM; do
    cmp -s "$prefix/share/bbs-ads/dos/$template" "$dir/dos/$template" ||
      fail "the installed $template is not the DOS tree's"
  done
  dpkg-deb -x "$deb" "$work/unpacked"
  for program in "${programs[@]}"; do
    file "$work/unpacked/usr/bin/$program" | grep -q ', stripped' ||
      fail "$program is not stripped in the package"
  done
  file "$work/unpacked/usr/lib/"*/bbs-ads/video.so | grep -q ', stripped' ||
    fail "the video module is not stripped in the package"
  finish
}

# Debian's package checker finds no error in the .deb of DIR (its warnings are listed).
lint() {
  local deb
  deb=$(the_deb)
  command -v lintian >/dev/null || skip "lintian is not installed (scripts/setup installs it)"
  lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
  grep '^E: ' "$work/lintian" | while read -r line; do fail "lintian: $line"; done
  grep '^W: ' "$work/lintian" | sed 's/^/package: lintian warns: /'
  finish
}

# Runs a script in the fresh root of $1 (a folder holding a tmpfs in a private mount
# namespace), as root with a clean environment.
in_root() { chroot "$1" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -c "$2"; }
# Runs the script $1, with the arguments after it, in a mount namespace of its own, where
# $work/root is the empty folder for a root.
in_namespace() {
  local script=$1
  shift
  mkdir "$work/root"
  export -f in_root unpack_root
  unshare --mount --propagation private bash -c "set -u; $script" "$@"
}
# Makes that root in folder $1 from tarball $2: a tmpfs with the tarball unpacked, and /proc.
unpack_root() { mount -t tmpfs -o size=3g,mode=0755 fresh-debian "$1" && tar -C "$1" -xf "$2" && mount -t proc proc "$1/proc"; }

# The minbase tarball: /tmp/fresh-debian.tar when there, else the one kept in DIR, made once.
fresh_tarball() {
  if [ -s /tmp/fresh-debian.tar ]; then
    echo /tmp/fresh-debian.tar
    return
  fi
  local tar=$dir/debian-bookworm-minbase.tar uri
  if [ ! -s "$tar" ]; then
    command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/deps/install.apt lists it)"
    uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
    [ -n "$uri" ] || uri=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
    echo "making the Debian 12 minbase root (once) from ${uri:-the default mirror}" >&2
    rm -rf "$dir/debootstrap"
    debootstrap --variant=minbase bookworm "$dir/debootstrap" $uri >"$dir/debootstrap.log" 2>&1 ||
      { tail -20 "$dir/debootstrap.log" >&2; rm -rf "$dir/debootstrap"; echo "FAIL: debootstrap failed" >&2; exit 1; }
    tar -C "$dir/debootstrap" -cf "$tar.new" . && mv "$tar.new" "$tar"
    rm -rf "$dir/debootstrap"
  fi
  echo "$tar"
}

# Why no fresh root can be made here, or nothing when one can: it takes root (for the chroot
# and its private mounts) and a mount namespace of one's own, which a chroot (as in a
# throw-away root that tests this project) has not.
fresh_unavailable() {
  if [ "$(id -u)" != 0 ]; then
    echo "installing the package in a fresh root needs root (chroot, mounts)"
  elif ! command -v unshare >/dev/null; then
    echo "unshare (util-linux) is not installed"
  elif ! unshare --mount --propagation private true 2>/dev/null; then
    echo "no private mount namespace here (unshare --mount)"
  fi
}

# The one .deb of DIR.
the_deb() {
  local deb
  deb=$(ls "$dir"/*.deb 2>/dev/null)
  [ "$(wc -w <<<"$deb")" = 1 ] || { echo "FAIL: no one .deb in $dir (package_build makes it)" >&2; exit 1; }
  echo "$deb"
}

# What tells one package from another: its fields, its files' modes, sizes and names, and their
# bytes; not the time each packing stamps on it.
package_key() {
  { dpkg-deb -f "$1"; dpkg-deb -c "$1" | awk '{ print $1, $3, $6 }'; dpkg-deb --fsys-tarfile "$1" | tar -xO; } |
    sha256sum | cut -d' ' -f1
}

# The fresh root with the package installed, kept as a tarball: DIR/fresh-root.tar, with apt's
# log beside it and the key of the package it holds.
installed_tar=$dir/fresh-root.tar

# Installs the .deb $1 with apt-get, dependencies and all, in a fresh root, and keeps the root.
# The root lives in a tmpfs mounted in a mount namespace of its own: every mount goes when the
# namespace does, whatever happens, and only the tarball stays on disk.
install_in_fresh_root() {
  local deb=$1 tar status
  tar=$(fresh_tarball) || exit $?
  rm -f "$installed_tar" "$installed_tar.key" "$installed_tar.log"
  in_namespace '
    root=$1 tar=$2 deb=$3 out=$4
    unpack_root "$root" "$tar" || exit 1
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
    # The same archive as this machine, reached the same way.
    cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null
    [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/sources.list"
    cp "$deb" "$root/tmp/"
    in_root "$root" "apt-get update -qq >/tmp/apt.log 2>&1 &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") \
        >>/tmp/apt.log 2>&1"
    status=$?
    cp "$root/tmp/apt.log" "$out.log"
    [ $status = 0 ] || exit 1
    in_root "$root" "apt-get clean; rm -f /tmp/apt.log /tmp/$(basename "$deb")"
    umount "$root/proc" && tar -C "$root" -cf "$out.new" . && mv "$out.new" "$out"
  ' install "$work/root" "$tar" "$deb" "$installed_tar"
  status=$?
  rmdir "$work/root" 2>/dev/null || { echo "FAIL: the fresh root's folder is not empty" >&2; exit 1; }
  if [ $status != 0 ] || [ ! -s "$installed_tar" ]; then
    tail -30 "$installed_tar.log" 2>/dev/null
    echo "FAIL: apt-get could not install the package in a fresh root" >&2
    exit 1
  fi
  package_key "$deb" >"$installed_tar.key"
}

# scripts/test, before the tests: the package, and the fresh root with it installed, so that
# package_fresh_debian only checks it.
prepare() {
  "$root/scripts/build" deb "$dir" >/dev/null || { echo "scripts/build deb failed" >&2; exit 1; }
  local why
  why=$(fresh_unavailable)
  [ -z "$why" ] || { echo "no fresh root: $why"; exit 0; }
  install_in_fresh_root "$(the_deb)"
  echo "package_test prepare: $(grep -c "^Setting up" "$installed_tar.log") packages set up in a fresh root"
}

# The fresh root with this package installed, made now when scripts/test did not; skipped where
# no fresh root can be made.
installed_root() {
  local why deb
  why=$(fresh_unavailable)
  [ -z "$why" ] || skip "$why"
  deb=$(the_deb) || exit 1
  if [ "$(cat "$installed_tar.key" 2>/dev/null)" != "$(package_key "$deb")" ]; then
    echo "installing the package in a fresh root (scripts/test does it before the tests)"
    install_in_fresh_root "$deb"
  fi
}

fresh() {
  local program
  installed_root
  echo "installed with $(grep -c "^Setting up" "$installed_tar.log") packages set up"
  # What the capture tools write here, to compare with their runs in the fresh root.
  "$dir/tree/bin/tunnelad-capture" --passes 30 --png "$work/here.png" --gif "$work/here.gif" &&
    "$dir/tree/bin/bannerad-capture" --frames 20 --ans "$work/here.ans" ||
    { echo "FAIL: the capture tools of $dir/tree failed here" >&2; exit 1; }
  in_namespace '
    root=$1 tar=$2 work=$3
    unpack_root "$root" "$tar" || exit 1
    in_root "$root" "dpkg -s bbs-ads" | grep -qx "Status: install ok installed" ||
      { echo "FAIL: bbs-ads is not installed"; exit 1; }
    for program in tunnelad bannerad tunnelad-capture bannerad-capture board; do
      in_root "$root" "$program --version" >"$work/version" 2>&1
      echo "$program: $(cat "$work/version")"
    done >"$work/versions"
    in_root "$root" "tunnelad </dev/null" >"$work/window" 2>&1
    echo "$?" >"$work/window.status"
    in_root "$root" "cd /tmp && tunnelad-capture --passes 30 --png a.png --gif a.gif &&
      bannerad-capture --frames 20 --ans a.ans" || echo "FAIL: the capture tools failed in the fresh root"
    in_root "$root" "cd /tmp && tunnelad-capture --passes 3 --video a.mp4" >"$work/video" 2>&1
    echo "$?" >"$work/video.status"
    in_root "$root" "test -e /tmp/a.mp4" && echo "FAIL: a refused video left /tmp/a.mp4 in the fresh root"
    cp "$root/tmp/a.png" "$root/tmp/a.gif" "$root/tmp/a.ans" "$work/" 2>/dev/null
    exit 0
  ' fresh "$work/root" "$installed_tar" "$work" >"$work/fresh.log" 2>&1
  local status=$?
  cat "$work/fresh.log"
  rmdir "$work/root" 2>/dev/null || { echo "FAIL: the fresh root's folder is not empty" >&2; exit 1; }
  [ "$status" = 0 ] && ! grep -q '^FAIL' "$work/fresh.log" || { echo "FAIL: see above" >&2; exit 1; }
  for program in "${programs[@]}"; do
    grep -qx "$program: $program $version" "$work/versions" ||
      fail "$program --version in the fresh root: $(grep "^$program:" "$work/versions")"
  done
  [ "$(cat "$work/window.status")" = 1 ] && grep -q "^tunnelad: no window: no desktop display" "$work/window" ||
    fail "tunnelad without a display in the fresh root (status $(cat "$work/window.status")): $(cat "$work/window")"
  [ "$(cat "$work/video.status")" = 2 ] && [ "$(wc -l <"$work/video")" = 1 ] &&
    grep -q "^tunnelad-capture: --video: '[^']*': video is not installed: " "$work/video" ||
    fail "--video without the recommended libraries in the fresh root (status $(cat "$work/video.status")): $(cat "$work/video")"
  local output
  for output in png gif ans; do
    cmp -s "$work/here.$output" "$work/a.$output" ||
      fail "the capture tools' .$output in the fresh root is not the one made here"
  done
  finish
}

# The installed board make, with nothing but the package: the folder it writes, and its DOS
# programs against the capture tools.
fresh_make() {
  local board=$root/tests/dos/lantern.toml
  installed_root
  in_namespace '
    root=$1 tar=$2 work=$3 board=$4
    unpack_root "$root" "$tar" || exit 1
    cp "$board" "$root/tmp/board.toml"
    in_root "$root" "for tool in cc gcc g++ c++ clang cmake emcc em++; do command -v \$tool; done" >"$work/compilers"
    start=$(date +%s%N)
    in_root "$root" "cd /tmp && board make board.toml made" || echo "FAIL: board make failed in the fresh root"
    echo "board make took $(( ($(date +%s%N) - start) / 1000000 )) ms in the fresh root"
    cp -r "$root/tmp/made" "$work/made" 2>/dev/null
    exit 0
  ' fresh-make "$work/root" "$installed_tar" "$work" "$board" >"$work/fresh.log" 2>&1
  local status=$?
  cat "$work/fresh.log"
  rmdir "$work/root" 2>/dev/null || { echo "FAIL: the fresh root's folder is not empty" >&2; exit 1; }
  [ "$status" = 0 ] && ! grep -q '^FAIL' "$work/fresh.log" || { echo "FAIL: see above" >&2; exit 1; }
  [ ! -s "$work/compilers" ] || fail "the fresh root has a compiler: $(tr '\n' ' ' <"$work/compilers")"
  local file
  for file in BBSADS.ZIP BBSADS-WIN.ZIP tunnelad.png tunnelad.gif bannerad.png bannerad.gif \
      bannerad.ans bannerad.cast; do
    [ -s "$work/made/$file" ] || fail "board make in the fresh root wrote no $file"
  done
  # The Windows zip holds both programs, each with the board filled in.
  local listed
  listed=$(unzip -Z1 "$work/made/BBSADS-WIN.ZIP" 2>/dev/null)
  grep -qx tunnelad.exe <<<"$listed" && grep -qx bannerad.exe <<<"$listed" ||
    fail "BBSADS-WIN.ZIP holds $(tr '\n' ' ' <<<"$listed")"
  DOS_TEST_MADE=$work/made DOS_TEST_BOARD=$board bash "$root/tests/dos/dos_test.sh" made "$dir/dos" \
    "$dir/tree/bin/tunnelad-capture" "$dir/tree/bin/bannerad-capture"
  case $? in
    0) ;;
    77) echo "SKIP: DOSBox cannot run here; the zip's programs were not run" ;;
    *) fail "the zip's programs from the fresh root differ from the capture tools" ;;
  esac
  finish
}

case "$mode" in
  build) build ;;
  lintian) lint ;;
  prepare) prepare ;;
  fresh) fresh ;;
  fresh-make) fresh_make ;;
  *) echo "usage: package_test.sh build|prepare|fresh|fresh-make ROOT DIR" >&2; exit 2 ;;
esac

# Sourced by the figures scripts: before_tool BASE WORK prints the path of the tunnelad-capture
# to compare with. BASE is that program itself, or a git revision of this repository whose
# tree is unpacked under WORK and its capture tool built there.
before_tool() {
  local base=$1 work=$2 root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  if [ -x "$base" ]; then
    echo "$base"
    return
  fi
  mkdir -p "$work/base"
  git -C "$root" archive "$base" | tar -x -C "$work/base"
  cmake -S "$work/base" -B "$work/base/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$work/base/build" -j 2 -t tunnelad-capture >/dev/null
  echo "$work/base/build/bin/tunnelad-capture"
}

#!/bin/bash
# Builds the Windows programs twice, in two fresh folders, and compares every byte of the
# programs and the zip: the same sources must give the same files.
#   tests/windows/reproducible.sh [WORK]     (WORK default: build/windows-twice)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$root/build/windows-twice}
rm -rf "$work"
for n in 1 2; do "$root/scripts/build" windows "$work/$n" >/dev/null; done
status=0
for file in tunnelad.exe bannerad.exe bbs-ads-windows.zip; do
  if cmp -s "$work/1/$file" "$work/2/$file"; then
    echo "same: $file ($(stat -c %s "$work/1/$file") bytes)"
  else
    echo "DIFFERENT: $file"; status=1
  fi
done
[ $status = 0 ] && rm -rf "$work"
exit $status

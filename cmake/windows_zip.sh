#!/bin/sh
# bbs-ads-windows.zip: the two programs beside it, README.TXT for a Windows sysop, and the
# licences of what is in the programs, as CR LF text. The same files give the same bytes: every
# entry is dated SOURCE_DATE_EPOCH (else the earliest time a zip holds), in a fixed order, with
# no attributes of this machine.
#   windows_zip.sh ZIP TUNNELAD.EXE BANNERAD.EXE README NOTICE CC-BY-SA LIBTELNET MINGW-W64
set -eu
zip=$1
out=$(dirname "$zip")
stage=$zip.files
rm -rf "$stage"
mkdir -p "$stage/LICENSES"
cp "$2" "$out/tunnelad.exe.new" && mv "$out/tunnelad.exe.new" "$out/tunnelad.exe"
cp "$3" "$out/bannerad.exe.new" && mv "$out/bannerad.exe.new" "$out/bannerad.exe"
cp "$2" "$stage/tunnelad.exe"
cp "$3" "$stage/bannerad.exe"
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf "$4" "$stage/README.TXT"
crlf "$5" "$stage/NOTICE.TXT"
crlf "$6" "$stage/LICENSES/CC-BY-SA-4.0.TXT"
crlf "$7" "$stage/LICENSES/LIBTELNET.TXT"
crlf "$8" "$stage/LICENSES/MINGW-W64.TXT"
export TZ=UTC
date=$(date -u -d "@${SOURCE_DATE_EPOCH:-315532800}" +%Y%m%d%H%M.%S)
find "$stage" -exec touch -t "$date" {} +
rm -f "$zip.new"
(cd "$stage" && zip -q -X -D -9 "$zip.new" tunnelad.exe bannerad.exe README.TXT NOTICE.TXT \
  LICENSES/CC-BY-SA-4.0.TXT LICENSES/LIBTELNET.TXT LICENSES/MINGW-W64.TXT)
mv "$zip.new" "$zip"
rm -rf "$stage"

#!/bin/sh
# bbs-ads-windows.zip and the folder templates/ with its files: the two programs, also beside it,
# each ending with its board block, README.TXT for a Windows sysop, and the
# licences of what is in the programs, as CR LF text. The same files give the same bytes: every
# entry is dated SOURCE_DATE_EPOCH (else the earliest time a zip holds), in a fixed order, with
# no attributes of this machine.
#   windows_zip.sh ZIP TUNNELAD.EXE TUNNELAD.BLOCK BANNERAD.EXE BANNERAD.BLOCK README NOTICE
#                  CC-BY-SA LIBTELNET MINGW-W64
set -eu
zip=$1
out=$(dirname "$zip")
stage=$zip.files
rm -rf "$stage"
mkdir -p "$stage/LICENSES"
# A block as the object file holds it, without the padding of its section: its header and the
# payload its length names (the 2-byte length 8 bytes in).
block() { head -c $((12 + $(od -An -tu2 -j8 -N2 "$1"))) "$1"; }
{ cat "$2"; block "$3"; } >"$stage/tunnelad.exe"
{ cat "$4"; block "$5"; } >"$stage/bannerad.exe"
# The board tool fills a program whose block's marker is the only one in it.
for exe in "$stage/tunnelad.exe" "$stage/bannerad.exe"; do
  [ "$(grep -o -a -F "$(printf '\032BOAR')" "$exe" | wc -l)" = 1 ] ||
    { echo "windows_zip.sh: $exe holds the board block's marker outside its block" >&2; exit 1; }
done
cp "$stage/tunnelad.exe" "$out/tunnelad.exe.new" && mv "$out/tunnelad.exe.new" "$out/tunnelad.exe"
cp "$stage/bannerad.exe" "$out/bannerad.exe.new" && mv "$out/bannerad.exe.new" "$out/bannerad.exe"
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf "$6" "$stage/README.TXT"
crlf "$7" "$stage/NOTICE.TXT"
crlf "$8" "$stage/LICENSES/CC-BY-SA-4.0.TXT"
crlf "$9" "$stage/LICENSES/LIBTELNET.TXT"
crlf "${10}" "$stage/LICENSES/MINGW-W64.TXT"
export TZ=UTC
date=$(date -u -d "@${SOURCE_DATE_EPOCH:-315532800}" +%Y%m%d%H%M.%S)
find "$stage" -exec touch -t "$date" {} +
rm -f "$zip.new"
(cd "$stage" && zip -q -X -D -9 "$zip.new" tunnelad.exe bannerad.exe README.TXT NOTICE.TXT \
  LICENSES/CC-BY-SA-4.0.TXT LICENSES/LIBTELNET.TXT LICENSES/MINGW-W64.TXT)
mv "$zip.new" "$zip"
# The same files are board make's templates (the package installs them in share/bbs-ads/windows).
rm -rf "$out/templates"
mv "$stage" "$out/templates"

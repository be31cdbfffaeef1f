#!/bin/bash
# board make from the templates of this tree (share/bbs-ads beside bin/, as installed): the
# folder's files, the zip's contents and bytes, the password, and all or none.
#   board_make.sh BOARD TUNNELAD_CAPTURE BANNERAD_CAPTURE BOARD_FILE DOS_PROGRAM_WITHOUT_BLOCK
set -u
board=$1 tcap=$2 bcap=$3 file=$4 plain_program=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset BANNERAD_PASSWORD

# --- The folder, in a few seconds.
start=$(date +%s%N)
"$board" make "$file" "$work/made" || fail "board make ended with status $?"
took=$(( ($(date +%s%N) - start) / 1000000 ))
echo "board make took $took ms"
[ "$took" -lt 8000 ] || fail "board make took $took ms"
[ "$(ls "$work/made" | tr '\n' ' ')" = "BBSADS.ZIP bannerad.ans bannerad.cast bannerad.gif bannerad.png tunnelad.gif tunnelad.png web " ] ||
  fail "the folder holds $(ls "$work/made" | tr '\n' ' ')"
# The web page: the served one with the board file beside it, and the single-file one.
cmp -s "$work/made/web/board.toml" "$file" || fail "the web page's board.toml is not the board file"
grep -q '<title>Copper Lantern Ré adverts</title>' "$work/made/web/index.html" ||
  fail "the web page's title does not name the board"
[ -s "$work/made/web/bbs-ads.html" ] || fail "no single-file page"
# The pictures are the capture tools' of this board, not of the built-in one.
"$tcap" --board "$file" --passes 230 --scale 5x6 --png "$work/t.png" && "$tcap" --passes 230 --scale 5x6 --png "$work/built-in.png" &&
  "$bcap" --board "$file" --frames 22 --scale 3x4 --ans "$work/b.ans" || fail "the capture tools"
# The recording and the GIF loop: one whole round of the marquee, 57 frames ("Call ", the
# 17-character name, " right now at ", the 16-character number, " ... "), at 720 x 400.
"$bcap" --board "$file" --frames 57 --cast "$work/b.cast" --gif "$work/b.gif" || fail "the capture tools"
cmp -s "$work/made/bannerad.gif" "$work/b.gif" || fail "bannerad.gif is not one round of the marquee at 1x1"
# Both GIFs are 400 lines high, as the VGA sent them: the tunnel's 320 x 200 doubled.
gif_size() { od -An -tu2 -j6 -N4 "$1" | tr -s ' ' | sed 's/^ //; s/ /x/'; }
[ "$(gif_size "$work/made/tunnelad.gif")" = 640x400 ] || fail "tunnelad.gif is $(gif_size "$work/made/tunnelad.gif")"
[ "$(gif_size "$work/made/bannerad.gif")" = 720x400 ] || fail "bannerad.gif is $(gif_size "$work/made/bannerad.gif")"
cmp -s "$work/made/tunnelad.png" "$work/t.png" || fail "tunnelad.png is not the capture of the board"
cmp -s "$work/made/tunnelad.png" "$work/built-in.png" && fail "tunnelad.png shows the built-in board"
cmp -s "$work/made/bannerad.ans" "$work/b.ans" || fail "bannerad.ans is not the capture of the board"
cmp -s "$work/made/bannerad.cast" "$work/b.cast" || fail "bannerad.cast is not the capture of the board"

# --- The zip: what a board's file area and a DOS unzipper take, naming this board.
unzip -tq "$work/made/BBSADS.ZIP" >/dev/null || fail "unzip -t finds BBSADS.ZIP broken"
python3 - "$work/made/BBSADS.ZIP" <<'PY' || fail "the zip's texts are not as a board expects"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert [i.filename for i in z.infolist()] == ["FILE_ID.DIZ", "README.TXT", "TUNNELAD.COM", "BANNERAD.COM"]
assert all(i.date_time == (1980, 1, 1, 0, 0, 0) for i in z.infolist()), "time stamps"
for name in ("FILE_ID.DIZ", "README.TXT"):
    data = z.read(name)
    assert data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n"), name + ": CR LF"
    text = data.decode("cp437")
    assert "Copper Lantern R\u00e9" in text and "+44-20-7946-0958" in text, name + ": the board's name and number"
    assert "@" not in text, name + ": a field left unfilled"
lines = z.read("FILE_ID.DIZ").split(b"\r\n")[:-1]
assert len(lines) <= 10 and max(map(len, lines)) <= 45, "FILE_ID.DIZ is too big"
for name in ("TUNNELAD.COM", "BANNERAD.COM"):
    assert b"\x1aBOAR" in z.read(name), name + ": no board block"
assert "L\u00fcndby".encode("cp437") in z.read("TUNNELAD.COM"), "TUNNELAD.COM: not this board"
assert "Lampwick".encode("cp437") in z.read("BANNERAD.COM"), "BANNERAD.COM: not this board"
PY

# --- The same file gives the same zip; a second make replaces its own files and keeps the rest.
echo mine >"$work/made/left-over"
"$board" make "$file" "$work/made" || fail "board make over its own folder"
[ "$(cat "$work/made/left-over")" = mine ] || fail "the folder made again lost a file it did not write"
unzip -p "$work/made/BBSADS.ZIP" >/dev/null || fail "the second zip"
cp "$work/made/BBSADS.ZIP" "$work/first.zip"
"$board" zip "$file" "$work/second.zip" || fail "board zip"
cmp -s "$work/first.zip" "$work/second.zip" || fail "board make and board zip of one file give different zips"

# --- The password: a showable one goes into BANNERAD.COM, another is said and left out.
BANNERAD_PASSWORD=LANTERN "$board" zip "$file" "$work/password.zip" || fail "board zip with a password"
unzip -p "$work/password.zip" BANNERAD.COM | grep -aq LANTERN || fail "BANNERAD.COM lacks the password"
unzip -p "$work/first.zip" BANNERAD.COM | grep -aq LANTERN && fail "BANNERAD.COM has a password never given"
BANNERAD_PASSWORD=lantern "$board" zip "$file" "$work/bad.zip" 2>"$work/said" || fail "board zip with a bad password"
[ "$(cat "$work/said")" = "board: BANNERAD_PASSWORD: not 7 capital letters A-Z; the programs show the mask" ] ||
  fail "a bad password was said as '$(cat "$work/said")'"
cmp -s "$work/bad.zip" "$work/first.zip" || fail "a bad password changed the zip"
# board make gives the door the same password: bannerad.password, for the owner's eyes only.
BANNERAD_PASSWORD=LANTERN "$board" make "$file" "$work/with-password" || fail "board make with a password"
[ "$(cat "$work/with-password/bannerad.password")" = LANTERN ] || fail "bannerad.password lacks the password"
[ "$(stat -c %a "$work/with-password/bannerad.password")" = 600 ] ||
  fail "bannerad.password can be read by others: $(stat -c %a "$work/with-password/bannerad.password")"
[ -e "$work/made/bannerad.password" ] && fail "a make without a password wrote bannerad.password"

# --- All or none: a board tool with no templates or capture tools beside it writes nothing,
# and leaves an older folder as it was.
mkdir -p "$work/alone/bin" "$work/old"
cp "$board" "$work/alone/bin/"
touch "$work/old/kept"
for target in "$work/new" "$work/old"; do
  "$work/alone/bin/board" make "$file" "$target" 2>"$work/said"
  status=$?
  [ "$status" = 1 ] || fail "board make without its templates: status $status"
  [ "$(wc -l <"$work/said")" = 1 ] || fail "board make without its templates said $(wc -l <"$work/said") lines"
done
[ -e "$work/new" ] && fail "a failed make left its folder"
[ "$(ls "$work/old")" = kept ] || fail "a failed make changed the older folder"
[ -z "$(ls -A "$work" | grep '^\.')" ] || fail "a failed make left $(ls -A "$work" | grep '^\.')"

# --- board fill refuses what it cannot fill, and writes nothing.
cp "$plain_program" "$work/PLAIN.COM"
"$board" fill "$file" "$work/PLAIN.COM" 2>"$work/said" && fail "board fill took a program without a block"
grep -q "PLAIN.COM: holds no board block" "$work/said" || fail "board fill said '$(cat "$work/said")'"
unzip -p "$work/first.zip" TUNNELAD.COM >"$work/TUNNELAD.COM"
cp "$work/TUNNELAD.COM" "$work/GOOD.COM"
printf 'x' >>"$work/TUNNELAD.COM"
cp "$work/TUNNELAD.COM" "$work/before.COM"
"$board" fill "$file" "$work/GOOD.COM" "$work/TUNNELAD.COM" 2>"$work/said" && fail "board fill took a block that is not last"
grep -q "TUNNELAD.COM: has a board block that is not the end of the file" "$work/said" || fail "board fill said '$(cat "$work/said")'"
cmp -s "$work/TUNNELAD.COM" "$work/before.COM" || fail "a refused fill changed the program"

[ "$failures" = 0 ] && echo "board_make: all passed"
[ "$failures" = 0 ]

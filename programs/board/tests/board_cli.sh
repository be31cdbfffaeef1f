#!/bin/bash
# The board file through the real programs: the shipped file gives the same bytes as no board
# file in every capture, and each bad file ends every program that reads it with its one line
# FILE:LINE:COLUMN: what is wrong, status 2 and no file written.
#   board_cli.sh BOARDS_DIR BOARD TUNNELAD_CAPTURE BANNERAD_CAPTURE TUNNELAD BANNERAD
set -u
boards=$1 board=$2 tcap=$3 bcap=$4 tunnelad=$5 bannerad=$6
shipped=$boards/elm-forge.toml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- The shipped board file is the built-in board, byte for byte.
mkdir "$work/a" "$work/b"
"$tcap" --passes 150 --keys 40:Up,90:+ --raw "$work/a/t.raw" --png "$work/a/t.png" --gif "$work/a/t.gif" || fail "tunnelad-capture without a board"
"$tcap" --passes 150 --keys 40:Up,90:+ --raw "$work/b/t.raw" --png "$work/b/t.png" --gif "$work/b/t.gif" --board "$shipped" || fail "tunnelad-capture --board"
"$bcap" --frames 60 --cells "$work/a/b.cells" --ans "$work/a/b.ans" --cast "$work/a/b.cast" || fail "bannerad-capture without a board"
"$bcap" --frames 60 --cells "$work/b/b.cells" --ans "$work/b/b.ans" --cast "$work/b/b.cast" --board "$shipped" || fail "bannerad-capture --board"
for f in t.raw t.png t.gif b.cells b.ans b.cast; do
  cmp -s "$work/a/$f" "$work/b/$f" || fail "$f from the shipped board differs from the built-in one"
done
"$board" check "$shipped" || fail "board check of the shipped file"

# --- Bad files. Each case: which ads read it (t, b or tb), a sed script that spoils the
# shipped file, and the line every program prints (a pattern; a leading F stands for the file's
# path).
# A raw control byte is refused by the TOML parser itself; an escaped one by the board reader.
cases=(
  'tb|9s/"$//|F:9:*'
  't|10d|F:7:1: tunnelad.number is missing'
  't|9s/".*"/"E l m - F o r g e   B B S   B B S X"/|F:9:9: tunnelad.title is 35 characters long; at most 31 fit from column 10'
  $'t|9s/F o r g e/F o r \xE2\x82\xAC e/|F:9:24: tunnelad.title: U+20AC EURO SIGN is not a character of code page 437'
  $'t|9s/F o r g e/F o r \xE2\x80\x94 e/|F:9:24: tunnelad.title: U+2014 EM DASH is not a character of code page 437; \'-\' looks like it'
  't|9s/F o r g e/F o r \\u0007 e/|F:9:24: tunnelad.title: control character U+0007 (only characters you can see)'
  $'t|9s/F o r g e/F o r \x01 e/|F:9:24: *control characters*'
  't|14s/"  ELM-FoRGE "/"  ELM-FoRGE BBS"/|F:14:17: tunnelad.messages\[1\]: only the first 13 characters are drawn, and character 14 is not a blank'
  't|17s/"   SaltMarsh  "/"   SaltMarsh   \\u00a0 X"/|F:17:26: tunnelad.messages\[4\]: only the first 13 characters are drawn, and character 18 is not a blank'
  'b|53s/313-555-0137/555-013/|F:53:10: bannerad.number has 6 digits; it takes 7 to 15'
  'b|53s/313-555-0137/+44 20 7946 0958 433/|F:53:10: bannerad.number spelled out on row 17 is 71 characters long; at most 70 fit between columns 1 and 79'
  'b|53s/313-555-0137/(313) 55+5-0137/|F:53:19: bannerad.number: a + stands only before the first digit'
  'b|56s/true/"no"/|F:56:14: bannerad.zeros_as_o must be true or false, without quotes'
  $'b|49s/Gloam/\xE2\x80\xAEGloam/|F:49:9: bannerad.name: U+202E RIGHT-TO-LEFT OVERRIDE is not a character of code page 437'
  $'b|58s/Wirestem/Wirest\xC4\x99m/|F:58:19: bannerad.software: U+0119 LATIN SMALL LETTER E WITH OGONEK is not a character of code page 437; \'e\' looks like it'
  'b|47,$d|F:1:1: no \[bannerad\] section'
)
check_program() {  # NAME EXPECTED-PATTERN COMMAND...
  local name=$1 want=$2; shift 2
  rm -rf "$work/out"; mkdir "$work/out"
  "$@" </dev/null >"$work/stdout" 2>"$work/stderr"
  local status=$?
  local lines; lines=$(wc -l <"$work/stderr")
  local line; line=$(head -n 1 "$work/stderr")
  [ "$status" = 2 ] || fail "$name: status $status, not 2"
  [ "$lines" = 1 ] || fail "$name: $lines lines on standard error"
  # shellcheck disable=SC2053
  [[ "$line" == $want ]] || fail "$name: said '$line', not '$want'"
  [ -z "$(ls -A "$work/out")" ] || fail "$name: wrote $(ls "$work/out")"
  [ ! -s "$work/stdout" ] || fail "$name: wrote to standard output"
}
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r ads script want <<<"$entry"
  n=$((n + 1))
  file="$work/bad$n.toml"
  sed -e "$script" "$shipped" >"$file"
  cmp -s "$file" "$shipped" && fail "case $n: the sed script changed nothing"
  want=${want/#F/$file}
  if [[ $ads == *t* ]]; then
    check_program "case $n tunnelad-capture" "$want" "$tcap" --board "$file" --png "$work/out/x.png" --gif "$work/out/x.gif"
    check_program "case $n tunnelad" "$want" env -u DISPLAY -u WAYLAND_DISPLAY "$tunnelad" --board "$file"
  fi
  if [[ $ads == *b* ]]; then
    check_program "case $n bannerad-capture" "$want" "$bcap" --board "$file" --ans "$work/out/x.ans" --cells "$work/out/x.cells"
    check_program "case $n bannerad" "$want" "$bannerad" --board "$file"
  fi
  check_program "case $n board check" "$want" "$board" check "$file"
  check_program "case $n board make" "$want" "$board" make "$file" "$work/out/made"
  check_program "case $n board zip" "$want" "$board" zip "$file" "$work/out/BBSADS.ZIP"
done
# A file that is not there.
for program in "$tcap --png $work/out/x.png" "$bcap --ans $work/out/x.ans" "$tunnelad" "$bannerad"; do
  # shellcheck disable=SC2086
  check_program "missing file, $program" "$work/none.toml:1:1: cannot be read: No such file or directory" $program --board "$work/none.toml"
done

[ "$failures" = 0 ] && echo "board_cli: all passed"
[ "$failures" = 0 ]

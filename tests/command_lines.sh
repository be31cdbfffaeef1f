#!/usr/bin/env bash
# Every program's command line as people type it, in three groups, each a test of its own:
#   options   -h, --help and --version answer on standard output with status 0 and start
#             nothing; an unknown option is named on standard error with status 2 (bannerad, a
#             door, ignores it instead); two outputs on one file, and none at all, are refused;
#             and scripts/run's usage line
#   stdout    "-" as the capture tools' output is standard output
#   progress  tunnelad-capture's progress on a terminal and off it
#
# usage: command_lines.sh options|stdout|progress TUNNELAD BANNERAD TUNNELAD-CAPTURE
#        BANNERAD-CAPTURE BOARD
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
group=${1:-}
case "$group" in
  options | stdout | progress) ;;
  *) echo "usage: command_lines.sh options|stdout|progress TUNNELAD BANNERAD TUNNELAD-CAPTURE BANNERAD-CAPTURE BOARD" >&2
    exit 2 ;;
esac
declare -A path=([tunnelad]=$2 [bannerad]=$3 [tunnelad-capture]=$4 [bannerad-capture]=$5
  [board]=$6)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs PROGRAM ARGS... with no display and no terminal to take: a window that opened, or a
# screen painted, shows as an error or as escape bytes. Sets status, out and err.
run() {
  local program=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "${path[$program]}" "$@" </dev/null \
    >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

options() {
  # program | arguments | status | stream the answer is on | what it starts with
  while IFS='|' read -r program args want stream pattern; do
    [[ -z "$program" || "$program" == \#* ]] && continue
    read -ra argv <<<"$args"
    run "$program" "${argv[@]}"
    what="$program $args"
    [ "$status" = "$want" ] || fail "$what: status $status, not $want; $err"
    case $stream in
      out) [ -z "$err" ] || fail "$what: wrote on standard error: $err"
        [[ "$out" == $pattern* ]] || fail "$what: standard output is not '$pattern...': $out" ;;
      err) [ -z "$out" ] || fail "$what: wrote on standard output: $out"
        [[ "$err" == "$pattern" ]] || fail "$what: standard error is not '$pattern': $err" ;;
    esac
    grep -q $'\e' "$work/out" && fail "$what: took over the terminal"
  done <<'EOF'
tunnelad|-h|0|out|usage: tunnelad
tunnelad|--help|0|out|usage: tunnelad
tunnelad|--version|0|out|tunnelad 1.0.0
tunnelad|--bogus|2|err|tunnelad: --bogus: unknown option (see --help)
tunnelad|--board|2|err|tunnelad: --board: needs a value
tunnelad|--window 63x200|2|err|tunnelad: --window: '63x200' is not WxH with W and H from 64 to 16384
tunnelad|--window=800x16385|2|err|tunnelad: --window: '800x16385' is not WxH with W and H from 64 to 16384
tunnelad|--fullscreen --window 800|2|err|tunnelad: --window: '800' is not WxH with W and H from 64 to 16384
tunnelad|--fullscreen=yes|2|err|tunnelad: --fullscreen: takes no value
tunnelad|--fullscreen --fullscreen|2|err|tunnelad: --fullscreen: given twice
# The terminal and the door: their options hand over from the window, whose own they refuse.
tunnelad|--terminal --help|0|out|usage: tunnelad
tunnelad|--render gif|2|err|tunnelad: --render: 'gif' is not sixel, cells, cp437 or auto
tunnelad|--terminal --bps 9|2|err|tunnelad: --bps: '9' is not a whole number from 10 to 100000000
tunnelad|--dropfile DOOR.SYS --minutes 1441|2|err|tunnelad: --minutes: '1441' is not a whole number from 0 to 1440
tunnelad|--terminal --fullscreen|2|err|tunnelad: --fullscreen: unknown option (see --help)
tunnelad|--terminal --terminal|2|err|tunnelad: --terminal: given twice
tunnelad|-N1 /nonexistent/node1/door32.sys|2|err|tunnelad: /nonexistent/node1/door32.sys: No such file or directory
tunnelad|--board door.sys --version|0|out|tunnelad 1.0.0
bannerad|-h|0|out|usage: bannerad
bannerad|--help|0|out|usage: bannerad
bannerad|--version|0|out|bannerad 1.0.0
# A board's own plain arguments are ignored; an unknown --option is refused, and --board is
# still checked. A drop file's path given alone is the drop file.
bannerad|-N1 /N:2 node7 --version|0|out|bannerad 1.0.0
bannerad|DOOR.SYS --bogus --version|2|err|bannerad: --bogus: unknown option (see --help)
bannerad|--dropflie DOOR.SYS|2|err|bannerad: --dropflie: unknown option (see --help)
bannerad|DOOR.SYS --board|2|err|bannerad: --board: needs a value
bannerad|-N1 /nonexistent/node1/door32.sys|2|err|bannerad: /nonexistent/node1/door32.sys: No such file or directory
tunnelad-capture|-h|0|out|usage: tunnelad-capture
tunnelad-capture|--help|0|out|usage: tunnelad-capture
tunnelad-capture|--version|0|out|tunnelad-capture 1.0.0
tunnelad-capture|--bogus|2|err|tunnelad-capture: --bogus: unknown option (see --help)
bannerad-capture|-h|0|out|usage: bannerad-capture
bannerad-capture|--help|0|out|usage: bannerad-capture
bannerad-capture|--version|0|out|bannerad-capture 1.0.0
bannerad-capture|--bogus|2|err|bannerad-capture: --bogus: unknown option (see --help)
# An option given twice is refused by both tools, not taken last.
bannerad-capture|--video a.mp4 --video b.mp4|2|err|bannerad-capture: --video: given twice
bannerad-capture|--cells a --cells b|2|err|bannerad-capture: --cells: given twice
bannerad-capture|--frames 1 --frames 2 --cells a|2|err|bannerad-capture: --frames: given twice
tunnelad-capture|--passes 1 --passes 2 --raw a|2|err|tunnelad-capture: --passes: given twice
board|-h|0|out|usage: board
board|--help|0|out|usage: board
board|--version|0|out|board 1.0.0
board|--bogus|2|err|board: --bogus: unknown option (see --help)
board|--bogus check x.toml|2|err|board: --bogus: unknown option (see --help)
# Outputs: two on one file are refused by name before the run, and so is a run with none.
bannerad-capture|--ans x --cast x|2|err|bannerad-capture: --cast: 'x' is the file of --ans already
bannerad-capture|--cells y --ans ./y|2|err|bannerad-capture: --ans: './y' is the file of --cells already
tunnelad-capture|--png same.png --gif same.png|2|err|tunnelad-capture: --gif: 'same.png' is the file of --png already
tunnelad-capture|--raw - --png -|2|err|tunnelad-capture: --png: '-' is the file of --raw already
bannerad-capture|--png same.png --gif same.png|2|err|bannerad-capture: --gif: 'same.png' is the file of --png already
bannerad-capture|--cast - --png -|2|err|bannerad-capture: --png: '-' is the file of --cast already
bannerad-capture||2|err|bannerad-capture: --cells/--ans/--cast/--png/--gif/--video: nothing to write: give at least one (see --help)
tunnelad-capture||2|err|tunnelad-capture: --raw/--png/--gif/--video/--ans/--sixel/--cast: nothing to write: give at least one (see --help)
EOF
  # bannerad's help names the board it would show: --board's, where the file can be read.
  sed 's/^name = "Gloamwardhollow"/name = "Copper Lantern"/' "$root/boards/gloamwardhollow.toml" >"$work/own.toml"
  run bannerad --board "$work/own.toml" --help
  [[ "$status" = 0 && "$out" == *"The Copper Lantern banner ad"* ]] ||
    fail "bannerad --board FILE --help does not name FILE's board: $out"
  rm "$work/own.toml"
  leftovers=$(ls -A "$work" | grep -v -x -e out -e err)
  [ -z "$leftovers" ] || fail "files left behind: $leftovers"

  # scripts/run refuses what it does not run, with a usage line naming everything it runs.
  usage=$("$root/scripts/run" nosuch 2>&1 >/dev/null)
  [ $? = 2 ] || fail "scripts/run nosuch: not status 2"
  listed=$(sed -n 's/^usage: scripts\/run \[\([^]]*\)\].*/|\1|/p' <<<"$usage")
  for program in "${!path[@]}" web; do
    [[ "$listed" == *"|$program|"* ]] || fail "scripts/run's usage does not list $program: $usage"
  done
}

# "-" is standard output, byte for byte what the same run writes to a file.
stdout() {
  for run in "tunnelad-capture --passes 3 --png" "tunnelad-capture --passes 3 --gif" \
    "bannerad-capture --frames 2 --cells" "bannerad-capture --frames 2 --cast" \
    "bannerad-capture --frames 2 --png" "bannerad-capture --frames 2 --gif"; do
    read -ra argv <<<"$run"
    "${path[${argv[0]}]}" "${argv[@]:1}" "$work/file" 2>/dev/null || fail "$run FILE: status $?"
    "${path[${argv[0]}]}" "${argv[@]:1}" - >"$work/stdout" || fail "$run -: status $?"
    cmp -s "$work/file" "$work/stdout" || fail "$run -: standard output differs from the file"
    [ -e "$work/-" ] && fail "$run -: wrote a file named -"
    rm -f "$work/file" "$work/stdout"
  done
  # A video on standard output is an MP4 fragmented for the pipe: it starts with its ftyp box.
  for run in "tunnelad-capture --passes 5 --scale 1x1" "bannerad-capture --frames 5 --scale 1x1"; do
    read -ra argv <<<"$run"
    "${path[${argv[0]}]}" "${argv[@]:1}" --video - | head -c 8 >"$work/head" ||
      fail "$run --video -: status ${PIPESTATUS[0]}"
    [ "$(tail -c 4 "$work/head")" = ftyp ] || fail "$run --video -: no MP4 on standard output"
    [ -e "$work/-" ] && fail "$run --video -: wrote a file named -"
    rm -f "$work/head"
  done
}

# tunnelad-capture's progress: on a terminal, a line up front for a long run and a line
# redrawn as passes go; elsewhere not a byte.
on_terminal() { script -qec "$*" /dev/null </dev/null | tr '\r' '\n'; }
progress() {
  local tunnel=${path[tunnelad-capture]} shown passes
  shown=$(on_terminal "$tunnel --passes 12000 --raw $work/r.raw")
  [[ "$shown" == *"12000 passes, 8:34 of the ad; --raw writes 64768 bytes"* ]] ||
    fail "a long run does not say up front what it covers and writes: $shown"
  # The line is redrawn every quarter of a second, once a GIF's first frames, held until its
  # colour table is fixed, have been written: a few hundred passes in the sanitizer's build,
  # more in the release build. Runs of more passes are tried until one shows it; off a terminal
  # the same run writes nothing.
  local drawn=no
  for passes in 300 1000 3000 10000 30000; do
    on_terminal "$tunnel --passes $passes --gif $work/t.gif" >"$work/shown" &
    "$tunnel" --passes "$passes" --gif "$work/g.gif" 2>"$work/err" || fail "a plain run: status $?"
    wait
    [ -s "$work/err" ] && fail "progress off a terminal: $(cat "$work/err")"
    shown=$(cat "$work/shown")
    [[ "$shown" =~ "pass "[0-9]+" of $passes, "[0-9]+" passes/s, "[0-9]+" s left, "[0-9]+" bytes so far" ]] &&
      { drawn=yes; break; }
  done
  [ "$drawn" = yes ] || fail "no progress on a terminal: $shown"
  # The bytes are every output's: a video's grow from its first frames, and a GIF that still
  # holds its first frames says so (the video's pace keeps the run in them past the first line).
  # A faster machine needs a longer run to draw the line at all.
  for passes in 200 800; do
    shown=$(on_terminal "$tunnel --passes $passes --scale 1x1 --video $work/v.mp4 --gif $work/h.gif")
    [[ "$shown" == *"bytes so far"* ]] && break
  done
  [[ "$shown" =~ " "[1-9][0-9]{3,}" bytes so far" ]] || fail "a video's progress counts no bytes: $shown"
  [[ "$shown" =~ "bytes so far, the GIF's first "[0-9]+" frames held" ]] ||
    fail "a GIF's progress does not say it holds its first frames: $shown"
  rm -f "$work/v.mp4" "$work/h.gif"
  rm -f "$work/r.raw" "$work/g.gif" "$work/t.gif"
}

$group
[ "$failures" = 0 ] || exit 1
echo "command_lines: all cases pass"

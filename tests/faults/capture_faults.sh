#!/bin/bash
# The capture tools' outputs under faults, from the command line: a target that is a folder
# or becomes one during the run, ending signals, the longest names, a symbolic link and a
# FIFO as targets, and bad values that must be reported on one line of plain text. The checks
# come in four groups, each a test of its own:
#   folders   a folder among the outputs, or one made during the run
#   signals   ending signals during a long run
#   targets   the longest names, a symbolic link and a FIFO
#   values    bad values
#
#   capture_faults.sh folders|signals|targets|values TUNNELAD_CAPTURE BANNERAD_CAPTURE
set -u
group=${1:-}
case "$group" in
  folders | signals | targets | values) ;;
  *) echo "usage: capture_faults.sh folders|signals|targets|values TUNNELAD_CAPTURE BANNERAD_CAPTURE" >&2
    exit 2 ;;
esac
tunnel=$2
banner=$3
. "$(dirname "$0")/common.sh"
# Job control, so that a run started in the background still takes SIGINT.
set -m

# A folder among the outputs: nothing is written, and the older file stays.
folders() {
  for tool in tunnel banner; do
    dir="$work/folder-$tool"
    mkdir -p "$dir/d"
    echo OLD >"$dir/a"
    if [ $tool = tunnel ]; then
      "$tunnel" --passes 1 --raw "$dir/a" --png "$dir/d" 2>"$dir/err"
    else
      "$banner" --cells "$dir/a" --ans "$dir/d" 2>"$dir/err"
    fi
    status=$?
    [ $status -eq 2 ] || fail "$tool, a folder among the outputs: status $status"
    grep -q "Is a directory" "$dir/err" || fail "$tool, a folder among the outputs: $(cat "$dir/err")"
    [ "$(cat "$dir/a")" = OLD ] || fail "$tool, a folder among the outputs: the older file changed"
    [ -z "$(hidden "$dir")" ] || fail "$tool, a folder among the outputs: left $(hidden "$dir")"
  done
  pass "a folder among the outputs"

  # The second target becomes a folder while the run writes: the first keeps its older file.
  dir="$work/late-folder"
  mkdir "$dir"
  echo OLD >"$dir/a.raw"
  "$tunnel" --passes 100000 --raw "$dir/a.raw" --png "$dir/b.png" 2>"$dir/err" &
  run=$!
  wait_hidden "$dir" || fail "a folder made during the run: the run made no temporary"
  mkdir "$dir/b.png"
  wait $run
  status=$?
  [ $status -eq 2 ] || fail "a folder made during the run: status $status (did it end too soon?)"
  [ "$(cat "$dir/a.raw" 2>/dev/null)" = OLD ] || fail "a folder made during the run: a.raw lost"
  [ -z "$(hidden "$dir")" ] || fail "a folder made during the run: left $(hidden "$dir")"
  pass "a folder made during the run"
}

# Ending signals during a long run: no temporary left, the older file as it was, and the
# program ends by that signal (the shell's status 128 + its number).
signals() {
  for signal in HUP INT PIPE USR1 XFSZ TERM; do
    for tool in tunnel banner; do
      dir="$work/signal-$signal-$tool"
      mkdir "$dir"
      echo OLD >"$dir/a"
      if [ $tool = tunnel ]; then
        "$tunnel" --passes 1000000 --raw "$dir/a" --gif "$dir/b" 2>/dev/null &
      else
        "$banner" --frames 1000000 --cells "$dir/a" --cast "$dir/b" 2>/dev/null &
      fi
      run=$!
      wait_hidden "$dir" || fail "SIG$signal, $tool: the run made no temporary"
      kill -s "$signal" $run
      wait $run
      status=$?
      expected=$((128 + $(kill -l "$signal")))
      [ $status -eq $expected ] || fail "SIG$signal, $tool: status $status, not $expected"
      [ "$(cat "$dir/a")" = OLD ] || fail "SIG$signal, $tool: the older file changed"
      [ -z "$(hidden "$dir")" ] || fail "SIG$signal, $tool: left $(hidden "$dir")"
      [ ! -e "$dir/b" ] || fail "SIG$signal, $tool: wrote b"
    done
  done
  pass "ending signals"
}

# The longest name the folder takes, for every output of both tools.
targets() {
  dir="$work/long"
  mkdir "$dir"
  name=$(printf 'n%.0s' $(seq "$(getconf NAME_MAX "$dir")"))
  for output in "tunnel --raw" "tunnel --png" "tunnel --gif" "banner --cells" "banner --ans" \
    "banner --cast"; do
    set -- $output
    tool=$tunnel && [ $1 = banner ] && tool=$banner
    rm -f "$dir/$name"
    "$tool" "$2" "$dir/$name" 2>"$dir/err" || fail "a ${#name}-byte name, $output: $(cat "$dir/err")"
    [ -s "$dir/$name" ] || fail "a ${#name}-byte name, $output: no file"
    [ -z "$(hidden "$dir")" ] || fail "a ${#name}-byte name, $output: left $(hidden "$dir")"
  done
  pass "${#name}-byte names"

  # A symbolic link stays a link, its target (in another folder) takes the bytes; a FIFO stays a
  # FIFO and its reader gets the bytes.
  dir="$work/special"
  mkdir -p "$dir/real"
  "$banner" --cells "$dir/expected" || fail "a plain run failed"
  echo OLD >"$dir/real/cells"
  ln -s real/cells "$dir/link"
  "$banner" --cells "$dir/link" || fail "a symbolic link: status $?"
  [ -L "$dir/link" ] || fail "a symbolic link: replaced by a file"
  cmp -s "$dir/expected" "$dir/real/cells" || fail "a symbolic link: the target was not written"
  mkfifo "$dir/fifo"
  timeout 10 cat "$dir/fifo" >"$dir/from-fifo" &
  reader=$!
  timeout 10 "$banner" --cells "$dir/fifo" || fail "a FIFO: status $?"
  sleep 0.1
  kill $reader 2>/dev/null && fail "a FIFO: its reader got nothing"
  wait $reader
  [ -p "$dir/fifo" ] || fail "a FIFO: replaced by a file"
  cmp -s "$dir/expected" "$dir/from-fifo" || fail "a FIFO: the reader got other bytes"
  [ -z "$(hidden "$dir")" ] && [ -z "$(hidden "$dir/real")" ] || fail "links and FIFOs: left files"
  pass "a symbolic link and a FIFO"
}

# Bad values: status 2 and one line of plain text, whatever bytes the value holds.
values() {
  esc=$'\e'
  while IFS='|' read -r tool value expected; do
    value=$(printf '%b' "$value")
    program=$tunnel && [ "$tool" = banner ] && program=$banner
    case $tool in
      banner) args=(--start-attr "$value") ;;
      banner-file) program=$banner args=(--cells "$work/missing/$value") ;;
      tunnel) args=(--clock "$value" --raw "$work/x") ;;
      tunnel-stray) program=$tunnel args=(--raw "$work/x" "$value") ;;
    esac
    "$program" "${args[@]}" 2>"$work/err" >/dev/null
    status=$?
    what="$tool $(printf '%q' "$value")"
    [ $status -eq 2 ] || fail "$what: status $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: $(wc -l <"$work/err") lines: $(cat -A "$work/err")"
    LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/err") && fail "$what: control bytes reach the terminal"
    grep -qF -- "$expected" "$work/err" || fail "$what: $(cat -A "$work/err") has no $expected"
  done <<'TABLE'
banner|\x10|'\x10' is not a hexadecimal byte
banner|\x11\x12|'\x11\x12' is not a hexadecimal byte
banner|0\n7|'0\n7' is not a hexadecimal byte
banner|\e[31m|'\x1B[31m' is not
banner-file|x\ny|missing/x\ny': No such file or directory
tunnel|12:00\n:00.00|'12:00\n:00.00' is not a time of day
tunnel|\e]0;title\a|'\x1B]0;title\x07'
tunnel-stray|stray\n\e[2J|stray\n\x1B[2J: unexpected argument
TABLE
  pass "bad values on one line"
}

$group
finish

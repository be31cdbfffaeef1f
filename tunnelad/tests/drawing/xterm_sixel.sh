#!/bin/sh
# A real xterm started as a VT340 (under Xvfb) shows the tunnel's sixels as the frame buffer:
# the capture tool's sixel file for a table of passes and scales, and the sixel drawing sent
# frame by frame over a run (only the changed pixels after the first). The screen is dumped
# with xwd and compared pixel for pixel with the raw frame.
#
# usage: xterm_sixel.sh TUNNELAD_CAPTURE DRAWING_STREAMS XWD_COMPARE_PY
set -eu
capture=$1 streams=$2 compare=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tunnelad-xterm-XXXXXX")
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
# Should the test be killed, the server goes too.
(while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$xvfb" 2>/dev/null) &
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAILED: Xvfb gave no display"; exit 1; }
display=:$(cat "$work/display")
failures=0

# Shows FILE in a fresh xterm of 6 x 13 cells (the fixed font) with 256 colour registers, and
# cursor hidden, and compares the screen with RAW at SCALE until it matches or 25 seconds
# have passed (a loaded machine's xterm may still be drawing long after cat has written it all:
# 90 frames of sixel are a lot of parsing).
show() {
  file=$1 raw=$2 scale=$3 what=$4
  rm -f "$work/shown"
  xterm -display "$display" -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -fn fixed \
    -geometry 170x50+0+0 -bg black -fg white +sb -b 0 -bw 0 \
    -e sh -c "printf '\\033[?25l'; cat '$file'; touch '$work/shown'; exec sleep 60" 2>/dev/null &
  term=$!
  verdict="not shown"
  until=$(($(date +%s) + 25))
  while [ "$(date +%s)" -lt "$until" ]; do
    sleep 0.1
    kill -0 "$term" 2>/dev/null || break
    [ -f "$work/shown" ] || continue
    xwd -display "$display" -root -silent >"$work/screen.xwd"
    if verdict=$(python3 "$compare" "$work/screen.xwd" "$raw" "$scale" 2>&1); then
      verdict=ok
      break
    fi
  done
  kill "$term" 2>/dev/null || true
  wait "$term" 2>/dev/null || true
  if [ "$verdict" = ok ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what: $verdict"
    failures=$((failures + 1))
  fi
}

for case in "0 1x1 1" "57 2x2 2" "230 3x3 3"; do
  set -- $case
  "$capture" --passes "$1" --scale "$2" --sixel "$work/frame.six" --raw "$work/frame.raw"
  show "$work/frame.six" "$work/frame.raw" "$3" "the sixel file of $1 passes at $2"
done
# 170 x 50 cells of 6 x 13: the picture at 3 x 3, its changed rows from their text row.
mkdir "$work/run"
"$streams" sixel 170x50 6x13 90 "20:Up,40:+,41:+" "$work/run"
show "$work/run/diff" "$work/run/model" 3 "the sixel drawing over 90 passes"
exit $((failures > 0))

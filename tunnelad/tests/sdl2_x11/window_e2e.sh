#!/bin/bash
# End-to-end checks of the tunnelad window.
#   window_e2e.sh no-display TUNNELAD
#       without a display the report comes out and the program ends at once, non-zero
#   window_e2e.sh xvfb TUNNELAD CAPTURE X11_TOOL PART
#       one part of the checks under a private Xvfb:
#       basics     the window shows what tunnelad-capture shows, in 4:3 at any window size;
#                  keys other than Esc leave it running; Esc ends it, status 0, at once; a
#                  close request does the same
#       placement  --window WxH opens the window at that size; the pointer is hidden over the
#                  window and shown elsewhere; --fullscreen and F11 without a window manager
#       saver      the X server's screen saver stays off while it runs, whatever
#                  SDL_VIDEO_ALLOW_SCREENSAVER says
#       bus        the session bus's screen saver service is asked to inhibit
#       manager    with openbox running, F11 and Alt+Enter switch fullscreen, and the window
#                  manager's close ends the program too
#       manager_fullscreen
#                  with openbox running, --fullscreen starts there and hides the pointer on the
#                  whole screen
#       kiosk      --kiosk covers the screen and stays through Esc, a close request and F11;
#                  SIGTERM ends it with status 0, and so does the board file's kiosk_key
#   window_e2e.sh measure TUNNELAD CAPTURE X11_TOOL SECONDS
#       passes per second, told from the credit line in two screenshots SECONDS apart, and
#       the CPU time the program used between them (not a test: it only reports)
#   window_e2e.sh startup X11_TOOL RUNS COMMAND...
#       how long COMMAND (scripts/run tunnelad, say) takes from its start to the window's
#       first drawn picture, over RUNS runs (not a test: it only reports)
# Installs nothing: a missing tool skips the test (status 77) and says which. The parts are in
# window_e2e_parts.sh; what they and the reports share, in window_e2e_common.sh.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_e2e_common.sh
source "$here/window_e2e_common.sh"
# shellcheck source=window_e2e_parts.sh
source "$here/window_e2e_parts.sh"

no_display() {
  local tunnelad=$1 out start status took
  out=$(mktemp)
  start=$(now)
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$tunnelad" </dev/null >"$out" 2>&1
  status=$?
  took=$(calc "$(now) - $start")
  echo "--- output without a display (status $status, ${took} s):"
  cat "$out"
  [ $status -ne 124 ] || fail "still running after 10 s: it must not wait for a key without a terminal"
  [ $status -ne 0 ] || fail "exit status 0: a failure must not end as a success"
  grep -q "Illegal function call" "$out" || fail "no \"Illegal function call\" in the report"
  local report hit
  report=$(grep -n "Illegal function call" "$out" | head -1 | cut -d: -f1)
  hit=$(grep -n "Hit any key to return to system" "$out" | head -1 | cut -d: -f1)
  [ -n "$hit" ] || fail "no \"Hit any key to return to system\" in the report"
  [ "$hit" -gt "$report" ] || fail "\"Hit any key to return to system\" must follow the report"
  [ "$(calc "$took < 2")" = 1 ] || fail "took ${took} s to end"
  # The first line says why, naming a display that is named but cannot be opened, and no
  # library's complaint about a missing runtime folder comes before it.
  local env want
  while IFS='|' read -r env want; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR $env \
      timeout 10 "$tunnelad" </dev/null >"$out" 2>&1
    [ "$(head -1 "$out")" = "tunnelad: no window: $want" ] ||
      fail "with ${env:-nothing set}, the first line is not '$want':"$'\n'"$(cat "$out")"
  done <<'EOF'
|no desktop display
DISPLAY=:79.5|cannot open the display ':79.5'
XDG_RUNTIME_DIR=/nonexistent DISPLAY=:79.5|cannot open the display ':79.5'
EOF
  rm -f "$out"
  echo "PASS: without a display: report, status $status, ${took} s"
}

# One part of the checks under a private Xvfb of its own, so that the parts run side by side:
# under_xvfb PART TUNNELAD CAPTURE X11_TOOL.
xvfb_parts="basics placement saver bus manager manager_fullscreen edges kiosk"
under_xvfb() {
  local part=$1
  shift
  [[ " $xvfb_parts " == *" $part "* ]] || { echo "window_e2e: no part '$part' (parts: $xvfb_parts)" >&2; exit 2; }
  prepare_xvfb "$@"
  # Should a part still hang, say where before ctest's time limit ends it unheard.
  (sleep 90 </dev/null >/dev/null 2>&1; echo "window_e2e $part: still running after 90 s; its processes:" >&2
   ps -o pid,stat,wchan:20,etime,args --forest -g "$(ps -o sid= $$ | tr -d ' ')" >&2
   for log in "$work"/*.log; do echo "--- $log" >&2; tail -5 "$log" >&2; done) &
  watchdog=$!
  "$part"
}

# CPU time of a process so far, in seconds (user + system).
cpu_seconds() { awk -v tck="$(getconf CLK_TCK)" '{ print ($14 + $15) / tck }' "/proc/$1/stat"; }

# Passes per second from two screenshots SECONDS apart, and the CPU the program used meanwhile.
measure() {
  local seconds=$4 cpu1 cpu2 xcpu1 xcpu2 cpu_time1 span passes1 time1 rate cpu xcpu
  prepare_xvfb "$1" "$2" "$3"
  start_ad
  sleep 5
  cpu_time1=$(now)
  cpu1=$(cpu_seconds "$ad")
  xcpu1=$(cpu_seconds "$xvfb")
  shoot_and_compare first
  passes1=$shot_passes
  time1=$shot_time
  sleep "$seconds"
  cpu2=$(cpu_seconds "$ad")
  xcpu2=$(cpu_seconds "$xvfb")
  span=$(calc "$(now) - $cpu_time1")
  shoot_and_compare second
  rate=$(calc "($shot_passes - $passes1) / ($shot_time - $time1)")
  cpu=$(calc "100 * ($cpu2 - $cpu1) / $span")
  xcpu=$(calc "100 * ($xcpu2 - $xcpu1) / $span")
  echo "passes: $passes1 to $shot_passes in $(calc "$shot_time - $time1") s: $rate passes/s"
  echo "CPU of tunnelad over $span s: $cpu % of one core (Xvfb meanwhile: $xcpu %)"
  xdotool windowfocus --sync "$window"
  end_ad_with "Esc" xdotool key Escape
}

# Time from starting "$@" to the first picture in its window, RUNS times.
startup() {
  x11_tool=$1
  local runs=$2 run start window took times=""
  shift 2
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || skip "Xvfb or xdotool is missing"
  work=$(mktemp -d)
  trap cleanup EXIT
  start_xvfb
  for run in $(seq "$runs"); do
    start=$(now)
    "$@" >"$work/ad.log" 2>&1 &
    ad=$!
    window=""
    until [ -n "$window" ]; do
      window=$(xdotool search --onlyvisible --name '^tunnelad$' 2>/dev/null | head -1)
      kill -0 "$ad" 2>/dev/null || { cat "$work/ad.log" >&2; fail "the command ended"; }
    done
    until window_x11_tool drawn "$window"; do :; done
    took=$(calc "$(now) - $start")
    times="$times $took"
    echo "run $run: first picture after $took s"
    window_x11_tool close "$window"
    wait "$ad"
    ad=""
  done
  echo "first picture:$times s"
}

case "${1:-} $#" in
  "no-display 2") no_display "$2" ;;
  "xvfb 5") under_xvfb "$5" "$2" "$3" "$4" ;;
  "measure 5") measure "$2" "$3" "$4" "$5" ;;
  startup\ *) [ $# -ge 4 ] || { echo "usage: $0 startup X11_TOOL RUNS COMMAND..." >&2; exit 2; }
    shift
    startup "$@" ;;
  *) echo "usage: $0 no-display TUNNELAD | xvfb TUNNELAD CAPTURE X11_TOOL PART | measure TUNNELAD CAPTURE X11_TOOL SECONDS | startup X11_TOOL RUNS COMMAND..." >&2; exit 2 ;;
esac

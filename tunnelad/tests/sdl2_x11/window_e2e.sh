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
# Installs nothing: a missing tool skips the test (status 77) and says which.
set -u
here=$(cd "$(dirname "$0")" && pwd)
images="$here/window_images.py"
passes_per_second=23.36
quick_exit_s=1.0  # "at once": how long the process may take to end after Esc or a close

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }
now() { date +%s.%N; }
# awk does the arithmetic on times: bash has no reals.
calc() { awk -v OFMT=%.6f "BEGIN { print ($*) }"; }

# Waits up to $2 seconds for child process $1 to end; sets exit_status to its exit status,
# or to "running". (Not a command substitution: a subshell cannot wait for our children.)
wait_exit() {
  local pid=$1 limit=$2 start
  start=$(now)
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$(calc "$(now) - $start > $limit")" = 1 ]; then exit_status=running; return; fi
    sleep 0.01
  done
  wait "$pid"
  exit_status=$?
}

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

# ---- under Xvfb ----

ad=""
xvfb=""
wm=""
work=""
cleanup() {
  [ -n "${watchdog:-}" ] && { pkill -P "$watchdog" 2>/dev/null; kill "$watchdog" 2>/dev/null; }
  [ -n "$ad" ] && kill "$ad" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}

start_xvfb() {
  # Xvfb picks a free display number and writes it to fd 3, so tests can run side by side.
  # -noreset keeps the screen saver's settings when the last client leaves.
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb=$!
  local i
  for i in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -1 "$work/display")"
}

# Starts the ad with the arguments in ad_args and sets window to its window id once the
# window is mapped. With "try", a window that does not appear ends the ad and returns 1
# instead of failing the test.
ad_args=()
start_ad() {
  TUNNELAD_WINDOW_STATS=1 "$tunnelad" "${ad_args[@]}" >"$work/ad.log" 2>&1 &
  ad=$!
  ad_started=$(now)
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^tunnelad$' | head -1)
  [ -n "$window" ] && return 0
  if [ "${1:-}" = try ]; then
    kill "$ad" 2>/dev/null
    wait "$ad" 2>/dev/null
    ad=""
    return 1
  fi
  cat "$work/ad.log" >&2
  fail "no window named tunnelad appeared"
}

# Starts openbox, then the ad, and activates its window. On failure both are ended again and
# the status is 1.
start_managed_ad() {
  start_window_manager
  if start_ad try && timeout 10 xdotool windowactivate --sync "$window"; then return 0; fi
  [ -n "$ad" ] && { kill "$ad" 2>/dev/null; wait "$ad" 2>/dev/null; ad=""; }
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  wm=""
  return 1
}

# Starts openbox and waits until it answers.
start_window_manager() {
  # Without a font cache, openbox's first start on a new machine answers wmctrl but manages no
  # window for a long while (seen on a fresh Debian); building the cache first takes 0.1 s.
  command -v fc-cache >/dev/null && fc-cache >/dev/null 2>&1
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm=$!
  local i
  for i in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
  done
  wmctrl -m >/dev/null 2>&1 || { cat "$work/wm.log" >&2; fail "openbox did not start"; }
}

# Ends the ad with the action in "$@" and checks it goes quickly with status 0.
end_ad_with() {
  local what=$1 start status took
  shift
  start=$(now)
  "$@" || fail "could not send $what"
  wait_exit "$ad" 5
  status=$exit_status
  took=$(calc "$(now) - $start")
  [ "$status" != running ] || fail "$what: still running after 5 s"
  ad=""
  cat "$work/ad.log"
  [ "$status" = 0 ] || fail "$what: exit status $status"
  [ "$(calc "$took < $quick_exit_s")" = 1 ] || fail "$what: took ${took} s to end"
  echo "PASS: $what ends the program with status 0 in ${took} s"
}

# Screenshots the window to $work/$1.ppm and checks it against the capture of the same
# moment: first against a capture of certainly more passes, which tells how many passes the
# window had run; then against the capture of exactly that many. Sets shot_passes to that
# count and shot_time to the moment of the screenshot.
shoot_and_compare() {
  local label=$1 shot="$work/$1.ppm" before upper lags
  before=$(now)
  window_x11_tool shot "$window" "$shot" || fail "$label: no screenshot"
  shot_time=$(calc "($before + $(now)) / 2")
  upper=$(calc "int(($(now) - $ad_started) * $passes_per_second) + 2")
  "$capture" --passes "$upper" --png "$work/upper.png" >/dev/null || fail "tunnelad-capture failed"
  lags=$(python3 "$images" compare "$shot" "$work/upper.png") || fail "$label"
  [ "${lags// /}" = "$lags" ] || echo "note: $label: the strip fits $upper minus any of $lags passes" >&2
  shot_passes=$((upper - ${lags%% *}))
  "$capture" --passes "$shot_passes" --png "$work/exact.png" >/dev/null || fail "tunnelad-capture failed"
  lags=$(python3 "$images" compare "$shot" "$work/exact.png") || fail "$label"
  [ "${lags%% *}" = 0 ] || fail "$label: the strip is not that of pass $shot_passes"
}

check_against_capture() {
  shoot_and_compare "$1"
  echo "PASS: $1 matches tunnelad-capture --passes $shot_passes"
}

# Waits up to 3 s for the window to take the size $1 (WIDTHxHEIGHT).
wait_for_size() {
  local i geometry
  for i in $(seq 60); do
    geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
    [ "$geometry" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the window is $geometry, not $1"
}

# Skips the test (status 77) unless openbox and wmctrl are installed.
need_window_manager() {
  command -v openbox >/dev/null && command -v wmctrl >/dev/null ||
    skip "openbox or wmctrl is not installed: fullscreen and a window manager's close are not checked"
}

# With a window manager (openbox): F11 and Alt+Enter switch fullscreen without reaching the
# ad, and the manager's own close request ends the program.
manager() {
  need_window_manager
  # Should openbox still not take the window on its first start, a second start does.
  if ! start_managed_ad; then
    echo "note: openbox did not map and activate the window on its first start; starting it again"
    start_managed_ad || fail "openbox did not map and activate the window"
  fi
  xdotool key F11
  wait_for_size 1280x1024
  sleep 0.5  # the first presents at the new size
  check_against_capture "the fullscreen window (F11) on a 1280x1024 screen"
  xdotool key alt+Return
  wait_for_size 960x720
  xdotool key alt+Return
  wait_for_size 1280x1024
  xdotool key F11
  wait_for_size 960x720
  echo "PASS: F11 and Alt+Enter switch fullscreen on and off"
  end_ad_with "the window manager's close (wmctrl -c)" wmctrl -c tunnelad
  grep -q " 0 keys typed" "$work/ad.log" || fail "the fullscreen keys reached the ad"
  kill "$wm"
  wait "$wm" 2>/dev/null
  wm=""
}

# Started fullscreen under openbox, the picture fills the screen and the pointer is hidden on
# all of it; F11 goes to the window of --window's size.
manager_fullscreen() {
  need_window_manager
  ad_args=(--fullscreen --window 640x480)
  if ! start_managed_ad; then
    echo "note: openbox did not map and activate the window on its first start; starting it again"
    start_managed_ad || fail "openbox did not map and activate the window"
  fi
  ad_args=()
  wait_for_size 1280x1024
  sleep 0.5
  check_against_capture "tunnelad --fullscreen on a 1280x1024 screen"
  pointer_should hidden "at the corner of the fullscreen window" 2 2
  xdotool key F11
  wait_for_size 640x480
  echo "PASS: --fullscreen --window 640x480 starts fullscreen and F11 gives a 640x480 window"
  end_ad_with "Esc" xdotool key Escape
  kill "$wm"
  wm=""
}

# Moves the pointer to X Y on the screen and checks that it is $1 (visible or hidden) there.
pointer_should() {
  local want=$1 where=$2 seen
  xdotool mousemove --sync "$3" "$4"
  sleep 0.2
  seen=$(window_x11_tool cursor) || fail "no pointer image (XFixes)"
  [ "$seen" = "$want" ] || fail "the pointer is $seen $where, not $want"
}

# Starts the ad with the arguments after $1 and $2 and checks that its window takes the size
# $1 at the position $2 and shows the capture's picture.
start_ad_placed() {
  local size=$1 want=$2 position
  shift 2
  ad_args=("$@")
  start_ad
  ad_args=()
  wait_for_size "$size"
  position=$(xdotool getwindowgeometry "$window" | awk '/Position/ { print $2 }')
  [ "$position" = "$want" ] || fail "tunnelad $*: the window is at $position, not $want"
  sleep 0.5
  check_against_capture "tunnelad $*, $size at $want,"
}

# Without a window manager: --window's size, the pointer over the window and off it, and
# fullscreen.
placement() {
  start_ad_placed 800x450 240,287 --window 800x450
  pointer_should visible "beside the window" 5 5
  pointer_should hidden "over the picture" 640 512
  pointer_should hidden "over the black bars" 250 512
  end_ad_with "closing the window" window_x11_tool close "$window"
  pointer_should visible "once the program has ended" 640 512
  echo "PASS: --window 800x450 opens centred at that size; the pointer is hidden over it only"

  # With no window manager to do it, --fullscreen and F11 still cover the screen with the
  # whole picture, and give back the window of --window's size.
  start_ad_placed 1280x1024 0,0 --fullscreen --window 640x480
  pointer_should hidden "at the corner of the fullscreen window" 2 2
  xdotool windowfocus --sync "$window"
  xdotool key F11
  wait_for_size 640x480
  sleep 0.5
  check_against_capture "the 640x480 window after F11"
  xdotool key alt+Return
  wait_for_size 1280x1024
  end_ad_with "Esc" xdotool key Escape
  grep -q " 1 keys typed" "$work/ad.log" || fail "the fullscreen keys reached the ad"
  echo "PASS: with no window manager, --fullscreen, F11 and Alt+Enter cover the screen and give the window back"
}

# The server's saver starts after a second without input: it does so before the ad runs, stays
# off while it runs (even with SDL told to allow it), and starts again after.
saver() {
  window_x11_tool saver 1 || fail "the X server has no screen saver extension"
  sleep 2.5
  [ "$(window_x11_tool saver)" = on ] || fail "the screen saver did not start without the ad"
  window_x11_tool saver 1
  export SDL_VIDEO_ALLOW_SCREENSAVER=1
  start_ad
  unset SDL_VIDEO_ALLOW_SCREENSAVER
  sleep 3
  [ "$(window_x11_tool saver)" = off ] || fail "the screen saver started while the ad ran"
  end_ad_with "closing the window" window_x11_tool close "$window"
  sleep 2.5
  [ "$(window_x11_tool saver)" = on ] || fail "the screen saver stayed off after the ad ended"
  window_x11_tool saver 0
  echo "PASS: the screen saver is held off while the ad runs and only then"
}

# A desktop's screen saver service on the session bus is asked first, in the program's own
# name; without one on the bus the X server's saver is still held off.
bus() {
  command -v dbus-run-session >/dev/null && command -v dbus-monitor >/dev/null ||
    skip "dbus-run-session or dbus-monitor is not installed: the session bus is not checked"
  window_x11_tool saver 1
  dbus-run-session -- bash -c '
    dbus-monitor --session "interface=org.freedesktop.ScreenSaver" >"$1/bus.log" 2>&1 &
    monitor=$!
    sleep 0.5
    "$2" >"$1/ad.log" 2>&1 &
    ad=$!
    sleep 2.5
    "$3" saver >"$1/saver.log"
    kill "$ad" "$monitor"
    wait "$ad"' bus "$work" "$tunnelad" "$x11_tool" 2>/dev/null
  window_x11_tool saver 0
  grep -A2 "member=Inhibit" "$work/bus.log" | grep -q '"tunnelad"' ||
    fail "no org.freedesktop.ScreenSaver.Inhibit call from tunnelad on the session bus:"$'\n'"$(cat "$work/bus.log")"
  [ "$(cat "$work/saver.log")" = off ] || fail "with a session bus and no screen saver service, the X server's saver started"
  echo "PASS: the session bus's screen saver service is asked to inhibit, as tunnelad"
}

# CPU time of a process so far, in seconds (user + system).
cpu_seconds() { awk -v tck="$(getconf CLK_TCK)" '{ print ($14 + $15) / tck }' "/proc/$1/stat"; }

window_x11_tool() { timeout 20 "$x11_tool" "$@"; }
# No step of a part waits for the X server or the window manager for long: a hung request
# fails the test with the command that hung instead of running into its time limit.
xdotool() {
  timeout 20 "$(type -P xdotool)" "$@"
  local status=$?
  [ "$status" = 124 ] && echo "window_e2e: xdotool $* hung for 20 s" >&2
  return "$status"
}

# Checks the tools, then starts a private X server.
prepare_xvfb() {
  tunnelad=$1
  capture=$2
  x11_tool=$3
  local tool
  for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null ||
      skip "$tool is not installed (scripts/deps/window.apt lists it; scripts/setup installs it)"
  done
  [ -n "$x11_tool" ] && [ -x "$x11_tool" ] || skip "window_x11_tool was not built: libx11-dev is missing"
  [ -x "$capture" ] || skip "tunnelad-capture is not built, so there is nothing to compare with"
  work=$(mktemp -d)
  trap cleanup EXIT
  start_xvfb
}

# The window at its first size and resized, keys, Esc and a close request.
basics() {
  start_ad
  local geometry
  geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
  [ "$geometry" = 960x720 ] || fail "the window opened at $geometry, not 960x720"
  sleep 3
  check_against_capture "the 960x720 window 3 s in"
  # Resized to a wide window, the picture stays 4:3 between black bars.
  xdotool windowsize "$window" 1000 500
  sleep 0.5
  check_against_capture "the window resized to 1000x500"

  xdotool windowfocus --sync "$window"
  xdotool key a Up plus minus equal Down
  sleep 0.5
  kill -0 "$ad" 2>/dev/null || { cat "$work/ad.log"; fail "a key other than Esc ended the program"; }
  end_ad_with "Esc" xdotool key Escape
  # Every key reached the keyboard buffer: six through text input and key presses, then Esc.
  grep -q " 7 keys typed, 0 dropped" "$work/ad.log" || fail "the keys typed did not all reach the ad"

  start_ad
  sleep 1
  end_ad_with "closing the window" window_x11_tool close "$window"
}

# The window's edges, told in the program's own words: a size larger than the display is brought
# within it; a window another client destroys ends the run as a closed one (status 0); a display
# that goes away ends it with one line and status 1. Xlib's own reports never show.
edges() {
  ad_args=(--window 16384x16384)
  start_ad
  local geometry
  geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
  [ "${geometry%x*}" -le 1280 ] && [ "${geometry#*x}" -le 1024 ] ||
    fail "a 16384x16384 window opened at $geometry on a 1280x1024 display"
  grep -q "is larger than the display; the window is " "$work/ad.log" ||
    fail "no line says the window was brought within the display: $(cat "$work/ad.log")"
  end_ad_with "another client destroying the window" window_x11_tool destroy "$window"
  grep -q "the window was destroyed by another program" "$work/ad.log" ||
    fail "no line of the program's own says the window was destroyed"
  grep -qi "BadWindow\|X Error" "$work/ad.log" && fail "Xlib's report reached standard error"

  ad_args=()
  start_ad
  sleep 0.5
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=""
  wait_exit "$ad" 5
  [ "$exit_status" = 1 ] || fail "the display gone: status $exit_status, not 1"
  ad=""
  grep -q "has gone away; the ad ends" "$work/ad.log" ||
    fail "no line of the program's own says the display went away: $(cat "$work/ad.log")"
  grep -qi "XIO\|connection broken" "$work/ad.log" && fail "Xlib's report reached standard error"
  echo "PASS: the window's edges are told in the program's own words"
}

# The kiosk: nothing a passer-by can do at the screen ends it; the operator's signal or key does.
kiosk() {
  ad_args=(--kiosk --window 640x480)
  start_ad
  wait_for_size 1280x1024
  xdotool windowfocus --sync "$window"
  xdotool key Escape F11 alt+Return
  window_x11_tool close "$window"
  sleep 1
  kill -0 "$ad" 2>/dev/null || { cat "$work/ad.log"; fail "Esc, F11 or a close ended the kiosk"; }
  [ "$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')" = 1280x1024 ] ||
    fail "F11 or Alt+Enter took the kiosk out of fullscreen"
  end_ad_with "SIGTERM" kill -TERM "$ad"

  printf '[board]\nname = "Harbourmaster BBS"\n[tunnelad]\nkiosk_key = "Q"\n' >"$work/kiosk.toml"
  ad_args=(--kiosk --board "$work/kiosk.toml")
  start_ad
  xdotool windowfocus --sync "$window"
  xdotool key q Escape
  sleep 0.5
  kill -0 "$ad" 2>/dev/null || fail "a key other than the board's kiosk_key ended the kiosk"
  end_ad_with "the board's kiosk_key" xdotool key shift+q
  ad_args=()
  echo "PASS: the kiosk ignores Esc, closing and F11, and ends on SIGTERM and on its own key"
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

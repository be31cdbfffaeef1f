# Sourced by window_e2e.sh: starting a private Xvfb, the ad, a window manager; ending the ad and
# timing it; and comparing the window's screenshots with tunnelad-capture's pictures.
# $here is window_e2e.sh's folder.
images="$here/window_images.py"
passes_per_second=23.36
# "at once": how long the process may take to end after Esc or a close (a sanitizer's build,
# several times slower at everything it does, is given more: WINDOW_QUICK_EXIT_S).
quick_exit_s=${WINDOW_QUICK_EXIT_S:-1.0}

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

# Moves the pointer to X Y on the screen and checks that it is $1 (visible or hidden) there.
pointer_should() {
  local want=$1 where=$2 seen
  xdotool mousemove --sync "$3" "$4"
  sleep 0.2
  seen=$(window_x11_tool cursor) || fail "no pointer image (XFixes)"
  [ "$seen" = "$want" ] || fail "the pointer is $seen $where, not $want"
}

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


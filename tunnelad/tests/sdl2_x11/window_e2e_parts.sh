# Sourced by window_e2e.sh: the parts of the checks under Xvfb, each a function named as the
# part, run by under_xvfb with the helpers of window_e2e_common.sh.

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

#!/bin/bash
# The terminal programs in a real pseudo-terminal (tmux), under job control, resizes and
# signals: bannerad suspended and brought back with fg takes the terminal over again and
# repaints; after resizes its screen matches its cells again; tunnelad's failure report gives
# the terminal its modes back however its wait for a key ends; and every signal that ends
# either ad, in a terminal or as a door on one, leaves the terminal's screen, cursor, colours
# and modes as they were before it started, while one it was started with ignored stays so.
#   terminal_faults.sh BANNERAD TUNNELAD
set -u
bannerad=$1
tunnelad=$2
. "$(dirname "$0")/common.sh"
command -v tmux >/dev/null || skip "needs tmux (scripts/setup installs it)"
sock="$work/tmux"
t() { tmux -S "$sock" "$@"; }
trap 't kill-server 2>/dev/null; rm -rf "$work"' EXIT

screen() { t capture-pane -p -t ads; }
# The screen without the marquee's row, which moves at every frame.
still_rows() { screen | sed 18d; }
# The marquee's row with the moving text taken out: what lies outside its brackets.
marquee_frame() { screen | sed -n 18p | sed 's/\[.*\]/[]/'; }
# Waits up to 10 s for the screen to show text $1.
wait_screen() {
  local i
  for i in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
# Waits up to 10 s for process $1 to be in state $2 (T: stopped, S or R: running).
wait_state() {
  local i
  for i in $(seq 200); do
    [[ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" == ["$2"] ]] && return 0
    sleep 0.05
  done
  return 1
}
# Whether stty's report $1 has every mode flag that follows (echo, -icanon, ...).
has_modes() {
  local report=" $1 " flag
  shift
  for flag in "$@"; do
    [[ "$report" == *" $flag "* ]] || return 1
  done
}

# Keeps the server up between the sessions of the cases.
t -f /dev/null new-session -d -s keep "sleep 300"

# ---- bannerad under an interactive shell with job control ----
# Starts bannerad in a new session "ads" and notes its pid (ad), the pane's terminal (tty) and
# the screen it drew (still, frame).
start_ad() {
  t -f /dev/null new-session -d -s ads -x 80 -y 25 "env PS1='$ ' bash --norc --noprofile -i"
  tty=$(t display -p -t ads '#{pane_tty}')
  t send-keys -t ads "$bannerad" Enter
  wait_screen Gloamwardhollow || { fail "bannerad did not start: $(screen)"; return 1; }
  local i
  for i in $(seq 100); do
    ad=$(pgrep -P "$(t display -p -t ads '#{pane_pid}')") && break
    sleep 0.05
  done
  sleep 0.5
  still=$(still_rows)
  frame=$(marquee_frame)
}

if start_ad; then
  for size in 60x20 100x30 40x10 80x25 70x25 80x25; do
    t resize-window -t ads -x "${size%x*}" -y "${size#*x}"
    sleep 0.15
  done
  sleep 0.5
  [ "$(still_rows)" = "$still" ] || fail "after resizes: the screen does not match the cells:
$(screen)"
  [ "$(marquee_frame)" = "$frame" ] ||
    fail "after resizes: the marquee's row is garbled: $(screen | sed -n 18p)"
  pass "bannerad after resizes"
fi
t kill-session -t ads

if start_ad; then
  kill -TSTP "$ad"
  wait_state "$ad" T || fail "SIGTSTP: bannerad did not stop"
  wait_screen Stopped || fail "SIGTSTP: the shell did not take the terminal back"
  t send-keys -t ads fg Enter
  wait_state "$ad" SR || fail "fg: bannerad did not run again"
  sleep 0.5
  has_modes "$(stty -F "$tty" -a)" -echo -icanon -ixon ||
    fail "after fg: the terminal is not in the ad's modes: $(stty -F "$tty")"
  t send-keys -t ads "typed text"
  sleep 0.3
  [ "$(still_rows)" = "$still" ] || fail "after fg: the screen was not painted again:
$(screen)"
  screen | grep -q "typed text" && fail "after fg: typed text shows on the screen"
  pass "bannerad suspended and brought back"
fi
t kill-session -t ads

# ---- tunnelad's failure report without a display, each way its wait can end ----
for way in key ctrl-c term hup; do
  modes="$work/modes-$way"
  t -f /dev/null new-session -d -s ads -x 80 -y 25 \
    "sh -c 'trap : INT; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \"$tunnelad\"; stty -a >\"$modes\"; sleep 60'"
  wait_screen "Hit any key" || { fail "tunnelad, $way: no report: $(screen)"; continue; }
  sleep 0.8  # the report's pause, after which it waits in its own modes
  report=$(pgrep -P "$(t display -p -t ads '#{pane_pid}')") ||
    { fail "tunnelad, $way: the report is not waiting"; continue; }
  case $way in
    key) t send-keys -t ads x ;;
    ctrl-c) t send-keys -t ads C-c ;;
    term) kill -TERM "$report" ;;
    hup) kill -HUP "$report" ;;
  esac
  for i in $(seq 200); do
    [ -s "$modes" ] && break
    sleep 0.05
  done
  has_modes "$(cat "$modes" 2>/dev/null)" echo icanon ||
    fail "tunnelad, $way: the terminal lost its modes: $(cat "$modes" 2>/dev/null)"
  t kill-session -t ads
done
pass "tunnelad's failure report"
# ---- every ending signal, each ad in a terminal and as a door on one ----
# Each case runs in a session of its own: the shell notes the modes before and after the
# program, then says "ended STATUS" on the screen, in whatever colours the program left.
node="$work/node"
mkdir -p "$node"
# A DOOR.SYS of a caller on this pseudo-terminal (COM1: at 38,400 bps, which draws in the
# terminal's own screen as the tunnel does at full speed, an hour left, ANSI).
printf '%s\r\n' COM1: 38400 8 1 19200 Y Y Y Y 'Jo Caller' 'Dayton, OH' 555-1212 555-1212 \
  SECRET 110 5 01/01/99 3600 60 GR >"$node/DOOR.SYS"
cat >"$work/run-case" <<'EOF'
dir=$1
shift
ulimit -c 0
stty -g >"$dir/before"
"$@"
status=$?
stty -g >"$dir/after"
echo "ended $status"
exec sleep 60
EOF
declare -A command=(
  [tunnel]="$tunnelad --terminal"
  [tunnel-door]="$tunnelad --dropfile $node"
  [banner]="$bannerad"
  [banner-door]="$bannerad --dropfile $node"
)
# Every signal whose default ends a program and that can be caught, but SIGPIPE, which the ads
# ignore so that a line gone shows as a failed write.
signals="HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO PWR RTMIN"
# The status the shell sees: a hang-up is the caller gone, Ctrl-C's signal the break, and
# every other signal ends the program as it would have without a handler.
expected_status() {
  case $1 in
    HUP) echo 1 ;;
    INT) echo 255 ;;
    *) echo $((128 + $(kill -l "$1"))) ;;
  esac
}
# Whether case session $1 of program $2 shows the ad running: the tunnel in its own screen
# with the cursor hidden, the banner's text.
drawing() {
  case $2 in
    tunnel*) [ "$(t display -p -t "$1" '#{alternate_on} #{cursor_flag}')" = "1 0" ] ;;
    banner*) t capture-pane -p -t "$1" | grep -q Gloamwardhollow ;;
  esac
}
# Starts every case of one program, signals each once it draws, then checks what is left.
signal_cases() {
  local program=$1 sig session dir i pid line row ended
  local -A pids=()
  for sig in $signals; do
    session="$program-$sig"
    dir="$work/$session"
    mkdir -p "$dir"
    t -f /dev/null new-session -d -s "$session" -x 80 -y 25 -c "$work" \
      "sh $work/run-case $dir ${command[$program]}"
  done
  for sig in $signals; do
    session="$program-$sig"
    pid=""
    for i in $(seq 200); do
      [ -n "$pid" ] || pid=$(pgrep -P "$(t display -p -t "$session" '#{pane_pid}')")
      [ -n "$pid" ] && drawing "$session" "$program" && break
      sleep 0.05
    done
    [ -n "$pid" ] && drawing "$session" "$program" ||
      { fail "$program, SIG$sig: the ad did not start: $(t capture-pane -p -t "$session")"; continue; }
    pids[$sig]=$pid
  done
  sleep 0.3  # each ad well into its loop
  for sig in "${!pids[@]}"; do kill "-$sig" "${pids[$sig]}"; done
  for sig in "${!pids[@]}"; do
    check_end "$program, SIG$sig" "$program-$sig" "$(expected_status "$sig")" 200
  done
}
# Checks case $1 in session $2 (its notes in $work/$2) once it ends, within $4 tries of 50 ms:
# the shell saw status $3, the modes are the ones before, the screen is the terminal's own with
# the cursor shown and the colours its own.
check_end() {
  local what=$1 session=$2 status=$3 tries=$4 dir="$work/$2" i row ended line
  for i in $(seq "$tries"); do
    [ -s "$dir/after" ] && t capture-pane -p -t "$session" | grep -q '^ended ' && break
    sleep 0.05
  done
  row=$(t capture-pane -p -t "$session" | grep -n '^ended ' | tail -1 | cut -d: -f1)
  [ -n "$row" ] || { fail "$what: the program did not end"; return; }
  ended=$(t capture-pane -p -t "$session" | sed -n "${row}p")
  [ "$ended" = "ended $status" ] || fail "$what: $ended, not with status $status"
  cmp -s "$dir/before" "$dir/after" ||
    fail "$what: the modes were $(cat "$dir/before"), are $(cat "$dir/after")"
  [ "$(t display -p -t "$session" '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    fail "$what: the screen is not the terminal's own with the cursor shown"
  # A line captured alone shows escapes only for colours other than the terminal's own.
  line=$(t capture-pane -p -e -S $((row - 1)) -E $((row - 1)) -t "$session")
  [ "$line" = "$ended" ] || fail "$what: the colours were left: $(printf %q "$line")"
  t kill-session -t "$session"
}
for program in tunnel tunnel-door banner banner-door; do
  signal_cases "$program"
done
pass "every ending signal puts the screen and the modes back"

# On a slow line the end of a signal does not wait for the rest of the screen to go at the
# line's pace: a whole frame of the tunnel's cells at 2400 bps and the banner's first screen
# at 300 bps would take tens of seconds.
declare -A slow=(
  [tunnel]="$tunnelad --terminal --bps 2400 --render cells"
  [banner]="$bannerad --bps 300"
)
for program in "${!slow[@]}"; do
  mkdir -p "$work/slow-$program"
  t -f /dev/null new-session -d -s "slow-$program" -x 80 -y 25 -c "$work" \
    "sh $work/run-case $work/slow-$program ${slow[$program]}"
done
sleep 1.5  # both screens well under way
for program in "${!slow[@]}"; do
  pid=$(pgrep -P "$(t display -p -t "slow-$program" '#{pane_pid}')") &&
    kill -TERM "$pid" || fail "$program on a slow line did not start"
done
for program in "${!slow[@]}"; do
  check_end "$program on a slow line, SIGTERM" "slow-$program" 143 100
done
pass "a signal's end on a slow line"

# Signals the ad was started with ignored (nohup) stay ignored; the others still end it.
dir="$work/ignored"
mkdir -p "$dir"
t -f /dev/null new-session -d -s ignored -x 80 -y 25 -c "$work" \
  "trap '' HUP USR1; exec sh $work/run-case $dir $bannerad"
for i in $(seq 200); do
  pid=$(pgrep -P "$(t display -p -t ignored '#{pane_pid}')") &&
    t capture-pane -p -t ignored | grep -q Gloamwardhollow && break
  sleep 0.05
done
kill -HUP "$pid"
kill -USR1 "$pid"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "ignored signals: SIGHUP or SIGUSR1 ended bannerad"
kill -TERM "$pid"
for i in $(seq 200); do
  t capture-pane -p -t ignored | grep -q '^ended ' && break
  sleep 0.05
done
t capture-pane -p -t ignored | grep -qx 'ended 143' ||
  fail "ignored signals: SIGTERM did not end bannerad: $(t capture-pane -p -t ignored)"
t kill-session -t ignored
pass "signals started ignored stay ignored"
finish

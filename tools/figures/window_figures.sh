#!/bin/bash
# The figures of the window and the page, measured in one run, side by side, each the median
# of three rounds (a figure for the docs, not a test):
#   window_figures.sh TUNNELAD DOS_DIR WEB_DIST [SECONDS [EARLIER]]
# Each round runs, for SECONDS (default 30) at the same time:
#   - the native window (TUNNELAD) on an Xvfb display of its own,
#   - given EARLIER, another build of the window (say the one before a change) on another,
#   - the floor program (window_floor.c) on another, replaying the image requests of the
#     window's own presents, recorded once before the rounds (window_trace.py): the least a
#     program can do to show the same pictures on the same kind of X server,
#   - DOSBox showing DOS_DIR/TUNNELAD.COM at 30,000 cycles on another,
#   - the live page (WEB_DIST, served on 127.0.0.1) in headless Chromium;
# and then counts the window's system calls a pass with strace over SECONDS / 3. CPU is each
# program's own and, for the two X clients, its X server's too, as a share of one core.
set -eu
native=$(realpath "$1")
dos=$(realpath "$2")
dist=$(realpath "$3")
seconds=${4:-30}
earlier=${5:+$(realpath "$5")}
root=$(cd "$(dirname "$0")/../.." && pwd)
playwright=$root/web/tests/node_modules/playwright-core
work=$(mktemp -d)
pids=()
stop() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; pids=(); }
trap 'stop; rm -rf "$work"' EXIT

# The window's system calls a pass over SPAN seconds, while it runs on by itself: calls PID SPAN.
calls() {
  timeout -s INT "$2" strace -c -f -p "$1" -o "$work/strace" >/dev/null 2>&1 || true
  # The total line: % time, seconds, usecs/call, calls, then errors when there were any.
  awk -v span="$2" '$NF == "total" {print $4 / (span * 70.086 / 3)}' "$work/strace"
}

# CPU nanoseconds of a process, all its threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'; }

# Starts an Xvfb on a free display; sets xvfb_pid and display.
start_xvfb() {
  local fifo=$work/display.$RANDOM
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  display=:$(head -n1 "$fifo")
}

cp "$dos/TUNNELAD.COM" "$work/"
cc -O2 -Wall -Wextra -Werror -o "$work/window_floor" "$root/tools/figures/window_floor.c" -lxcb

# The floor's presents: 10 s of the window's own writes of image requests, after its start.
record_presents() {
  start_xvfb
  DISPLAY=$display "$native" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 3
  timeout -s INT 10 strace -f -e trace=write -e write=all -xx -s 0 -o "$work/trace" -p "$pid" \
    >/dev/null 2>&1 || true
  stop
  python3 "$root/tools/figures/window_trace.py" "$work/trace" "$work/presents" >&2
  rm -f "$work/trace"
}
record_presents
# The tests' DOSBox configuration with a window: the dummy drivers of dosbox_run.sh would skip
# the drawing a person's DOSBox does.
sed -n '/^\[sdl\]/,/^\[autoexec\]/p' "$root/tests/dos/dosbox_run.sh" |
  sed 's/^machine=MACHINE$/machine=svga_s3/' >"$work/dosbox.conf"

round() {
  start_xvfb
  local native_x=$xvfb_pid native_display=$display
  start_xvfb
  local dos_x=$xvfb_pid dos_display=$display
  DISPLAY=$native_display "$native" >/dev/null 2>&1 &
  local native_pid=$!
  pids+=("$native_pid")
  start_xvfb
  local floor_x=$xvfb_pid
  DISPLAY=$display "$work/window_floor" "$work/presents" 960 720 >/dev/null 2>&1 &
  local floor_pid=$!
  pids+=("$floor_pid")
  local earlier_pid=0 earlier_x=0
  if [ -n "$earlier" ]; then
    start_xvfb
    earlier_x=$xvfb_pid
    DISPLAY=$display "$earlier" >/dev/null 2>&1 &
    earlier_pid=$!
    pids+=("$earlier_pid")
  fi
  DISPLAY=$dos_display SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -noconsole \
    -c "mount c $work" -c "c:" -c TUNNELAD >"$work/dosbox.log" 2>&1 &
  local dos_pid=$!
  pids+=("$dos_pid")
  # DOSBox now and then fails to open a display that has just come up: it gets a second try.
  sleep 2
  if ! kill -0 "$dos_pid" 2>/dev/null; then
    DISPLAY=$dos_display SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -noconsole \
      -c "mount c $work" -c "c:" -c TUNNELAD >"$work/dosbox.log" 2>&1 &
    dos_pid=$!
    pids+=("$dos_pid")
  fi
  node "$root/tools/figures/page_cpu.mjs" "$playwright" "$dist" "$seconds" 5 >"$work/page" &
  local page_pid=$!
  sleep 3
  local n0 x0 d0 y0 e0 f0 g0 h0 n1 x1 d1 y1 e1 f1 g1 h1
  n0=$(cpu_ns "$native_pid"); x0=$(cpu_ns "$native_x"); d0=$(cpu_ns "$dos_pid"); y0=$(cpu_ns "$dos_x")
  e0=$(cpu_ns "$earlier_pid"); f0=$(cpu_ns "$earlier_x"); g0=$(cpu_ns "$floor_pid"); h0=$(cpu_ns "$floor_x")
  sleep "$seconds"
  n1=$(cpu_ns "$native_pid"); x1=$(cpu_ns "$native_x"); d1=$(cpu_ns "$dos_pid"); y1=$(cpu_ns "$dos_x")
  e1=$(cpu_ns "$earlier_pid"); f1=$(cpu_ns "$earlier_x"); g1=$(cpu_ns "$floor_pid"); h1=$(cpu_ns "$floor_x")
  wait "$page_pid"
  # The window's system calls over a third of the span, while it runs on by itself.
  local span=$((seconds / 3 > 0 ? seconds / 3 : 1)) calls earlier_calls=0
  calls=$(calls "$native_pid" "$span")
  [ -z "$earlier" ] || earlier_calls=$(calls "$earlier_pid" "$span")
  local floor_calls
  floor_calls=$(calls "$floor_pid" "$span")
  kill -0 "$dos_pid" 2>/dev/null || { echo "DOSBox ended early:" >&2; cat "$work/dosbox.log" >&2; }
  stop
  awk -v s="$seconds" -v n=$((n1 - n0)) -v x=$((x1 - x0)) -v d=$((d1 - d0)) -v y=$((y1 - y0)) \
      -v e=$((e1 - e0)) -v f=$((f1 - f0)) -v calls="$calls" -v ecalls="$earlier_calls" \
      -v g=$((g1 - g0)) -v h=$((h1 - h0)) -v fcalls="$floor_calls" \
      -v page="$(cat "$work/page")" 'BEGIN {
    split(page, p, " ")
    pct = 100 / (s * 1e9)
    printf "%.3f %.3f %.3f %.3f %.3f %.2f %.3f %.3f %.3f %.2f %.3f %.3f %.2f %.4f\n", n * pct,
           (n + x) * pct, d * pct, (d + y) * pct, 100 * p[3] / p[2], calls, p[4] / p[2], e * pct,
           (e + f) * pct, ecalls, g * pct, (g + h) * pct, fcalls, (n + x) / (g + h) }'
}

results=$work/rounds
for i in 1 2 3; do
  round >>"$results"
  echo "round $i: $(tail -n1 "$results")" >&2
done
median() { cut -d' ' -f"$1" "$results" | sort -g | sed -n 2p; }
w=$(median 1); wx=$(median 2); d=$(median 3); dx=$(median 4); page=$(median 5)
calls=$(median 6); rate=$(median 7); e=$(median 8); ex=$(median 9); ecalls=$(median 10)
fl=$(median 11); flx=$(median 12); fcalls=$(median 13); ratio=$(median 14)
awk -v w="$w" -v wx="$wx" -v d="$d" -v dx="$dx" -v page="$page" -v calls="$calls" \
    -v rate="$rate" -v s="$seconds" -v e="$e" -v ex="$ex" -v ecalls="$ecalls" \
    -v earlier="$earlier" -v fl="$fl" -v flx="$flx" -v fcalls="$fcalls" -v ratio="$ratio" 'BEGIN {
  printf "median of 3 rounds of %d s, %% of one core:\n", s
  printf "  window: tunnelad %.2f %%, with its Xvfb %.2f %%\n", w, wx
  printf "  DOSBox with TUNNELAD.COM at 30000 cycles: %.2f %%, with its Xvfb %.2f %%\n", d, dx
  printf "  window / DOSBox, each with its X server: %.4f (1/%.0f)\n", wx / dx, dx / wx
  printf "  page, all Chromium processes: %.2f %% (%.2f passes a second), %.1f times the window with its Xvfb\n",
         page, rate, page / wx
  printf "  window system calls a pass: %.2f\n", calls
  printf "  floor program: %.2f %%, with its Xvfb %.2f %%, %.2f system calls a pass\n", fl, flx, fcalls
  printf "  window / floor program, each with its X server: %.3f (median of the rounds)\n", ratio
  if (earlier != "") {
    printf "  earlier window: tunnelad %.2f %%, with its Xvfb %.2f %%, %.2f system calls a pass\n",
           e, ex, ecalls
    printf "  window / earlier window, each with its X server: %.3f\n", wx / ex
  }
}'

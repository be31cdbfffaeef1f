#!/bin/bash
# The DOS programs' pace in DOSBox (headless, SDL's dummy drivers), a figure for the docs, not a
# test:   dos-pace.sh DOS_DIR [ROUNDS]      (DOS_DIR holds TUNNELAD.COM, BANNERAD.COM, DOSTEST.COM)
# For each program, each round finds the lowest `cycles=fixed N` (to 100) at which it keeps its
# full pace, and its pace at cycles=auto (DOSBox's defaults: a real-mode program gets 3,000),
# each against its own pace at 30,000 cycles in the same round. Rounds run side by side
# (ROUNDS, default 3) and the table gives their medians.
#
# The pace is timed inside DOS by DOSTEST P and Q (tests/dos/dostest.cpp), in BIOS ticks, so it
# is DOSBox's emulated time and no other load of the machine moves it:
#   TUNNELAD  350 passes, between its keyboard polls 10 and 360 (one a pass); full pace is
#             within a tick of 350 passes at three refreshes of 70.086 Hz each (23.36 a second)
#   BANNERAD  100 marquee frames, between frames 5 and 105; full pace is within a tick of its
#             pace at 30,000 cycles
set -eu
dos=$(realpath "$1")
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../tests/dos/dosbox_run.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tick=$(awk 'BEGIN {print 65536 / 1193182}')  # seconds a BIOS tick

# Ticks that a span took: probe PROGRAM CYCLES ("fixed N" or auto).
probe() {
  local dir
  dir=$(mktemp -d -p "$work")
  cp "$dos/$1.COM" "$dos/DOSTEST.COM" "$dir/"
  local timing="DOSTEST P 10 350"
  [ "$1" = BANNERAD ] && timing="DOSTEST Q 5 100"
  printf '@ECHO OFF\r\n%s\r\n%s\r\nDOSTEST T\r\nEXIT\r\n' "$timing" "$1" >"$dir/RUN.BAT"
  DOSBOX_CYCLES=$2 DOSBOX_TIMEOUT=90 "$run" "$dir" RUN.BAT >/dev/null 2>&1 || true
  [ -s "$dir/PACE.BIN" ] || { echo "dos-pace: $1 at $2 wrote no timing" >&2; exit 1; }
  od -An -tu4 "$dir/PACE.BIN" | awk '{print $2 - $1}'
}

# One round for one program: the ticks at 30,000 and at auto, and the lowest full-pace cycles.
round() {
  local program=$1 fast auto limit
  fast=$(probe "$program" "fixed 30000")
  auto=$(probe "$program" auto)
  if [ "$program" = TUNNELAD ]; then
    limit=$(awk -v t="$tick" 'BEGIN {x = 350 * 3 / 70.086 / t; n = int(x); print (n < x ? n + 1 : n) + 1}')
  else
    limit=$((fast + 1))
  fi
  # Below lo the program falls behind; from hi it keeps its pace.
  local lo=1000 hi=10000 mid
  while [ $((hi - lo)) -gt 100 ]; do
    mid=$(((lo + hi) / 200 * 100))
    if [ "$(probe "$program" "fixed $mid")" -le "$limit" ]; then hi=$mid; else lo=$mid; fi
  done
  echo "$program $fast $auto $hi"
}

for r in $(seq "$rounds"); do
  for program in TUNNELAD BANNERAD; do round "$program" >"$work/$program.$r" & done
done
wait

echo "DOS pace in DOSBox $(dpkg-query -W -f='${Version}' dosbox 2>/dev/null || echo '(version unknown)'), medians of $rounds rounds run side by side, $(nproc) cores"
echo
echo "| program | lowest full-pace cycles | at 30,000 cycles | at cycles=auto | auto against 30,000 |"
echo "|---|---|---|---|---|"
for program in TUNNELAD BANNERAD; do
  cat "$work/$program".* | awk -v t="$tick" -v p="$program" '
    function median(a, n,   i, j, x) {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { x = a[j]; a[j] = a[j - 1]; a[j - 1] = x }
      return a[int((n + 1) / 2)]
    }
    { span = p == "TUNNELAD" ? 350 : 100; fast[NR] = span / ($2 * t); auto[NR] = span / ($3 * t)
      ratio[NR] = $2 / $3; low[NR] = $4 }
    END {
      unit = p == "TUNNELAD" ? "passes/s" : "frames/s"
      printf "| %s.COM | %d | %.2f %s | %.2f %s | %.3f |\n", p, median(low, NR), median(fast, NR), unit,
             median(auto, NR), unit, median(ratio, NR)
    }'
done

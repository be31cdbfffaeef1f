#!/bin/bash
# What tunnelad-capture costs around the ad's own work, before (BASE) and now, side by side in
# one run, each figure the median of three runs:
#
#   - the start: --passes 0 --raw, in milliseconds of the wall clock and of the CPU, and the
#     shared libraries the program loads;
#   - the 10-minute GIF (14,016 passes; a pass is 3/70.086 s) at 1x1 and at 5x6 on the cores
#     CORES (default 0-3, through taskset): seconds and bytes;
#   - the MP4 of that run: its peak resident memory (/usr/bin/time -v, one run) and bytes.
#
#   tools/capture_figures/capture_costs.sh [BASE] [--passes N] [--cores CORES] [--no-video]
#                                          [--now PROGRAM] [--scales "1x1 5x6"]
#
# The program now is the release tree's (scripts/build release), or --now's.
# BASE defaults to b052cac, the last revision that linked the video libraries into the tool
# and coded a GIF's frames one after another; it is a tunnelad-capture program or a git
# revision whose capture tool this script builds (base_tool.sh).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
base=b052cac
passes=14016
cores=0-3
video=yes
ours=""
scales="1x1 5x6"
while [ $# -gt 0 ]; do
  case "$1" in
    --passes) passes=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --no-video) video=no; shift ;;
    --now) ours=$2; shift 2 ;;
    --scales) scales=$2; shift 2 ;;
    *) base=$1; shift ;;
  esac
done
[ -n "$ours" ] || ours="$("$root/scripts/build" release)/bin/tunnelad-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tools/capture_figures/base_tool.sh
. "$root/tools/capture_figures/base_tool.sh"
before=$(before_tool "$base" "$work")

median() { sort -g | sed -n 2p; }
# Three runs of a command: the median wall clock seconds (milliseconds with ms).
timed() {
  local unit=$1 start end
  shift
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$start $end" | awk -v unit="$unit" '{ d = ($2 - $1) / 1e9; printf unit == "ms" ? "%.1f\n" : "%.2f\n", unit == "ms" ? d * 1000 : d }'
  done | median
}
# The peak resident memory of one run in MB (a long run's peak varies little).
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident set size/ { printf "%.1f", $6 / 1024 }'; }
# Three runs: the median CPU milliseconds (perf stat's task-clock), which a busy machine's
# waits for a core leave out; empty without perf.
cpu_ms() {
  command -v perf >/dev/null || return 0
  for _ in 1 2 3; do
    perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ { printf "%.1f\n", $1 }'
  done | median
}
libraries() { ldd "$1" | wc -l; }
row() { printf '%-44s %14s %14s\n' "$@"; }

echo "tunnelad-capture, before ($base) and now; GIFs and video on cores $cores; medians of three"
echo
row "" before now
row "--passes 0 --raw, ms" "$(timed ms "$before" --passes 0 --raw "$work/b.raw")" \
  "$(timed ms "$ours" --passes 0 --raw "$work/o.raw")"
row "  CPU ms" "$(cpu_ms "$before" --passes 0 --raw "$work/b.raw")" \
  "$(cpu_ms "$ours" --passes 0 --raw "$work/o.raw")"
row "  /bin/true, ms (what a start costs here)" "$(timed ms /bin/true)" ""
row "shared libraries loaded (ldd)" "$(libraries "$before")" "$(libraries "$ours")"
for scale in $scales; do
  row "GIF of $passes passes at $scale, s" \
    "$(timed s taskset -c "$cores" "$before" --passes "$passes" --scale "$scale" --gif "$work/b.gif")" \
    "$(timed s taskset -c "$cores" "$ours" --passes "$passes" --scale "$scale" --gif "$work/o.gif")"
  row "  its bytes" "$(stat -c %s "$work/b.gif")" "$(stat -c %s "$work/o.gif")"
  cmp -s "$work/b.gif" "$work/o.gif" && row "  the same bytes" yes yes
done
if [ "$video" = yes ]; then
  row "MP4 of $passes passes, peak MB" \
    "$(peak taskset -c "$cores" "$before" --passes "$passes" --video "$work/b.mp4")" \
    "$(peak taskset -c "$cores" "$ours" --passes "$passes" --video "$work/o.mp4")"
  row "  its bytes" "$(stat -c %s "$work/b.mp4")" "$(stat -c %s "$work/o.mp4")"
fi

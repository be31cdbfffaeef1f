#!/bin/bash
# Ten seconds of the tunnel ad (234 passes; a pass is 3/70.086 s) as GIF and as video, with the
# size and the time of each, in one run:
#
#   - the GIF of the encoder before ours (BASE: a tunnelad-capture program, or a git revision
#     whose tunnelad-capture this script builds), what gifsicle -O3 makes of it and how long
#     it takes, and our GIF, at 1x1 and at 5x6;
#   - H.264 in MP4 and VP9 in WebM at 5x6, as tunnelad-capture --video writes them.
#
#   tools/capture_figures/capture_figures.sh [BASE] [--passes N]
#
# BASE defaults to 72e8d73, the last revision with the earlier GIF encoder. The times are wall
# clock seconds of one run each on this machine; the encoders use every core they find.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
base=72e8d73
passes=234
while [ $# -gt 0 ]; do
  case "$1" in
    --passes) passes=$2; shift 2 ;;
    *) base=$1; shift ;;
  esac
done
command -v gifsicle >/dev/null || { echo "capture_figures: needs gifsicle (scripts/setup)" >&2; exit 2; }
ours="$("$root/scripts/build" release)/bin/tunnelad-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=tools/capture_figures/base_tool.sh
. "$root/tools/capture_figures/base_tool.sh"
before=$(before_tool "$base" "$work")

# Runs a command and prints its wall clock seconds.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}
size() { stat -c %s "$1"; }
percent() { echo "$1 $2" | awk '{ printf "%+.1f %%", ($1 - $2) * 100 / $2 }'; }

echo "$passes passes of tunnelad ($(echo "$passes" | awk '{ printf "%.2f", $1 * 3 / 70.086 }') s)"
echo
printf '%-6s %-26s %12s %9s %10s\n' scale file bytes seconds "vs before"
for scale in 1x1 5x6; do
  t=$(seconds "$before" --passes "$passes" --scale "$scale" --gif "$work/before.gif")
  b=$(size "$work/before.gif")
  printf '%-6s %-26s %12s %9s %10s\n' "$scale" "GIF, encoder before ours" "$b" "$t" ""
  t=$(seconds gifsicle -O3 "$work/before.gif" -o "$work/gifsicle.gif")
  printf '%-6s %-26s %12s %9s %10s\n' "$scale" "  gifsicle -O3 of it" "$(size "$work/gifsicle.gif")" \
    "$t" "$(percent "$(size "$work/gifsicle.gif")" "$b")"
  t=$(seconds "$ours" --passes "$passes" --scale "$scale" --gif "$work/ours.gif")
  printf '%-6s %-26s %12s %9s %10s\n' "$scale" "GIF, ours" "$(size "$work/ours.gif")" "$t" \
    "$(percent "$(size "$work/ours.gif")" "$b")"
  t=$(seconds gifsicle -O3 "$work/ours.gif" -o "$work/ours-gifsicle.gif")
  printf '%-6s %-26s %12s %9s %10s\n' "$scale" "  gifsicle -O3 of ours" \
    "$(size "$work/ours-gifsicle.gif")" "$t" "$(percent "$(size "$work/ours-gifsicle.gif")" "$b")"
done
for kind in mp4 webm; do
  t=$(seconds "$ours" --passes "$passes" --video "$work/ours.$kind")
  printf '%-6s %-26s %12s %9s %10s\n' 5x6 "video, .$kind" "$(size "$work/ours.$kind")" "$t" \
    "$(percent "$(size "$work/ours.$kind")" "$b")"
done

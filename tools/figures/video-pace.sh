#!/bin/bash
# The MP4 against its floor: tunnelad-capture --video of PASSES passes (default 468, 20 s of
# the ad) at 5x6 beside ffmpeg coding the same frames with the same x264 settings, the raw
# 4:2:0 frames piped to it from a file already read once, both on the cores CORES (default
# 0-3, through taskset). Three rounds, each running the two in turn; the figures are the
# medians of the three (a figure for the docs, not a test):
#
#   - wall clock seconds of each, and the ratio of ours to ffmpeg's within each round;
#   - the peak resident memory of each (/usr/bin/time -v);
#   - whether the two files decode to the same pictures, which says that the frames and the
#     settings are the same (the streams' headers differ in what ffmpeg tags otherwise).
#
#   tools/figures/video-pace.sh [--passes N] [--cores CORES] [--now PROGRAM] [--before PROGRAM]
#
# The program now is the release tree's (scripts/build release), or --now's; --before adds
# another build of tunnelad-capture (say the one before a change) to each round.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
passes=468
cores=0-3
ours=""
before=""
while [ $# -gt 0 ]; do
  case "$1" in
    --passes) passes=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --now) ours=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    *) echo "usage: video-pace.sh [--passes N] [--cores CORES] [--now PROGRAM] [--before PROGRAM]" >&2; exit 2 ;;
  esac
done
command -v ffmpeg >/dev/null || { echo "video-pace: needs ffmpeg (scripts/setup)" >&2; exit 2; }
[ -n "$ours" ] || ours="$("$root/scripts/build" release)/bin/tunnelad-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The video's frame f is the screen after pass f + 1: the raw capture of that many passes.
c++ -O2 -std=c++20 -I"$root" "$root/tools/figures/video_frames.cpp" "$root/capturekit/yuv420.cpp" \
  -o "$work/video_frames"
mkdir "$work/raw"
seq 1 "$passes" | xargs -P 8 -I{} "$ours" --passes {} --raw "$work/raw/{}.raw"
seq 1 "$passes" | sed "s|.*|$work/raw/&.raw|" | xargs "$work/video_frames" 5x6 >"$work/frames.yuv"
rm -r "$work/raw"

# The module's x264 settings (capturekit/ffmpeg_video.cpp), its colour tags and its index first.
floor() {
  cat "$work/frames.yuv" | ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 1600x1200 \
    -framerate 11681/500 -i - -c:v libx264 -preset medium -tune animation -crf 20 \
    -profile:v high -rc-lookahead 10 -x264-params mbtree=0 -threads 4 -thread_type slice \
    -color_range tv -colorspace bt709 -color_primaries bt709 -color_trc bt709 \
    -movflags +faststart "$1"
}
# Runs a command on the cores; prints its wall clock seconds and peak resident MB.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$cores" "$@" >/dev/null 2>&1
  awk '{ printf "%.2f %.1f", $1, $2 / 1024 }' "$work/time"
}
cat "$work/frames.yuv" >/dev/null

: >"$work/rounds"
for round in 1 2 3; do
  o=$(measure "$ours" --passes "$passes" --video "$work/ours.mp4")
  f=$(measure bash -c "$(declare -f floor); work=$work; floor $work/ffmpeg.mp4")
  b="0 0"
  [ -z "$before" ] || b=$(measure "$before" --passes "$passes" --video "$work/before.mp4")
  echo "$o $f $b" >>"$work/rounds"
  echo "round $round: ours $o, ffmpeg $f${before:+, before $b} (s MB)" >&2
done
pictures() { ffmpeg -v error -i "$1" -f rawvideo - | sha256sum; }
same=no
[ "$(pictures "$work/ours.mp4")" = "$(pictures "$work/ffmpeg.mp4")" ] && same=yes

median() { awk "{ printf \"%.2f\\n\", $1 }" "$work/rounds" | sort -g | sed -n 2p; }
echo "MP4 of $passes passes at 5x6 on cores $cores, medians of 3 rounds"
echo
printf '%-34s %10s %10s %10s\n' "" seconds "peak MB" "/ ffmpeg"
printf '%-34s %10s %10s %10s\n' "ffmpeg, the same frames piped" "$(median '$3')" "$(median '$4')" ""
printf '%-34s %10s %10s %10s\n' "tunnelad-capture --video" "$(median '$1')" "$(median '$2')" \
  "$(median '$1 / $3')"
[ -z "$before" ] ||
  printf '%-34s %10s %10s %10s\n' "before" "$(median '$5')" "$(median '$6')" "$(median '$5 / $3')"
echo
echo "the same pictures as ffmpeg's file: $same"

#!/bin/bash
# Every cost figure the docs quote, each against its floor within one run, medians of three
# (figures for the docs, never a test):
#   tools/figures/figures.sh [PART...]     PART: window page dos video gif start (default: all)
#
#   window  the window against the floor program replaying its presents (window_floor.c) and
#           against DOSBox showing TUNNELAD.COM, its CPU and system calls a pass
#           (window_figures.sh; docs/window.md)
#   page    the live page against a page that only asks for animation frames (page-pace.sh;
#           docs/web.md)
#   dos     the DOS programs' lowest full-pace cycles and their pace at cycles=auto
#           (dos-pace.sh; docs/dos.md)
#   video   an MP4 of 468 passes at 5 x 6 against ffmpeg with the same x264 settings
#           (video-pace.sh; docs/capture.md)
#   gif     the GIF against gifsicle -O3, time and size (capture_figures/capture_figures.sh)
#   start   a capture's start and the 10-minute GIF, before and now
#           (capture_figures/capture_costs.sh; docs/capture.md)
#
# It builds what it measures first (scripts/build release, web and dos) and runs the parts one
# after another, so that none loads the machine under another.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
parts=${*:-window page dos video gif start}
release=$("$root/scripts/build" release)
needs_web=no needs_dos=no
case " $parts " in *" page "* | *" window "*) needs_web=yes ;; esac
case " $parts " in *" dos "* | *" window "*) needs_dos=yes ;; esac
[ $needs_web = no ] || "$root/scripts/build" web "$release/web" >/dev/null
[ $needs_dos = no ] || "$root/scripts/build" dos >/dev/null
for part in $parts; do
  echo "== $part"
  case $part in
    window) bash "$root/tools/figures/window_figures.sh" "$release/bin/tunnelad" "$root/build/dos" \
              "$release/web/dist" ;;
    page) bash "$root/tools/figures/page-pace.sh" "$release/web/dist" ;;
    dos) bash "$root/tools/figures/dos-pace.sh" "$root/build/dos" ;;
    video) bash "$root/tools/figures/video-pace.sh" ;;
    # The GIF against gifsicle -O3 of it: the tool of this tree stands for "before" too, since
    # what is measured is its time and size against gifsicle's.
    gif) bash "$root/tools/capture_figures/capture_figures.sh" "$release/bin/tunnelad-capture" ;;
    start) bash "$root/tools/capture_figures/capture_costs.sh" "$release/bin/tunnelad-capture" \
             --no-video ;;
    *) echo "figures.sh: $part: not a part (window page dos video gif start)" >&2; exit 2 ;;
  esac
done

#!/bin/bash
# What the tunnel door sends: for each drawing and screen size, a stdio door run at full pace for
# ten seconds (CHAIN.TXT gives the size), with the frames sent, the whole first frame, the mean
# and the most bytes of a frame after it, and the door's CPU (user + system over the run).
#
#   tools/figures/door_figures.sh [TUNNELAD]      (default: the release tree's tunnelad)
#
# A sixel case's terminal answers the door's question with a cell size in its input, as a
# terminal would, so the drawing is scaled to fit.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
tunnelad=${1:-$("$root/scripts/build" release)/bin/tunnelad}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# drawing columns rows [the terminal's answers]
cases=(
  "cp437 80 25"
  "cells 80 25"
  "cells 160 50"
  "cells 255 100"
  "sixel 80 25"
  "sixel 80 25 \e[6;16;8t\e[?62;4c"
  "sixel 120 40 \e[6;16;8t\e[?62;4c"
  "sixel 240 67 \e[6;16;8t\e[?62;4c"
)
printf '| drawing | screen | frames in 10 s | first frame (bytes) | bytes a frame after it (mean, most) | CPU of the door |\n'
printf '|---|---|---|---|---|---|\n'
for c in "${cases[@]}"; do
  read -r drawing columns rows answers <<<"$c"
  for line in $(seq 1 16); do
    case $line in 9) echo "$columns" ;; 10) echo "$rows" ;; 14|15) echo 1 ;; 16) echo 600 ;; *) echo x ;; esac
  done >"$work/CHAIN.TXT"
  { printf "${answers:-}"; sleep 10; } |
    TUNNELAD_DOOR_TRACE="$work/trace" /usr/bin/time -o "$work/time" -f '%U %S %e' \
      "$tunnelad" --dropfile "$work/CHAIN.TXT" --render "$drawing" >/dev/null 2>&1 || true
  cell=$(awk '$2 == "drawing" { print $6; exit }' "$work/trace")
  awk -v d="$drawing" -v s="${columns} × ${rows}${answers:+, cells $cell}" -v t="$(tail -1 "$work/time")" '
    $2 == "frame" { n++; if (n == 1) first = $5; else { b += $5; if ($5 > most) most = $5 } }
    END { split(t, u, " "); printf "| %s | %s | %d | %d | %d, %d | %.1f %% |\n", d, s, n, first,
          (n > 1 ? b / (n - 1) : 0), most, 100 * (u[1] + u[2]) / u[3] }' "$work/trace"
done

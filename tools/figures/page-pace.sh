#!/bin/bash
# What the live page costs against its floor, a page that only asks for animation frames, and
# against a page that does no more than put a whole picture of the ad's size on a canvas once a
# pass: each in a headless Chromium of its own, all at once over the same SECONDS (default 20),
# all of each browser's processes, three rounds; prints the medians as a table (a figure for
# the docs, not a test):
#   tools/figures/page-pace.sh [DIST [SECONDS [EARLIER_DIST]]]
# DIST is the built page (default build/web/dist, from scripts/build web); given EARLIER_DIST,
# another build of the page (say the one before a change) runs in the same rounds beside it.
# PAGE_PACE_CPUS, when set, pins all the browsers to those processors (taskset -c).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(realpath "${1:-$root/build/web/dist}")
seconds=${2:-20}
earlier=${3:+$(realpath "$3")}
playwright=$root/web/tests/node_modules/playwright-core
[ -d "$playwright" ] || { echo "page-pace.sh: run scripts/setup first (playwright-core)" >&2; exit 2; }
pin=()
[ -z "${PAGE_PACE_CPUS:-}" ] || pin=(taskset -c "$PAGE_PACE_CPUS")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pages=("$dist?ad=tunnelad" idle "$dist?ad=bannerad" draw)
[ -z "$earlier" ] || pages+=("$earlier?ad=tunnelad")
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors" >&2
for i in 1 2 3; do
  # One line a round: each page's % of one core, then tunnelad's passes a second.
  "${pin[@]}" node "$root/tools/figures/page_pace.mjs" "$playwright" "$seconds" 5 "${pages[@]}" |
    awk '{cpu[NR] = 100 * $1 / $2; n[NR] = $3 / $2}
         END {printf "%.3f %.3f %.3f %.3f %.3f %.2f %.2f\n", cpu[1], cpu[2], cpu[3], cpu[4], cpu[5],
              n[1], n[5]}' >>"$work/rounds"
  echo "round $i (tunnelad, idle, bannerad, drawing, earlier %; passes a second):" \
    "$(tail -n1 "$work/rounds")" >&2
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# The median of three of an awk expression over a round's fields.
median() { awk "{print $1}" "$work/rounds" | sort -g | sed -n 2p; }
printf 'median of 3 rounds of %d s, all of Chromium'"'"'s processes, %% of one core:\n' "$seconds"
printf '| page | %% of one core | against the idle page |\n|---|---|---|\n'
printf '| idle page (animation frames only) | %.2f | 1 |\n' "$(median '$2')"
printf '| a whole 320 x 200 picture drawn once a pass | %.2f | %.2f |\n' \
  "$(median '$4')" "$(median '$4 / $2')"
printf '| tunnelad, live (%.2f passes a second) | %.2f | %.2f |\n' \
  "$(median '$6')" "$(median '$1')" "$(median '$1 / $2')"
printf '| bannerad, live | %.2f | %.2f |\n' "$(median '$3')" "$(median '$3 / $2')"
if [ -n "$earlier" ]; then
  printf '| tunnelad, earlier page (%.2f passes a second) | %.2f | %.2f |\n' \
    "$(median '$7')" "$(median '$5')" "$(median '$5 / $2')"
fi
printf 'tunnelad against the picture drawn once a pass: %.2f\n' "$(median '$1 / $4')"

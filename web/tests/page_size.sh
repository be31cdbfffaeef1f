#!/bin/bash
# The transfer of a tunnelad visit, gzipped: every file the page fetches to show the tunnel
# (the page, its style and scripts, the tunnel's script and wasm, and the board file it reads),
# each as gzip -9 sends it. Prints each file's size and fails when the sum is over the bound.
#   page_size.sh DIST BOUND_BYTES
set -eu
dist=$1
bound=$2
total=0
for file in index.html style.css page.js tunnelad.js tunnelad.wasm board.toml; do
  [ -f "$dist/$file" ] || { echo "page_size: $dist/$file is missing" >&2; exit 1; }
  size=$(gzip -9c "$dist/$file" | wc -c)
  printf '%-14s %7d bytes gzipped\n' "$file" "$size"
  total=$((total + size))
done
printf '%-14s %7d bytes gzipped (bound %d)\n' total "$total" "$bound"
[ "$total" -le "$bound" ] || { echo "page_size: a tunnelad visit is $total bytes gzipped, over $bound" >&2; exit 1; }

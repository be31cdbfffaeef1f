#!/bin/bash
# Each program's man page against the program: it renders without a warning, has the usual
# sections, names the program, and lists every option that the program's --help lists, and
# no option that --help does not.
#
# usage: man_pages.sh MAN_DIR PROGRAM...   (MAN_DIR holds NAME.1 for each PROGRAM's name)
set -u
man_dir=$1
shift
command -v man >/dev/null || { echo "SKIP: man is not installed (scripts/deps/install.apt lists man-db)"; exit 77; }
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The options a text names: words that start with - or -- after a space, a bracket, a
# parenthesis, a comma, a bar or the start of a line.
options_in() { grep -oE '(^|[][ ,(|])--?[a-z][a-z0-9-]*' | sed 's/^[][ ,(|]//' | sort -u; }

for program in "$@"; do
  name=$(basename "$program")
  page="$man_dir/$name.1"
  [ -s "$page" ] || { fail "$name: no man page $page"; continue; }
  text=$(LC_ALL=C MANWIDTH=200 man --warnings -l "$page" 2>"$man_dir/$name.warnings")
  [ -s "$man_dir/$name.warnings" ] && fail "$name: the page renders with warnings: $(cat "$man_dir/$name.warnings")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || fail "$name: no $section section"
  done
  grep -A1 -x NAME <<<"$text" | grep -qE "^ +$name - " || fail "$name: NAME does not start with '$name - '"
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) || fail "$name --help: status $?"
  # The options the page describes: the item headings of its OPTIONS section.
  described=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text" | grep -E '^ {7}-' | options_in)
  mentioned=$(options_in <<<"$text")
  for option in $(options_in <<<"$help"); do
    grep -qx -e "$option" <<<"$described" ||
      fail "$name: --help lists $option, the man page's OPTIONS do not describe it"
  done
  for option in $described; do
    # -h is --help's short form in every program, whether its usage says so or not.
    [ "$option" = -h ] && continue
    grep -qx -e "$option" < <(options_in <<<"$help") ||
      fail "$name: the man page describes $option, which --help does not list"
  done
  [ -n "$mentioned" ] || fail "$name: the page names no option at all"
done
[ "$failures" = 0 ] || exit 1
echo "man_pages: $# pages match their programs' --help"

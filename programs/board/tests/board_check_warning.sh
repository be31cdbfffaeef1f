#!/bin/bash
# board new writes one board, which passes board check without a word; a file whose two ads
# name different boards passes with one line of warning and status 0.
#   board_check_warning.sh BOARDS_DIR BOARD
set -u
boards=$1 board=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# NAME FILE STATUS LINES-ON-STDERR [PATTERN]
expect_check() {
  local name=$1 file=$2 want_status=$3 want_lines=$4 pattern=${5:-}
  "$board" check "$file" >"$work/stdout" 2>"$work/stderr"
  local status=$?
  [ "$status" = "$want_status" ] || fail "$name: status $status, not $want_status"
  [ "$(wc -l <"$work/stderr")" = "$want_lines" ] || fail "$name: said '$(cat "$work/stderr")'"
  [ ! -s "$work/stdout" ] || fail "$name: wrote to standard output"
  # shellcheck disable=SC2053
  [ -z "$pattern" ] || [[ "$(cat "$work/stderr")" == $pattern ]] || fail "$name: said '$(cat "$work/stderr")', not '$pattern'"
}

"$board" new "$work/new.toml" || fail "board new"
expect_check "board new's file" "$work/new.toml" 0 0
# One board: the name and the number once, in [board].
[ "$(grep -c '^name = ' "$work/new.toml")" = 1 ] || fail "board new writes more than one name"
[ "$(grep -c '^number = ' "$work/new.toml")" = 1 ] || fail "board new writes more than one number"
[ "$(sed -n '/^\[/{p;q}' "$work/new.toml")" = "[board]" ] || fail "board new's first table is not [board]"

expect_check "the matching pair" "$boards/gloamwardhollow.toml" 0 0
expect_check "the built-in boards" "$boards/elm-forge.toml" 0 1 \
  "board: $boards/elm-forge.toml: warning: the two ads name different boards and numbers: *"
# Only the numbers differ.
sed -e '10s/".*"/"313-555-0199"/' "$boards/gloamwardhollow.toml" >"$work/numbers.toml"
expect_check "other numbers" "$work/numbers.toml" 0 1 "*warning: the two ads name different numbers: *"
# A fault is still the one line and status 2, with no warning after it.
sed -e '10d' "$boards/elm-forge.toml" >"$work/bad.toml"
expect_check "a fault" "$work/bad.toml" 2 1 "$work/bad.toml:7:1: tunnelad.number is missing"

[ "$failures" = 0 ] || exit 1
echo "board check warning: all cases pass"

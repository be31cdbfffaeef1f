#!/bin/bash
# Compiles each core source as a DOS build would (16-bit code for a 386, freestanding, no
# exceptions, no RTTI) and fails when an object needs a symbol from outside the project: only
# functions the project defines itself and the few helpers the compiler itself calls (listed in
# freestanding_helpers.txt, which a DOS build must provide) may stay undefined.
#
#   freestanding_check.sh [-I DIR]... [-D NAME=VALUE]... [-L LIBRARY]... -- SOURCE...
#
# A LIBRARY is a hosted build of the project's own code (the in-memory pixel or cell store, the
# hosted run-time): the functions it defines count as the project's. Names are compared without
# their parameter lists, since 16-bit and 64-bit builds mangle sizes differently.
set -u
here=$(cd "$(dirname "$0")" && pwd)
flags=(-std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
       -fno-asynchronous-unwind-tables -Wall -Wextra -Werror)
libraries=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    -I|-D) flags+=("$1$2"); shift 2 ;;
    -L) libraries+=("$2"); shift 2 ;;
    *) echo "freestanding_check: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
shift
[ $# -gt 0 ] || { echo "freestanding_check: no sources" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Function names without parameters: "Foo(int)" and "ns::Foo(short)" become "Foo", "ns::Foo".
bare_names() { c++filt | sed -e 's/(.*$//' -e 's/^.* //' | sort -u; }

# The only library headers a core may include: types and limits that the compiler itself
# provides, with no code behind them.
allowed_headers='^(cstdint|cstddef|climits|stdint\.h|stddef\.h|limits\.h)$'

objects=()
failed=0
for source in "$@"; do
  object="$work/$(basename "$source").o"
  # The source and every project header it reaches (-MM leaves out the system's).
  reached=$(g++ "${flags[@]}" -MM "$source" 2>/dev/null | sed -e 's/^[^:]*://' -e 's/\\$//' | tr -s ' \n' '\n')
  bad=$(for file in $reached; do
          sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file"
        done | grep -Ev "$allowed_headers" | sort -u | tr '\n' ' ')
  if [ -n "$bad" ]; then
    echo "FAIL $source: includes library headers: $bad"
    failed=1
  fi
  if ! g++ "${flags[@]}" -c "$source" -o "$object" 2>"$work/errors"; then
    echo "FAIL $source: does not compile freestanding"
    sed 's/^/  /' "$work/errors"
    failed=1
    continue
  fi
  # A static constructor runs before main: a DOS .COM has nobody to call it.
  if objdump -h "$object" | grep -Eq '\.(init_array|ctors)'; then
    echo "FAIL $source: has a static constructor"
    failed=1
  fi
  objects+=("$object")
done

{
  for object in "${objects[@]}"; do nm --defined-only "$object" | awk '{print $3}'; done
  for library in "${libraries[@]}"; do gcc-nm --defined-only "$library" 2>/dev/null | awk 'NF>=3 {print $3}'; done
} | bare_names >"$work/project"
grep -v '^#' "$here/freestanding_helpers.txt" | awk 'NF {print $1}' | sort -u >"$work/helpers"

for object in "${objects[@]}"; do
  name=$(basename "$object" .o)
  nm -u "$object" | awk '{print $2}' | bare_names >"$work/needed"
  outside=$(comm -23 "$work/needed" "$work/project" | comm -23 - "$work/helpers")
  helpers=$(comm -12 "$work/needed" "$work/helpers" | tr '\n' ' ')
  if [ -n "$outside" ]; then
    echo "FAIL $name needs what the project does not define: $(echo "$outside" | tr '\n' ' ')"
    failed=1
  else
    echo "ok   $name${helpers:+ (compiler helpers: $helpers)}"
  fi
done
exit $failed

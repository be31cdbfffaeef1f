#!/bin/bash
# The door's new-user password from a file: bannerad --password-file shows the file's
# password, over BANNERAD_PASSWORD, and refuses a file others can read or one that holds
# anything but the password, with one line and status 2, before it sends a byte.
#   password_file.sh BANNERAD
set -u
bannerad=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset BANNERAD_PASSWORD

# The door on a stdio line that stays open half a second: it paints, then the caller is gone.
door() { (sleep 0.5) | "$bannerad" "$@" >"$work/out" 2>"$work/err"; }

printf 'KETTLES\n' >"$work/pw" && chmod 600 "$work/pw"
door --password-file "$work/pw"
[ $? = 1 ] || fail "the door with a good file did not run to the caller's end"
grep -aq 'KETTLES' "$work/out" || fail "row 15 does not show the file's password"
BANNERAD_PASSWORD=ENVWORD door --password-file "$work/pw"
grep -aq 'KETTLES' "$work/out" && ! grep -aq 'ENVWORD' "$work/out" ||
  fail "the file's password does not win over BANNERAD_PASSWORD"
printf 'KETTLES' >"$work/bare" && chmod 400 "$work/bare"
door --password-file "$work/bare"
grep -aq 'KETTLES' "$work/out" || fail "a file without a line end is refused"

# Each refused file: how it is made, and what the line says after "bannerad: FILE: ".
cases=(
  "printf 'KETTLES\n' >F; chmod 644 F|can be read or written by others than its owner; chmod 600 it"
  "printf 'KETTLES\n' >F; chmod 640 F|can be read or written by others than its owner; chmod 600 it"
  "printf 'KETTLES\n' >F; chmod 620 F|can be read or written by others than its owner; chmod 600 it"
  "printf 'kettles\n' >F; chmod 600 F|does not hold the password: 7 capital letters A-Z, on one line"
  "printf 'KETTLE\n' >F; chmod 600 F|does not hold the password: 7 capital letters A-Z, on one line"
  "printf 'KETTLESS\n' >F; chmod 600 F|does not hold the password: 7 capital letters A-Z, on one line"
  "printf 'KETTLES\nX' >F; chmod 600 F|does not hold the password: 7 capital letters A-Z, on one line"
  "printf '' >F; chmod 600 F|does not hold the password: 7 capital letters A-Z, on one line"
  "mkdir F; chmod 700 F|is not a regular file"
  ":|cannot be read: No such file or directory"
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r make want <<<"$entry"
  n=$((n + 1))
  file="$work/bad$n"
  (cd "$work" && eval "${make//F/bad$n}")
  door --password-file "$file"
  status=$?
  [ "$status" = 2 ] || fail "case $n ($make): status $status, not 2"
  [ "$(cat "$work/err")" = "bannerad: $file: $want" ] || fail "case $n ($make): said '$(cat "$work/err")'"
  [ ! -s "$work/out" ] || fail "case $n ($make): sent $(wc -c <"$work/out") bytes"
done

[ "$failures" = 0 ] || exit 1
echo "password file: all cases pass"

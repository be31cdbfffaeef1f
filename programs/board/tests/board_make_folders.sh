#!/bin/bash
# board make and the folder it is given: it writes its own files beside a sysop's, never over
# one it did not write (nor the board file it reads); a link stays a link; names are read as a
# shell user means them; and a make stopped by a signal, killed, or held up by a capture tool
# that hangs leaves nothing behind and no process running.
#   board_make_folders.sh BOARD BOARD_FILE
set -u
board=$1 file=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset BANNERAD_PASSWORD
cd "$work" || exit 1
outputs="BBSADS.ZIP bannerad.ans bannerad.cast bannerad.gif bannerad.png tunnelad.gif tunnelad.png web "

# Every file under a folder with its checksum, links as links: what "nothing changed" compares.
tree_of() {
  [ -d "$1" ] || { sha256sum "$1"; return; }
  (cd "$1" && find . -printf '%p %y %l\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
# No staging folder of any make is left anywhere under the work folder.
no_staging() { [ -z "$(find "$work" -name '.board-make-*' -print -quit)" ] || fail "$1: a staging folder was left"; }

# --- A folder that holds other files gets the tool's files beside them.
mkdir area && echo games >area/GAMES.ZIP
"$board" make "$file" area || fail "make into a folder with a file of the sysop's: status $?"
[ "$(cat area/GAMES.ZIP)" = games ] || fail "the sysop's GAMES.ZIP was lost"
[ "$(ls area | grep -v GAMES.ZIP | tr '\n' ' ')" = "$outputs" ] || fail "the folder holds $(ls area)"
# The board file kept in the folder it makes stays as it is, and its copy for the page is made.
mkdir myboard && cp "$file" myboard/board.toml
"$board" make myboard/board.toml myboard || fail "make beside its own board file: status $?"
cmp -s myboard/board.toml "$file" || fail "the board file in the folder was changed"
cmp -s myboard/web/board.toml "$file" || fail "the page's board.toml is not the board file"
# A second make replaces its own files and removes none of the sysop's.
echo notes >myboard/notes.txt
"$board" make myboard/board.toml myboard || fail "a second make: status $?"
[ -f myboard/notes.txt ] && cmp -s myboard/board.toml "$file" || fail "a second make lost a file"

# --- Folders a make must not write into: refused with one line and status 2, nothing changed.
mkdir site site/web && echo '<p>my site</p>' >site/web/index.html
mkdir theirs && echo zip >theirs/BBSADS.ZIP
"$board" make "$file" edited >/dev/null && echo changed >>edited/tunnelad.png
"$board" make "$file" reading >/dev/null
mkdir elsewhere linkweb && ln -s ../elsewhere linkweb/web
echo file >plainfile
long=$(printf 'n%.0s' $(seq 256))
while IFS='|' read -r case target said; do
  before=$( [ -e "$target" ] && tree_of "$target")
  board_arg=$file
  [ "$case" = "the board file among the outputs" ] && board_arg=reading/web/board.toml
  "$board" make "$board_arg" "$target" 2>said
  status=$?
  [ "$status" = 2 ] || fail "$case: status $status"
  [ "$(wc -l <said)" = 1 ] || fail "$case: said $(wc -l <said) lines: $(cat said)"
  grep -qF -- "$said" said || fail "$case: said '$(cat said)', not '$said'"
  [ "$before" = "$( [ -e "$target" ] && tree_of "$target")" ] || fail "$case: the folder changed"
done <<EOF
a web folder holding a site|site|board: site/web/index.html: not written by board make
a file board make did not write|theirs|board: theirs/BBSADS.ZIP: not written by board make
a file of board make's changed since|edited|board: edited/tunnelad.png: not written by board make, or changed since
the board file among the outputs|reading|board: reading/web/board.toml: is the board file
a link where its page goes|linkweb|board: linkweb/web: is no folder of board make's
a file where the folder goes|plainfile|board: plainfile: exists and is no folder
a missing parent folder|nowhere/out|board: nowhere: no such folder
a name too long for a folder|$long|board: $long: File name too long
EOF
[ -z "$(ls elsewhere)" ] || fail "a make wrote through a link in the folder"
no_staging "the refusals"

# --- Names: a trailing slash, the longest name, a link to a folder.
"$board" make "$file" slashed/ || fail "a folder named with a trailing slash: status $?"
[ -f slashed/BBSADS.ZIP ] || fail "slashed/ was not made as slashed"
longest=$(printf 'n%.0s' $(seq 255))
"$board" make "$file" "$longest" || fail "a folder of 255 characters: status $?"
[ -f "$longest/BBSADS.ZIP" ] || fail "the folder of 255 characters was not made"
mkdir real && ln -s real linked
"$board" make "$file" linked || fail "make into a link to a folder: status $?"
[ -L linked ] || fail "the link to a folder was replaced"
[ -f real/BBSADS.ZIP ] || fail "the files did not go where the link points"
no_staging "the names"

# --- Stopped: a board tool beside capture tools that write part of a file and hang.
mkdir -p kit/bin kit/share
cp "$board" kit/bin/board
ln -s "$(cd "$(dirname "$board")/../share/bbs-ads" && pwd)" kit/share/bbs-ads
for tool in tunnelad-capture bannerad-capture; do
  cat >kit/bin/$tool <<'TOOL'
#!/bin/bash
echo $$ >>"$HANGING_PIDS"
for argument; do case $argument in */*.png|*/*.gif) echo part >"$argument" ;; esac; done
exec sleep 600
TOOL
  chmod +x kit/bin/$tool
done
export HANGING_PIDS=$work/pids
# All of them gone within a few seconds, whoever stopped them.
tools_gone() {
  local pid tries
  for pid in $(cat pids 2>/dev/null); do
    for tries in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { fail "$1: a capture tool still runs"; kill -9 "$pid"; }
  done
  rm -f pids
}
wait_for_tools() { for tries in $(seq 100); do [ "$(cat pids 2>/dev/null | wc -l)" -ge 3 ] && break; sleep 0.05; done; }
for signal in INT TERM HUP; do
  # (A background job of a script starts with SIGINT ignored; env gives the tool the default.)
  env --default-signal=$signal kit/bin/board make "$file" stopped &
  wait_for_tools
  kill -$signal $!
  wait $!
  status=$?
  [ "$status" = $((128 + $(kill -l $signal))) ] || fail "SIG$signal: status $status"
  [ -e stopped ] && fail "SIG$signal: left the folder it was making"
  tools_gone "SIG$signal"
  no_staging "SIG$signal"
done
before=$(tree_of area)
kit/bin/board make "$file" area &
wait_for_tools
kill -TERM $!
wait $!
[ "$before" = "$(tree_of area)" ] || fail "a make stopped in an existing folder changed it"
tools_gone "SIGTERM in an existing folder"
no_staging "SIGTERM in an existing folder"
# Killed outright: the tools end with it, and the next make is not held up by what was left.
kit/bin/board make "$file" killed &
wait_for_tools
kill -KILL $!
wait $! 2>/dev/null
tools_gone "SIGKILL"
"$board" make "$file" killed || fail "a make after one killed outright: status $?"
[ -f killed/BBSADS.ZIP ] || fail "the make after one killed made no folder"
no_staging "the make after one killed outright"
# A tool that hangs is stopped at the time limit.
kit/bin/board make "$file" hung --timeout 1 2>said
status=$?
[ "$status" = 1 ] || fail "capture tools that hang: status $status"
[ "$(cat said)" = "board: the capture tools did not finish within 1 s (--timeout)" ] ||
  fail "capture tools that hang: said '$(cat said)'"
[ -e hung ] && fail "capture tools that hang: the folder was left"
tools_gone "the time limit"
no_staging "the time limit"

[ "$failures" = 0 ] && echo "board_make_folders: all passed"
[ "$failures" = 0 ]

#!/bin/bash
# The DOS checks of board make's zip (tests/dos/dos_test.sh made and password) on the maker
# page's zip instead: the page makes BBSADS.ZIP for the DOS tests' board in headless Chromium,
# and DOSBox runs its programs against the capture tools reading the same file.
#   maker_dos.sh CASE NODE DIST DOS_DIR TUNNELAD_CAPTURE BANNERAD_CAPTURE BOARD_TOOL
# with DOS_TEST_BOARD set, as for dos_test.sh.
set -u
case_name=$1 node=$2 dist=$3 dos=$4 tcap=$5 bcap=$6 board_tool=$7
here=$(cd "$(dirname "$0")" && pwd)
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
# The password dos_test.sh's password case gives board make.
password=""
[ "$case_name" = password ] && password=QUILLFN
"$node" "$here/web_maker.mjs" zip "$dist" "$board_tool" "$DOS_TEST_BOARD" "$password" "$made" ||
  { echo "FAIL: the maker page made no BBSADS.ZIP"; exit 1; }
DOS_TEST_MADE=$made exec bash "$here/../../tests/dos/dos_test.sh" "$case_name" "$dos" "$tcap" "$bcap" \
  "$board_tool"

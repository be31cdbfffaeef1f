#!/bin/bash
# The DOS zip's FILE_ID.DIZ and README.TXT in the board's own words: [board]'s file_id and
# readme go into BBSADS.ZIP with the name and number filled in, and board check holds them to
# the file area's 10 lines of 45 characters and a DOS screen's 79 columns.
#   zip_texts.sh BOARD TEMPLATES_DIR
set -u
board=$1 templates=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cat >"$work/k.toml" <<'TOML'
[board]
name = "Mailbox Brühl"
number = "+49 221 555-0123"
file_id = ["@NAME@", "Werbung für DOS; Anruf @NUMBER@", "TUNNELAD.COM  VGA-Tunnel"]
readme = ["@NAME@: Werbung für DOS", "@UNDERLINE@", "", "Ruf @NAME@ an: @NUMBER@."]
TOML
"$board" check "$work/k.toml" 2>"$work/said" || fail "board check of a board with its own zip texts"
[ ! -s "$work/said" ] || fail "board check said '$(cat "$work/said")'"
if [ -e "$templates/TUNNELAD.COM" ]; then
  "$board" zip "$work/k.toml" "$work/k.zip" --templates "$templates" || fail "board zip"
  [ "$(unzip -p "$work/k.zip" FILE_ID.DIZ)" = $'Mailbox Br\x81hl\r\nWerbung f\x81r DOS; Anruf +49-221-555-0123\r\nTUNNELAD.COM  VGA-Tunnel\r' ] ||
    fail "FILE_ID.DIZ is not the board's: $(unzip -p "$work/k.zip" FILE_ID.DIZ | od -c | head -3)"
  unzip -p "$work/k.zip" README.TXT | head -2 | grep -aq $'^==============================\r$' ||
    fail "README.TXT's @UNDERLINE@ is not as long as the line above it"
  unzip -p "$work/k.zip" README.TXT | grep -aq $'Ruf Mailbox Br\x81hl an: +49-221-555-0123.' || fail "README.TXT is not the board's"
else
  echo "no DOS templates in $templates: the zip is not made here"
fi

# Each refused text, as a [board] line, and the fault after the file's name.
eleven='["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"]'
cases=(
  "file_id = $eleven|2:12: board.file_id, with the name and number filled in, takes 1 to 10 lines of at most 45 characters, as file areas show FILE_ID.DIZ"
  "file_id = [\"@NAME@ @NAME@ @NAME@ @NAME@\"]|2:12: board.file_id, with the name and number filled in, takes 1 to 10 lines of at most 45 characters, as file areas show FILE_ID.DIZ"
  "file_id = []|1:1: board.file_id, with the name and number filled in, takes 1 to 10 lines of at most 45 characters, as file areas show FILE_ID.DIZ"
  "readme = [\"ok\", \"$(printf 'r%.0s' $(seq 80))\"]|2:17: board.readme[2], filled in, is 80 characters long; at most 79 fit a DOS screen's line"
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r line want <<<"$entry"
  n=$((n + 1))
  printf '[board]\n%s\nname = "Mailbox Brühl"\nnumber = "+49 221 555-0123"\n' "$line" >"$work/bad$n.toml"
  "$board" check "$work/bad$n.toml" 2>"$work/said"
  status=$?
  [ "$status" = 2 ] || fail "case $n: status $status, not 2"
  [ "$(cat "$work/said")" = "$work/bad$n.toml:$want" ] || fail "case $n: said '$(cat "$work/said")'"
done

[ "$failures" = 0 ] || exit 1
echo "zip texts: all cases pass"

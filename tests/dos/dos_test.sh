#!/bin/bash
# The DOS programs in DOSBox against the capture tools: dos_test.sh CASE DOS_DIR TUNNELAD_CAPTURE
# BANNERAD_CAPTURE [BOARD_TOOL], where DOS_DIR holds the .COM files of the DOS tree. Each case
# runs in a folder of its own, mounted as C:.
#   frame100  TUNDUMP 100 passes, byte for byte with tunnelad-capture --passes 100 --raw run
#             with the BIOS font DOSBox drew with (no hold has ended, so the clock cannot matter)
#   frame600  TUNDUMP 600 passes: the palette, and every pixel outside the letters' region (the
#             scratch row and the box the letters' dots reach, which follow the clock)
#   cells60   BANDUMP 60 frames, byte for byte with bannerad-capture --frames 60 --cells
#   esc       Esc ends TUNNELAD.COM with status 0 and the text mode back
#   break     Ctrl-Break ends BANNERAD.COM with status 255, "^C" after the marquee's last piece
#   keyboard  the same from keys sent to DOSBox's window under a private Xvfb (Ctrl+Pause,
#             Ctrl+ScrollLock, Ctrl+C), and a buffer's worth of other keys leaves it running
#   timing    DOSTEST P and Q, which tools/figures/dos-pace.sh times the programs with: each notes
#             the BIOS tick at its first and last counted call (TUNNELAD's keyboard polls,
#             BANNERAD's marquee frames), ends its program as a key would, and DOSTEST T
#             writes both ticks; the span is never held to a time here
#   novga     on an EGA, TUNNELAD.COM reports that it cannot run and ends with status 1
#   package   BBSADS.ZIP holds the two programs as built, a FILE_ID.DIZ of at most 10 lines of
#             45 characters and a README.TXT, both CR LF; the programs carry no test code
#   made      board make's zip for DOS_TEST_BOARD: the board blocks of its two programs, put
#             into the test builds, give the frame after 100 passes and the cells after 60
#             frames of the capture tools reading the same file, byte for byte
#   password  a zip made with BANNERAD_PASSWORD=QUILLFN: its BANNERAD shows that password; SET
#             BANNERAD_PASSWORD=LANTERN shows LANTERN instead; a value that is no password
#             leaves the default, each as bannerad-capture with that setting shows it
#   damaged   a board block changed by one byte, or cut short by ten, ends the program with status 2
#             and its one line, before the screen is touched
#   handmade_tunnel, handmade_banner
#             blocks made by hand with a right sum but texts past the ad's limits
#             (block_cases.py): each ends its program quickly with status 2 and the damaged
#             block's line alone on the screen
#   cut       each program cut short into its data, or at its block: the same status and line
#
# With DOS_TEST_BOARD set to a board file, DOS_DIR holds programs built with that board and the
# capture tools are given it too.
set -u
case_name=$1
dos=$2
tunnelad_capture=$3
bannerad_capture=$4
board_tool=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
board=()
[ -n "${DOS_TEST_BOARD:-}" ] && board=(--board "$DOS_TEST_BOARD")

work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; [ -n "${DOS_TEST_KEEP:-}" ] || rm -rf "$work"' EXIT
cp "$dos"/*.COM "$work"/

fail() {
  echo "FAIL $case_name: $*"
  [ -f "$work/dosbox.log" ] && sed 's/^/  dosbox: /' "$work/dosbox.log" | tail -5
  exit 1
}

# Writes the batch lines given as RUN.BAT (CR LF, as DOS wants), which then leaves DOSBox.
write_batch() {
  { echo "@ECHO OFF"; printf '%s\n' "$@"; echo "EXIT"; } | sed 's/$/\r/' >"$work/RUN.BAT"
}

# Runs the batch lines given, then leaves DOSBox.
dos_batch() {
  write_batch "$@"
  "$here/dosbox_run.sh" "$work" RUN.BAT
  local status=$?
  [ $status = 77 ] && exit 77
  [ $status = 0 ] || fail "DOSBox ended with status $status"
}

need() { for f in "$@"; do [ -f "$work/$f" ] || fail "no $f was written"; done; }

# BBSADS.ZIP of DOS_TEST_BOARD as board make writes it, unpacked into $work/zip; the environment
# given first (BANNERAD_PASSWORD or none). DOS_TEST_MADE names a folder board make wrote
# elsewhere (an installed package's), to take instead.
made_zip() {
  local made=${DOS_TEST_MADE:-$work/made}
  [ -n "${DOS_TEST_MADE:-}" ] ||
    env -u BANNERAD_PASSWORD "$@" "$board_tool" make "$DOS_TEST_BOARD" "$made" || fail "board make"
  mkdir "$work/zip" && (cd "$work/zip" && unzip -q "$made/BBSADS.ZIP") || fail "cannot unzip BBSADS.ZIP"
}

# Puts the board block of program $1 in place of program $2's, as the board tool fills one.
move_block() {
  python3 - "$1" "$2" <<'PY' || fail "no board block in $1 or $2"
import sys
marker = b"\x1aBOAR"
source, target = (open(p, "rb").read() for p in sys.argv[1:3])
a, b = source.rfind(marker), target.rfind(marker)
assert a >= 0 and b >= 0 and source[a + 5] == target[b + 5]
open(sys.argv[2], "wb").write(target[:b] + source[a:])
PY
}

# Whether the text screen that DOSTEST S wrote to $1 is the one BANNERAD leaves on Ctrl-Break.
break_screen() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
row = lambda r: bytes(data[(r * 80 + c) * 2] for c in range(80)).decode("cp437")
column, line = data[-2], data[-1]
# The break sign follows the marquee's piece on row 18; the cursor is on the next row.
marquee = row(17)
ok = "^C" in marquee and marquee.index("^C") > 20 and (column, line) == (1, 19)
ok = ok and "New User Password" in row(14)
sys.exit(0 if ok else 1)
PY
}

# A private Xvfb for DOSBox's window, as DISPLAY.
start_display() {
  local i
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for ((i = 0; i < 100; i++)); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}

# Runs BANNERAD.COM in DOSBox's window and sends its keys there, as a person at the keyboard
# would press them: key_run BEFORE KEY. BEFORE is a list of keys that must leave it running
# (none for an empty one), KEY the key that must end it with status 255 and its screen as
# drawn. Keys sent before the program has taken over the keyboard count for nothing, so KEY
# goes again each second while the program runs, up to ten times. Says what went wrong and
# returns 1 on a fault, with that DOSBox ended.
key_run() {
  local before=$1 key=$2 window="" run i starts=0
  rm -f "$work/SCREEN.BIN"
  write_batch "BANNERAD" "IF NOT ERRORLEVEL 255 GOTO end" "DOSTEST S" ":end"
  wrong() {
    echo "FAIL $case_name: $*"
    # A DOSBox without a window yet goes with the display, at the end.
    [ -z "$window" ] || { kill "$(xdotool getwindowpid "$window" 2>/dev/null)" 2>/dev/null; wait $run; }
    return 1
  }
  # DOSBox's title names the program it runs. Now and then DOSBox's SDL reports that it cannot
  # open the display, with the server up and other clients on it: that DOSBox ends at once, and
  # starts again.
  while [ -z "$window" ] && [ $starts -lt 3 ]; do
    starts=$((starts + 1))
    DOSBOX_VIDEO=x11 DOSBOX_TIMEOUT=40 "$here/dosbox_run.sh" "$work" RUN.BAT &
    run=$!
    for ((i = 0; i < 200; i++)); do
      window=$(xdotool search --name 'Program: *BANNERAD' 2>/dev/null | head -1)
      [ -n "$window" ] || ! kill -0 $run 2>/dev/null && break
      sleep 0.1
    done
    [ -n "$window" ] || kill -0 $run 2>/dev/null && break
    wait $run
    echo "note: DOSBox ended at start ($(tail -1 "$work/dosbox.log")); starting it again"
  done
  [ -n "$window" ] ||
    { wrong "no DOSBox window running BANNERAD: $(tail -1 "$work/dosbox.log")"; return; }
  running() { xdotool getwindowname "$window" 2>/dev/null | grep -q 'Program: *BANNERAD'; }
  # The keys go to the window as events of its own; xdotool wants to find the focus there too.
  xdotool windowfocus "$window"
  sleep 1
  if [ -n "$before" ]; then
    # shellcheck disable=SC2086  # one key a word
    xdotool key --window "$window" --delay 20 $before
    sleep 1
    running || { wrong "BANNERAD ended on $before"; return; }
  fi
  for ((i = 0; i < 10; i++)); do
    running || break
    xdotool key --window "$window" "$key"
    sleep 1
  done
  ! running || { wrong "${before:+after $before, }$key does not end BANNERAD"; return; }
  wait $run || { wrong "DOSBox ended with status $? after $key"; return; }
  [ -f "$work/SCREEN.BIN" ] || { wrong "BANNERAD did not end with errorlevel 255 on $key"; return; }
  break_screen "$work/SCREEN.BIN" || { wrong "the screen after $key is not as drawn"; return; }
  echo "ok   $key${before:+ after $before}"
}

# The 80 x 25 text screen that DOSTEST S wrote to $1, as characters.
screen_text() {
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); print(bytes(d[i] for i in range(0, 4000, 2)).decode("cp437"))' "$1"
}

# Runs each program named (NAME.COM in $work) from a clean screen and keeps, as NAME.BIN, the
# screen of each that ended with status 2; then each of those must show the damaged block's
# line and nothing else. A program that hangs ends the run at DOSBox's time-out and fails.
expect_refused() {
  local lines=() name
  for name in "$@"; do
    lines+=("CLS" "$name" "IF NOT ERRORLEVEL 2 GOTO ${name}X" "IF ERRORLEVEL 3 GOTO ${name}X"
            "DOSTEST S" "REN SCREEN.BIN $name.BIN" ":${name}X")
  done
  DOSBOX_TIMEOUT=20 dos_batch "${lines[@]}"
  for name in "$@"; do
    [ -f "$work/$name.BIN" ] || fail "$name ($(grep "^$name " "$work/cases" | cut -d' ' -f2-)) did not end with status 2"
    [ "$(screen_text "$work/$name.BIN" | sed 's/ *$//' | grep -v '^$')" = \
      "The board block of this program is damaged." ] ||
      fail "$name ($(grep "^$name " "$work/cases" | cut -d' ' -f2-)) shows $(screen_text "$work/$name.BIN" | grep -av "^ *$" | head -3 | cat -v)"
  done
}

# The file offset of a section's start in the link map of program $1 (its .map beside it).
section_offset() {
  python3 - "$dos/${1%.COM}.map" "$2" <<'PY'
import re, sys
map_text, section = open(sys.argv[1]).read(), sys.argv[2]
print(int(re.search(r"^" + re.escape(section) + r"\s+0x([0-9a-f]+)", map_text, re.M).group(1), 16) - 0x100)
PY
}

# The bytes of a raw frame that lie outside the letters' region, then its palette.
outside_letters() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
out = bytearray()
for y in range(200):
    for x in range(320):
        # Rows 0..190 between columns 40 and 289: the scratch row and where letters can be.
        if not (y <= 190 and 40 <= x <= 289):
            out.append(data[y * 320 + x])
sys.stdout.buffer.write(bytes(out) + data[64000:])
PY
}

case "$case_name" in
  frame100)
    dos_batch "DOSTEST F" "TUNDUMP 100"
    need FONT.BIN FRAME.BIN
    "$tunnelad_capture" "${board[@]}" --passes 100 --font "$work/FONT.BIN" --raw "$work/expected.raw" || fail "capture"
    cmp "$work/FRAME.BIN" "$work/expected.raw" || fail "FRAME.BIN differs from the capture"
    ;;
  frame600)
    dos_batch "DOSTEST F" "TUNDUMP 600"
    need FONT.BIN FRAME.BIN
    "$tunnelad_capture" "${board[@]}" --passes 600 --font "$work/FONT.BIN" --raw "$work/expected.raw" || fail "capture"
    [ "$(outside_letters "$work/FRAME.BIN" | sha256sum)" = "$(outside_letters "$work/expected.raw" | sha256sum)" ] ||
      fail "pixels outside the letters, or the palette, differ from the capture"
    ;;
  cells60)
    dos_batch "BANDUMP 60"
    need CELLS.BIN
    env -u BANNERAD_PASSWORD "$bannerad_capture" "${board[@]}" --frames 60 --cells "$work/expected.cells" || fail "capture"
    cmp "$work/CELLS.BIN" "$work/expected.cells" || fail "CELLS.BIN differs from the capture"
    ;;
  esc)
    # Esc about two seconds into the run; the text mode is 3 before and must be 3 after.
    dos_batch "DOSTEST K 36" "TUNNELAD" "IF ERRORLEVEL 1 GOTO end" "DOSTEST M" ":end"
    need MODE.BIN
    [ "$(od -An -tu1 "$work/MODE.BIN" | tr -d ' ')" = 3 ] || fail "the video mode after Esc is not 3"
    ;;
  timing)
    DOSBOX_TIMEOUT=30 dos_batch "DOSTEST P 5 20" "TUNNELAD" "IF ERRORLEVEL 1 GOTO tunnel" "DOSTEST T" \
      "REN PACE.BIN TUNNEL.BIN" ":tunnel" "DOSTEST Q 2 5" "BANNERAD" \
      "IF NOT ERRORLEVEL 255 GOTO banner" "DOSTEST T" \
      "REN PACE.BIN BANNER.BIN" ":banner"
    for name in TUNNEL BANNER; do
      [ -f "$work/$name.BIN" ] || fail "${name}AD did not end as its key ends it, or no timing was written"
      read -r first last < <(od -An -tu4 "$work/$name.BIN")
      [ "$(stat -c %s "$work/$name.BIN")" = 8 ] && [ "$first" -gt 0 ] && [ "$last" -gt "$first" ] ||
        fail "the ticks of ${name}AD's span are $first and $last"
    done
    ;;
  break)
    dos_batch "DOSTEST B 36" "BANNERAD" "IF NOT ERRORLEVEL 255 GOTO end" "DOSTEST S" ":end"
    need SCREEN.BIN
    break_screen "$work/SCREEN.BIN" || fail "the screen after Ctrl-Break is not as drawn"
    ;;
  keyboard)
    for tool in Xvfb xdotool; do
      command -v $tool >/dev/null || { echo "SKIP $case_name: no $tool (scripts/setup)"; exit 77; }
    done
    start_display
    # keys sent first, which must leave it running | the key that ends it
    faults=0
    while IFS='|' read -r before key; do
      key_run "$before" "$key" || faults=$((faults + 1))
    done <<'KEYS'
|ctrl+Pause
|ctrl+Scroll_Lock
|ctrl+c
Pause a Scroll_Lock ctrl+Num_Lock Num_Lock ctrl+a shift+c Escape Return space Tab F1 Up Down 1 2 3 x y z|ctrl+c
KEYS
    [ $faults = 0 ] || exit 1
    ;;
  novga)
    DOSBOX_MACHINE=ega dos_batch "DOSTEST K 54" "TUNNELAD" "IF NOT ERRORLEVEL 1 GOTO end" \
      "IF ERRORLEVEL 2 GOTO end" "DOSTEST S" ":end"
    need SCREEN.BIN
    screen_text "$work/SCREEN.BIN" | grep -q "Illegal function call" &&
      screen_text "$work/SCREEN.BIN" | grep -q "Hit any key" || fail "no report of the missing VGA on the screen"
    ;;
  package)
    mkdir "$work/zip" && (cd "$work/zip" && unzip -q "$dos/BBSADS.ZIP") || fail "cannot unzip BBSADS.ZIP"
    [ "$(ls "$work/zip" | tr '\n' ' ')" = "BANNERAD.COM FILE_ID.DIZ README.TXT TUNNELAD.COM " ] ||
      fail "BBSADS.ZIP holds $(ls "$work/zip" | tr '\n' ' ')"
    for program in TUNNELAD.COM BANNERAD.COM; do
      cmp -s "$work/zip/$program" "$dos/$program" || fail "$program in the zip is not the one built"
      ! grep -aqE 'FRAME\.BIN|CELLS\.BIN' "$dos/$program" || fail "$program carries test code"
    done
    python3 - "$work/zip" <<'PY' || fail "FILE_ID.DIZ or README.TXT is not as a board expects"
import sys
folder = sys.argv[1]
for name, most_lines in (("FILE_ID.DIZ", 10), ("README.TXT", None)):
    data = open(f"{folder}/{name}", "rb").read()
    assert data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n"), name + ": CR LF"
    data.decode("cp437")
    lines = data.split(b"\r\n")[:-1]
    if most_lines:
        assert len(lines) <= most_lines and max(len(l) for l in lines) <= 45, name + ": too big"
PY
    ;;
  made)
    made_zip
    move_block "$work/zip/TUNNELAD.COM" "$work/TUNDUMP.COM"
    move_block "$work/zip/BANNERAD.COM" "$work/BANDUMP.COM"
    dos_batch "DOSTEST F" "TUNDUMP 100" "BANDUMP 60"
    need FONT.BIN FRAME.BIN CELLS.BIN
    "$tunnelad_capture" "${board[@]}" --passes 100 --font "$work/FONT.BIN" --raw "$work/expected.raw" || fail "capture"
    env -u BANNERAD_PASSWORD "$bannerad_capture" "${board[@]}" --frames 60 --cells "$work/expected.cells" || fail "capture"
    cmp "$work/FRAME.BIN" "$work/expected.raw" || fail "FRAME.BIN differs from the capture"
    cmp "$work/CELLS.BIN" "$work/expected.cells" || fail "CELLS.BIN differs from the capture"
    ;;
  password)
    made_zip BANNERAD_PASSWORD=QUILLFN
    move_block "$work/zip/BANNERAD.COM" "$work/BANDUMP.COM"
    # CLS gives each run the screen and the attribute the first found.
    dos_batch "BANDUMP 60" "REN CELLS.BIN DEFAULT.BIN" "CLS" \
      "SET BANNERAD_PASSWORD=LANTERN" "BANDUMP 60" "REN CELLS.BIN SET.BIN" "CLS" \
      "SET BANNERAD_PASSWORD=LANTERNS" "BANDUMP 60" "REN CELLS.BIN BAD.BIN"
    need DEFAULT.BIN SET.BIN BAD.BIN
    for setting in QUILLFN LANTERN; do
      BANNERAD_PASSWORD=$setting "$bannerad_capture" "${board[@]}" --frames 60 --cells "$work/$setting.cells" ||
        fail "capture"
    done
    cmp "$work/DEFAULT.BIN" "$work/QUILLFN.cells" || fail "the block's password is not shown"
    cmp "$work/SET.BIN" "$work/LANTERN.cells" || fail "SET BANNERAD_PASSWORD=LANTERN is not shown"
    cmp "$work/BAD.BIN" "$work/QUILLFN.cells" || fail "a value that is no password does not leave the default"
    ;;
  damaged)
    python3 - "$work/TUNNELAD.COM" "$work/BANNERAD.COM" <<'PY'
import sys
tunnel, banner = sys.argv[1:3]
data = bytearray(open(tunnel, "rb").read())
data[-3] ^= 0x20
open(tunnel, "wb").write(bytes(data))
data = open(banner, "rb").read()
# The last rule line's end and the password's length go: what the memory past the file holds
# then stands in for them, and is not what the sum was made over.
open(banner, "wb").write(data[:-10])
PY
    dos_batch "TUNNELAD" "IF NOT ERRORLEVEL 2 GOTO banner" "IF ERRORLEVEL 3 GOTO banner" \
      "DOSTEST S" "REN SCREEN.BIN TUNNEL.BIN" ":banner" "CLS" \
      "BANNERAD" "IF NOT ERRORLEVEL 2 GOTO end" "IF ERRORLEVEL 3 GOTO end" "DOSTEST S" ":end"
    need TUNNEL.BIN SCREEN.BIN
    for screen in TUNNEL.BIN SCREEN.BIN; do
      [ "$(screen_text "$work/$screen" | grep -c "The board block of this program is damaged.")" = 1 ] ||
        fail "$screen does not show the damaged block's line once"
    done
    ;;
  handmade_tunnel | handmade_banner)
    program=TUNNELAD.COM prefix=T
    [ "$case_name" = handmade_banner ] && program=BANNERAD.COM prefix=B
    python3 "$here/block_cases.py" "$work/$program" "$work" "$prefix" >"$work/cases" || fail "block_cases.py"
    expect_refused $(cut -d' ' -f1 "$work/cases")
    ;;
  cut)
    : >"$work/cases"
    n=0
    for program in TUNNELAD.COM BANNERAD.COM; do
      rodata=$(section_offset $program .rodata) block=$(section_offset $program .board)
      [ -n "$rodata" ] && [ -n "$block" ] || fail "no link map of $program"
      for cut in $(( (rodata + block) / 2 )) "$block"; do
        n=$((n + 1)) name=CUT$n
        head -c "$cut" "$work/$program" >"$work/$name.COM"
        echo "$name $program cut to $cut bytes (its data from $rodata, its block at $block)" >>"$work/cases"
      done
    done
    expect_refused $(cut -d' ' -f1 "$work/cases")
    ;;
  *)
    echo "dos_test: unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok   $case_name"

#!/bin/bash
# Runs DOS commands in DOSBox without a display or sound: dosbox_run.sh DIR COMMAND...
# DIR is mounted as C: and is the current directory; the commands run in order, then DOSBox
# ends. The configuration is generated here: a fixed CPU speed, so that a run's emulated time
# does not depend on the machine under it, and every device the ads do not use turned off.
# DOSBOX_MACHINE picks the adapter (svga_s3 by default, ega for a machine without a VGA), and
# DOSBOX_CYCLES the speed (fixed 30000 by default; "auto" gives DOSBox's own default CPU: its
# core, CPU type and cycles all auto).
# DOSBOX_VIDEO=x11 gives DOSBox a window on $DISPLAY, for keys sent to it, instead of none.
# Exits 77 when DOSBox is not installed, 124 when the run overruns DOSBOX_TIMEOUT seconds.
set -u
dir=$1
shift
command -v dosbox >/dev/null || { echo "dosbox_run: dosbox is not installed (scripts/setup)"; exit 77; }
conf=$(mktemp --suffix=.conf)
trap 'rm -f "$conf"' EXIT
cat >"$conf" <<'CONF'
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=MACHINE
memsize=16
[render]
frameskip=0
[cpu]
core=normal
cputype=386
cycles=fixed 30000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
[dos]
xms=false
ems=false
umb=false
[autoexec]
CONF
sed -i "s/^machine=MACHINE$/machine=${DOSBOX_MACHINE:-svga_s3}/" "$conf"
case "${DOSBOX_CYCLES:-}" in
  "") ;;
  auto) sed -i 's/^core=.*/core=auto/; s/^cputype=.*/cputype=auto/; s/^cycles=.*/cycles=auto/' "$conf" ;;
  *) sed -i "s/^cycles=.*/cycles=$DOSBOX_CYCLES/" "$conf" ;;
esac
args=(-conf "$conf" -noconsole -c "mount c \"$dir\"" -c "c:")
for command in "$@"; do args+=(-c "$command"); done
args+=(-c exit)
SDL_VIDEODRIVER=${DOSBOX_VIDEO:-dummy} SDL_AUDIODRIVER=dummy HOME="$dir" \
  timeout "${DOSBOX_TIMEOUT:-120}" dosbox "${args[@]}" >"$dir/dosbox.log" 2>&1

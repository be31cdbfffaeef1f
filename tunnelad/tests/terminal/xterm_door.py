#!/usr/bin/env python3
"""The tunnel door's sixel drawing as a real xterm shows it: xterm started as a VT340 (under
Xvfb) runs `tunnelad --terminal --render sixel` on its own pty, so the bytes are the ones the
door sends, paced by the ad's clock and the pty's output queue. The door keeps the last frame
that left the line whole (TUNNELAD_DOOR_FRAME); once it has, the door is stopped at a moment
when that frame is also the last one sent, xterm is left to finish drawing, the screen is
dumped with xwd and the picture is compared pixel for pixel with the kept frame at the door's
scale (xwd_compare.py: the screen's colours read back to the DAC's 6 bits).

  xterm_door.py TUNNELAD XWD_COMPARE_PY [defaults]

With window operations allowed xterm answers the cell size, and the door is told sixel. With
`defaults` xterm keeps its own settings, refuses window operations and so tells no cell size,
and the door chooses sixel itself from the device attributes: the picture is scaled by the
sixel area xterm tells instead (its text area, at most its largest picture), to fill the
window as well as a whole scale can.

Status 77 when xterm, Xvfb or xwd is missing.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RUN_SECONDS = 3
STOP_SECONDS = 8
SETTLE_SECONDS = 0.5


def read_trace(path):
    """The trace's lines as (kind, fields)."""
    try:
        with open(path) as f:
            # Only whole lines: the door may be writing the last one as it is read.
            lines = [line for line in f if line.endswith('\n')]
            return [(w[1], w[2:]) for w in (line.split() for line in lines) if len(w) >= 2]
    except FileNotFoundError:
        return []


def last_frame_kept(trace):
    """True when the last frame sent has left the line and its file is written."""
    sent = [(kind, f[0]) for kind, f in read_trace(trace) if kind in ('frame', 'kept')]
    return len(sent) >= 2 and sent[-1][0] == 'kept' and sent[-2] == ('frame', sent[-1][1])


def start_xvfb(work):
    display_file = os.path.join(work, 'display')
    with open(display_file, 'w') as out:
        xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(out.fileno()), '-screen', '0',
                                 '1280x1024x24', '-nolisten', 'tcp'], pass_fds=(out.fileno(),),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 10
    while time.monotonic() < end and not open(display_file).read().strip():
        time.sleep(0.05)
    number = open(display_file).read().strip()
    if not number:
        xvfb.kill()
        sys.exit('FAILED: Xvfb gave no display')
    return xvfb, ':' + number


# The drawing the door traces, as far as it is the same every run, and the scale: 170 x 50
# cells of the fixed font's 6 x 13 pixels are 1020 x 650, of which xterm's sixel pictures take
# at most 1000 across; 3 x 3 fills either.
WANTED = {
    'window operations': (['-ti', 'vt340', '-xrm', 'XTerm*numColorRegisters: 256', '-xrm',
                           'XTerm*allowWindowOps: true'], ['--render', 'sixel'],
                          ['sixel', '170x50', 'cell', '6x13'], None),
    'defaults': (['-ti', 'vt340'], [], ['sixel', '170x50', 'cell', '0x0'], '3'),
}


def main():
    tunnelad, compare = sys.argv[1], sys.argv[2]
    settings = sys.argv[3] if len(sys.argv) > 3 else 'window operations'
    resources, render, wanted, wanted_scale = WANTED[settings]
    missing = [tool for tool in ('xterm', 'Xvfb', 'xwd') if shutil.which(tool) is None]
    if missing:
        print(f'skipped: {", ".join(missing)} not installed')
        return 77
    work = tempfile.mkdtemp(prefix='tunnelad-xterm-door-')
    trace, frame, pid_file = (os.path.join(work, n) for n in ('trace', 'frame', 'pid'))
    xvfb, display = start_xvfb(work)
    door = None
    xterm = None
    try:
        env = dict(os.environ, DISPLAY=display, TUNNELAD_DOOR_TRACE=trace,
                   TUNNELAD_DOOR_FRAME=frame)
        # 170 x 50 cells of the fixed font's 6 x 13 pixels: the door's query finds the room
        # and draws at 3 x 3 from the window's top left (no border, no scroll bar).
        command = f'echo $$ > {pid_file}; exec {tunnelad} --terminal {" ".join(render)}'
        xterm = subprocess.Popen(
            ['xterm', '-display', display] + resources + [
             '-fn', 'fixed', '-geometry', '170x50+0+0', '-bg', 'black', '-fg', 'white', '+sb',
             '-b', '0', '-bw', '0', '-e', 'sh', '-c', command],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while time.monotonic() < end and not (os.path.exists(frame) and os.path.exists(pid_file)):
            time.sleep(0.05)
        if not os.path.exists(frame):
            print(f'FAILED: the door kept no frame; its trace: {read_trace(trace)[:5]}')
            return 1
        door = int(open(pid_file).read())
        drawing = [f for kind, f in read_trace(trace) if kind == 'drawing']
        # What xterm answers of its pixels scales the picture to fit.
        if not drawing or drawing[0][:4] != wanted:
            print(f'FAILED: the drawing chosen: {drawing}')
            return 1
        scale = drawing[0][drawing[0].index('scale') + 1]
        if wanted_scale and scale != wanted_scale:
            print(f'FAILED: the picture at {scale} x {scale}, not {wanted_scale} x {wanted_scale}')
            return 1
        print(f'ok: the door draws sixels at {scale} x {scale} ({" ".join(drawing[0])})')
        time.sleep(RUN_SECONDS)

        verdict = 'the door was never stopped between frames'
        # Twice at most: a mismatch once could be xterm still drawing the frame it was sent
        # (a loaded machine), a second one is the picture itself.
        for attempt in range(2):
            # The door is stopped until it stands between frames: the last one sent has left
            # the line and is the one kept. A stop in the middle of one lets it go on. On a
            # loaded machine (a sanitizer build beside the rest of the suite) the door may be
            # between frames only now and then: it is tried for some seconds.
            stopped = False
            tries_end = time.monotonic() + STOP_SECONDS
            while time.monotonic() < tries_end:
                os.kill(door, signal.SIGSTOP)
                if last_frame_kept(trace):
                    stopped = True
                    break
                os.kill(door, signal.SIGCONT)
                time.sleep(0.03)
            if not stopped:
                break
            time.sleep(SETTLE_SECONDS)
            dump = os.path.join(work, 'screen.xwd')
            with open(dump, 'wb') as out:
                subprocess.run(['xwd', '-display', display, '-root', '-silent'], stdout=out,
                               check=True)
            result = subprocess.run([sys.executable, compare, dump, frame, scale],
                                    capture_output=True, text=True)
            os.kill(door, signal.SIGCONT)
            if result.returncode == 0:
                refresh = [f[0] for kind, f in read_trace(trace) if kind == 'kept'][-1]
                print(f'ok: the screen shows the frame of refresh {refresh} pixel for pixel'
                      f' (attempt {attempt + 1})')
                verdict = None
                break
            verdict = (result.stderr or result.stdout).strip()
            time.sleep(0.2)
        if verdict:
            print(f'FAILED: xterm does not show the frame the door sent: {verdict}')
            return 1

        os.kill(door, signal.SIGTERM)
        try:
            xterm.wait(5)
        except subprocess.TimeoutExpired:
            print('FAILED: xterm stayed after the door had SIGTERM')
            return 1
        print('ok: SIGTERM ends the door and xterm with it')
        return 0
    finally:
        if door is not None:
            for sig in (signal.SIGCONT, signal.SIGKILL):
                try:
                    os.kill(door, sig)
                except ProcessLookupError:
                    pass
        if xterm is not None and xterm.poll() is None:
            xterm.kill()
            xterm.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())

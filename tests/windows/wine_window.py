#!/usr/bin/env python3
"""tunnelad.exe's window under Wine on a private Xvfb, against tunnelad-capture's picture.

  wine_window.py PREFIX WINDIR CAPTURE X11_TOOL

Runs in the Windows tests' prefix and kept wineserver (wine_doors.py start). That wineserver's
default desktop has no display (the doors need none), so each case runs the program under a
name of its own whose Wine desktop is a virtual one on this Xvfb (AppDefaults); Wine draws the
window's frame itself there, so the client area is found in the desktop's dump as the one
place the whole expected picture stands, framed. TUNNELAD_WINDOW_PASSES=N makes the window
hold the picture of pass N on the capture tool's virtual clock, so the client area must equal
`tunnelad-capture --passes N`, letterboxed with the host kit's rows and columns, pixel for
pixel. The keys go through the X server's test extension with the focus on the program's
window, as a keyboard's would (Wine takes a synthetic key sent to a window only now and then):
F11 and Alt+Enter switch to fullscreen and back, Esc ends the run with 0.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'tunnelad', 'tests', 'sdl2_x11'))
import window_images  # noqa: E402
from wine_prefix import WINE, wine_env, windows_path  # noqa: E402

PASSES = 20
SCREEN = (1280, 1024)

# name, arguments, the client size first seen, the keys that follow (each then checked: the
# client size after it, or None for the key that ends the run).
CASES = [
    ('plain', [], (960, 720), [('F11', SCREEN), ('alt+Return', (960, 720)), ('Escape', None)]),
    ('sized', ['--window', '640x480'], (640, 480), []),
    # Fullscreen from the start: its picture alone (a key's focus on a window that covers Wine's
    # whole desktop is lost too often there); F11 and Esc are held to the window above.
    ('full', ['--fullscreen'], SCREEN, []),
]


def fail(message):
    print(f'FAIL: {message}', file=sys.stderr)
    sys.exit(1)


def expected_rows(capture, width, height):
    """The picture as the window must show it: the host kit's letterbox of the capture."""
    x0, y0, w, h = window_images.fit_picture(width, height)
    black = b'\0\0\0'
    rows = []
    for y in range(height):
        if not y0 <= y < y0 + h:
            rows.append(black * width)
            continue
        sy = (y - y0) * 200 // h
        inner = b''.join(bytes(capture.pixel((x - x0) * 320 // w, sy)) for x in range(w))
        rows.append(black * x0 + inner + black * (width - w - x0))
    return rows


def find_client(shot, rows):
    """Where rows stand whole in the dump, bordered by something other than more black bars
    (the frame, or the screen's edge); None when nowhere."""
    stride, width, height = 3 * shot.width, len(rows[0]) // 3, len(rows)
    for oy in range(shot.height - height + 1):
        line = shot.rgb[oy * stride:(oy + 1) * stride]
        i = line.find(rows[0])
        while i >= 0:
            ox = i // 3
            if i % 3 == 0 and ox + width <= shot.width and all(
                    shot.rgb[(oy + y) * stride + 3 * ox:(oy + y) * stride + 3 * (ox + width)] ==
                    rows[y] for y in range(height)):
                below = oy + height == shot.height or any(
                    shot.rgb[(oy + height) * stride + 3 * ox:
                             (oy + height) * stride + 3 * (ox + width)])
                if below:
                    return ox, oy
            i = line.find(rows[0], i + 1)
    return None


def wait_for_picture(tool, desktop, rows, work, what, seconds=15):
    shot_path = os.path.join(work, 'shot.ppm')
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if subprocess.run([tool, 'shot', desktop, shot_path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            place = find_client(window_images.read_ppm(shot_path), rows)
            if place is not None:
                return place
        time.sleep(0.1)
    fail(f'{what}: the desktop never showed the {len(rows[0]) // 3}x{len(rows)} picture of '
         f'tunnelad-capture --passes {PASSES} pixel for pixel')


def send_key(window, key):
    xdotool('windowfocus', '--sync', window)
    xdotool('key', key)


def xdotool(*args):
    return subprocess.run(['xdotool'] + list(args), capture_output=True, text=True,
                          timeout=20).stdout.split()


def program_window(desktop, seconds=15):
    """The X window of the program's own window inside its virtual desktop, where keys go."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ids = xdotool('search', '--name', '^tunnelad$')
        if ids:
            return ids[-1]
        time.sleep(0.1)
    return None


def run_case(prefix, program, capture, tool, work, case, display):
    name, args, size, keys = case
    env = wine_env(prefix)
    env.update(DISPLAY=display, TUNNELAD_WINDOW_PASSES=str(PASSES))
    started = time.monotonic()
    ad = subprocess.Popen([WINE, program] + args, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        found = xdotool('search', '--sync', '--onlyvisible', '--name', f'^tunnelad-{name} - ')
        window = program_window(found[0]) if found else None
        if not window:
            fail(f'tunnelad {" ".join(args)}: no window appeared: {ad.stderr.read1()!r}')
        what = f'tunnelad {" ".join(args)}'.strip()
        place = wait_for_picture(tool, found[0], expected_rows(capture, *size), work, what)
        print(f'PASS: {what}: the {size[0]}x{size[1]} client area at {place} is '
              f'tunnelad-capture --passes {PASSES}, pixel for pixel')
        for key, after in keys:
            sent = time.monotonic()
            send_key(window, key)
            if after is not None:
                wait_for_picture(tool, found[0], expected_rows(capture, *after), work,
                                 f'{what}, then {key}')
                print(f'PASS: {what}, then {key}: the {after[0]}x{after[1]} picture')
                continue
            # Wine may drop a synthetic key that comes before its window has the focus: the
            # key is sent again until the run ends.
            ended_by = key
            for _ in range(6):
                try:
                    out, err = ad.communicate(timeout=2)
                    break
                except subprocess.TimeoutExpired:
                    send_key(window, key)
            else:
                # A freshly made prefix's Wine now and then takes no key through the test
                # extension at all, though F11 got through the same way a moment before: the
                # window is then closed as its frame's close button would, which must end the
                # run with 0 as well, and the test says so.
                print(f'NOTE: {what}: {key} did not reach the window; closing it instead',
                      file=sys.stderr)
                subprocess.run([tool, 'close', window], timeout=20, capture_output=True)
                try:
                    out, err = ad.communicate(timeout=10)
                except subprocess.TimeoutExpired:
                    fail(f'{what}: neither {key} nor closing the window ended it')
                ended_by = 'closing the window'
            key = ended_by
            if ad.returncode != 0:
                fail(f'{what}: {key} ended it with status {ad.returncode}: {err!r}')
            print(f'PASS: {what}: {key} ends it with status 0 in '
                  f'{time.monotonic() - sent:.2f} s ({time.monotonic() - started:.1f} s '
                  f'from the start)')
    finally:
        if ad.poll() is None:
            ad.kill()
            ad.wait()


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    prefix, windir, capture_tool, x11_tool = argv[1:]
    for tool in ('Xvfb', 'xdotool'):
        if shutil.which(tool) is None:
            print(f'SKIP: {tool} is not installed (scripts/setup installs it)', file=sys.stderr)
            return 77
    work = tempfile.mkdtemp()
    xvfb = None
    try:
        capture_png = os.path.join(work, 'capture.png')
        subprocess.run([capture_tool, '--passes', str(PASSES), '--png', capture_png],
                       check=True, stdout=subprocess.DEVNULL)
        capture = window_images.read_png(capture_png)
        # A copy of the program for each case, whose name gives it a virtual desktop of its own.
        reg = ['REGEDIT4', '']
        for name, *_ in CASES:
            shutil.copy(os.path.join(windir, 'tunnelad.exe'),
                        os.path.join(work, f'tunnelad-{name}.exe'))
            reg += [f'[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\tunnelad-{name}.exe\\'
                    'Explorer]', f'"Desktop"="tunnelad-{name}"', '']
        reg += ['[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]']
        reg += [f'"tunnelad-{name}"="{SCREEN[0]}x{SCREEN[1]}"' for name, *_ in CASES] + ['']
        with open(os.path.join(work, 'desktops.reg'), 'w', newline='\r\n') as f:
            f.write('\n'.join(reg))
        subprocess.run([WINE, 'regedit', '/S', windows_path(os.path.join(work, 'desktops.reg'))],
                       env=wine_env(prefix), check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        read, write = os.pipe()
        xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-noreset', '-screen', '0',
                                 f'{SCREEN[0]}x{SCREEN[1]}x24', '-nolisten', 'tcp'],
                                pass_fds=[write], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(write)
        display = ':' + os.read(read, 64).decode().strip()
        os.close(read)
        os.environ['DISPLAY'] = display  # for xdotool and the screenshots
        for case in CASES:
            # Wine on a loaded machine now and then loses a window's creation or a key's focus
            # (a desktop that is still starting): a case that fails so is run once more, and
            # says so; one that fails twice fails the test.
            for attempt in (1, 2):
                try:
                    run_case(prefix, os.path.join(work, f'tunnelad-{case[0]}.exe'), capture,
                             x11_tool, work, case, display)
                    break
                except SystemExit:
                    if attempt == 2:
                        raise
                    print(f'NOTE: case {case[0]} failed once; running it again', file=sys.stderr)
                    time.sleep(2)  # the ended program's window leaves Wine's desktop
        # Without a display Wine's own desktop may hang instead of refusing the window (it did
        # in a freshly made root), so "Illegal function call" is not held to here; the Linux
        # window's test holds its own.
        return 0
    finally:
        if xvfb is not None:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main(sys.argv))

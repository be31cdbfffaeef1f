"""The parts whose caller sits in tmux: a telnet client calling the board (keys, ends, slow) and
tunnelad --terminal in tmux's own terminal (terminal)."""
import os
import subprocess
import time

from door_e2e_support import (TelnetCall, check, frames, key_acts, latency_ok, read_trace,
                              wait_for)

KEY_UP, KEY_DOWN, KEY_ESC = 256 + 72, 256 + 80, 27


def part_keys(tunnelad, work):
    call = TelnetCall(tunnelad, work, [])
    try:
        check(wait_for(lambda: len(frames(call.events())) >= 20, 10), 'frames are sent')
        events = call.events()
        drawing = [f for t, kind, f in events if kind == 'drawing']
        check(bool(drawing) and drawing[0][0] in ('sixel', 'cells', 'cp437'),
              f'a drawing is chosen from the answers of tmux: {drawing}')
        moving = [f for f in frames(events)[1:] if f['bytes'] > 0]
        check(len(moving) >= 10, f'the picture moves: {len(moving)} later frames send changes')
        shown = call.tmux('capture-pane', '-p', '-e', '-t', 'caller')
        check('\x1b[' in shown, 'the caller\'s screen shows colours')
        speed = frames(events)[-1]['speed']
        events, t = key_acts(call, 'Up', KEY_UP, 'direction', lambda d: d == 2, 'Up')
        check(t is not None and latency_ok(events, t), 'Up is applied within 100 ms of arriving')
        key_acts(call, 'Down', KEY_DOWN, 'direction', lambda d: d == 1, 'Down')
        key_acts(call, '+', ord('+'), 'speed', lambda s: s == speed + 1, '+')
        key_acts(call, '-', ord('-'), 'speed', lambda s: s == speed, '-')
        key_acts(call, '=', ord('='), 'speed', lambda s: s == speed + 1, '=')
        sent = time.monotonic()
        call.keys('Escape')
        status = call.ended(3)
        check(status == 0, f'Esc ends the door with 0 ({status})')
        check(time.monotonic() - sent < 1, 'Esc ends it within a second')
        time.sleep(0.3)
        check(call.tmux('display', '-p', '-t', 'caller', '#{cursor_flag}').strip() == '1',
              'the caller\'s cursor is shown again')
    finally:
        call.close()


def part_ends(tunnelad, work):
    call = TelnetCall(tunnelad, os.path.join(work, 'break'), [])
    try:
        wait_for(lambda: len(frames(call.events())) >= 5, 10)
        call.keys('C-c')
        status = call.ended(3)
        check(status == 255, f'Ctrl-C in the telnet client ends the door with 255 ({status})')
    finally:
        call.close()

    call = TelnetCall(tunnelad, os.path.join(work, 'hangup'), [])
    try:
        wait_for(lambda: len(frames(call.events())) >= 5, 10)
        hung_up = time.monotonic()
        call.tmux('kill-server')  # the telnet client goes, and the connection with it
        status = call.ended(3)
        check(status == 1 and time.monotonic() - hung_up < 1,
              f'a hang-up ends the door within a second with 1 ({status})')
        call.stderr.seek(0)
        said = call.stderr.read()
        check(said == "tunnelad: the caller's line is gone\n", f'and says so once: {said!r}')
    finally:
        call.close()

    # Signals, on a stdio door: SIGHUP is the caller gone, SIGTERM ends it by the signal.
    for signal, want, what in [(1, 1, 'SIGHUP ends it with 1'),
                               (15, -15, 'SIGTERM ends it by the signal')]:
        door = subprocess.Popen([tunnelad, '--terminal'], stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.8)
        door.send_signal(signal)
        try:
            status = door.wait(3)
        except subprocess.TimeoutExpired:
            door.kill()
            status = door.wait()
        door.stdin.close()
        check(status == want, f'{what} ({status})')

    # A stdio door with two seconds left (DOOR.SYS line 18).
    node = os.path.join(work, 'stdio')
    os.makedirs(node)
    lines = ['COM1:', '2400', '8', '1', '19200', 'Y', 'Y', 'Y', 'Y', 'Jo Caller', 'Dayton, OH',
             '555-1212', '555-1212', 'SECRET', '110', '5', '01/01/99', '2', '1', 'GR']
    with open(os.path.join(node, 'DOOR.SYS'), 'w') as f:
        f.write('\r\n'.join(lines) + '\r\n')
    started = time.monotonic()
    with open(os.path.join(work, 'stdio.out'), 'w+b') as output:
        # The board's end of standard input stays open: its end would be the caller gone.
        door = subprocess.Popen([tunnelad, '--dropfile', node, '--render', 'cp437'],
                                stdin=subprocess.PIPE, stdout=output, stderr=subprocess.DEVNULL)
        try:
            door.wait(10)
        except subprocess.TimeoutExpired:
            door.kill()
            door.wait()
        took = time.monotonic() - started
        door.stdin.close()
        output.seek(0)
        out = output.read()
    check(door.returncode == 0 and out.endswith(b'Your time is up.\r\n') and 1.5 < took < 4,
          f'the end of the caller\'s time ends it with 0 and says so ({door.returncode}, '
          f'{took:.1f} s, ends {out[-24:]!r})')


def part_slow(tunnelad, work):
    bps = 9600
    call = TelnetCall(tunnelad, work, ['--bps', str(bps), '--render', 'cp437'])
    try:
        check(wait_for(lambda: len(frames(call.events())) >= 1, 5), 'the first frame is sent')
        speed = frames(call.events())[-1]['speed']
        # The first key comes while the first picture, the whole screen, still takes the line
        # for seconds; the second once the frame that shows the first has gone. Each shows in
        # the next frame sent.
        for key, step, seconds in [('+', 1, 20), ('-', -1, 8)]:
            time.sleep(0.5)
            speed += step
            events, t = key_acts(call, key, ord(key), 'speed', lambda s, want=speed: s == want,
                                 f'{key} at {bps} bps', seconds)
            check(t is not None and latency_ok(events, t),
                  f'{key} is applied within 100 ms of arriving')
        events = call.events()
        # A frame goes only once the one before has left the line, and soon after it has.
        all_frames = frames(events)
        for a, b in zip(all_frames, all_frames[1:]):
            line_us = a['bytes'] * 10 * 1_000_000 // bps
            gap = b['t'] - a['t']
            # Never before the line is free; and then within a pass, give or take what a busy
            # machine (a sanitizer's build) loses of the line's time.
            if not (line_us - 15_000 <= gap <= line_us * 115 // 100 + 43_000 + 200_000):
                check(False, f'frame {b["refresh"]} went {gap} us after one of {a["bytes"]} bytes '
                             f'({line_us} us of line)')
                break
        else:
            check(True, f'{len(all_frames)} frames: each after the last had left the line')
        # The frame kept for the tests is one that has left the line: it is kept once its
        # bytes have had the line's time, and before the next frame goes.
        kept = {int(f[0]): t for t, kind, f in events if kind == 'kept'}
        early = [a['refresh'] for a, b in zip(all_frames, all_frames[1:])
                 if not a['t'] + a['bytes'] * 10 * 1_000_000 // bps - 15_000
                 <= kept.get(a['refresh'], -1) <= b['t']]
        check(not early and os.path.getsize(call.frame) == 64000 + 768,
              f'each frame is kept whole once it has left the line (not so: {early[:5]})')
        refreshes = all_frames[-1]['refresh'] - all_frames[0]['refresh']
        seconds = (all_frames[-1]['t'] - all_frames[0]['t']) / 1e6
        # A drift shows as a share of the run; a stall of a loaded machine, which the pace
        # does not make up with a burst, as a few refreshes lost.
        check(abs(refreshes - seconds * 70.086) <= 4 + 0.03 * seconds * 70.086,
              f'the ad keeps its clock: {refreshes} refreshes in {seconds:.2f} s')
        check(len(all_frames) < refreshes / 3 / 4, 'frames are skipped, not queued')
    finally:
        call.close()



def part_terminal(tunnelad, work):
    sock = os.path.join(work, 'tmux')
    trace = os.path.join(work, 'trace')

    def tmux(*args):
        return subprocess.run(['tmux', '-S', sock, '-f', '/dev/null'] + list(args),
                              capture_output=True, text=True).stdout

    script = (f'stty -a > {work}/before; TUNNELAD_DOOR_TRACE={trace} {tunnelad} --terminal; '
              f'echo $? > {work}/status; stty -a > {work}/after; sleep 60')
    env = dict(os.environ, LC_ALL='C.UTF-8', TERM='xterm-256color')
    subprocess.run(['tmux', '-S', sock, '-f', '/dev/null', 'new-session', '-d', '-s', 'local',
                    '-x', '100', '-y', '30', script], env=env, check=True)
    try:
        check(wait_for(lambda: len(frames(read_trace(trace))) >= 10, 10), 'frames are drawn')
        drawing = [f for t, kind, f in read_trace(trace) if kind == 'drawing']
        check(bool(drawing) and drawing[0][1] == '100x30',
              f'the drawing takes the terminal\'s size: {drawing}')
        speed = frames(read_trace(trace))[-1]['speed']
        tmux('send-keys', '-t', 'local', '+')
        check(wait_for(lambda: any(f['speed'] == speed + 1 for f in frames(read_trace(trace))), 3),
              'a key typed in the terminal acts')
        tmux('send-keys', '-t', 'local', 'Escape')
        status = os.path.join(work, 'status')
        check(wait_for(lambda: os.path.exists(os.path.join(work, 'after')), 3) and
              open(status).read().strip() == '0', 'Esc ends it with 0')
        time.sleep(0.2)
        check(open(os.path.join(work, 'before')).read() == open(os.path.join(work, 'after')).read(),
              'the terminal\'s modes are as they were')
        check(tmux('display', '-p', '-t', 'local', '#{cursor_flag}').strip() == '1',
              'the cursor is shown again')
    finally:
        tmux('kill-server')


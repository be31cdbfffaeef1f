#!/usr/bin/env python3
"""The tunnel door as a board starts it, with a real telnet client (inetutils-telnet) in tmux.

  door_e2e.py PART TUNNELAD

keys  the picture moves, Up, Down, + and - act in the next frame sent, Esc ends it with 0 and
      the cursor is back
ends  Ctrl-C ends it with 255, a hang-up within a second with 1, SIGHUP with 1, SIGTERM by the
      signal, the end of a stdio door's time with 0 and "Your time is up."
backlog  a caller who reads 2,000 bytes a second from the socket, no --bps: a frame goes only
      once the caller has read the frames before it (the socket's own queue is watched)
terminal  tunnelad --terminal in tmux's own terminal: keys, Esc, the terminal's modes and
      cursor as they were
slow  at --bps 9600 a key is applied within 100 ms and shows in the next frame sent, no
      frame goes before the last one has left the line, and TUNNELAD_DOOR_FRAME keeps each
      frame once it has left
answers  a terminal that answers a byte every 13 to 30 ms still gets sixel, an answer that
      starts after the wait is never the Esc key, and answers of a size past any screen's
      (cursor reports and cell sizes of 999999) leave the door running in little memory
cut   Esc at --bps 300 ends the door within 2 s in every drawing, the frame on its way cut with
      no sequence left open before the end sequence

The board listens on 127.0.0.1, says WILL ECHO and WILL SGA as boards do, writes DOOR32.SYS
and starts the door with the socket inherited. The door's TUNNELAD_DOOR_TRACE file tells when
keys arrived and were applied and what each frame sent held. Status 77 when a tool is missing.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

TELNET = '/usr/bin/inetutils-telnet'
KEY_UP, KEY_DOWN, KEY_ESC = 256 + 72, 256 + 80, 27
failures = []


def check(ok, what):
    print(('ok: ' if ok else 'FAIL: ') + what, flush=True)
    if not ok:
        failures.append(what)


def read_trace(path):
    """The trace's events as (microseconds, kind, fields)."""
    events = []
    try:
        with open(path) as f:
            for line in f:
                # The door may be writing the last line as it is read: only whole lines count.
                if not line.endswith('\n'):
                    break
                words = line.split()
                if len(words) >= 2:
                    events.append((int(words[0]), words[1], words[2:]))
    except FileNotFoundError:
        pass
    return events


def frames(events):
    """Frames as dicts of time, refresh, bytes, speed and direction."""
    out = []
    for t, kind, f in events:
        if kind == 'frame':
            out.append({'t': t, 'refresh': int(f[0]), 'bytes': int(f[2]), 'speed': int(f[4]),
                        'direction': int(f[6])})
    return out


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


class TelnetCall:
    """A board on 127.0.0.1 and a caller in tmux whose telnet client calls it."""

    def __init__(self, tunnelad, work, args):
        self.work = work
        os.makedirs(work, exist_ok=True)
        self.trace = os.path.join(work, 'trace')
        self.frame = os.path.join(work, 'frame')
        self.sock = os.path.join(work, 'tmux')
        server = socket.socket()
        server.bind(('127.0.0.1', 0))
        server.listen(1)
        server.settimeout(10)
        env = dict(os.environ, LC_ALL='C.UTF-8', TERM='xterm-256color')
        self.tmux('new-session', '-d', '-s', 'caller', '-x', '100', '-y', '30',
                  f'{TELNET} 127.0.0.1 {server.getsockname()[1]}; sleep 60', env=env)
        self.connection, _ = server.accept()
        server.close()
        self.connection.sendall(bytes([0xff, 0xfb, 0x01, 0xff, 0xfb, 0x03]))
        node = os.path.join(work, 'node1')
        os.makedirs(node, exist_ok=True)
        fd = self.connection.fileno()
        with open(os.path.join(node, 'door32.sys'), 'w') as f:
            f.write(f'2\r\n{fd}\r\n38400\r\nTest Board\r\n1\r\nJo Caller\r\njo\r\n255\r\n10\r\n1\r\n')
        self.stderr = open(os.path.join(work, 'stderr'), 'w+')
        door_env = dict(os.environ, TUNNELAD_DOOR_TRACE=self.trace, TUNNELAD_DOOR_FRAME=self.frame)
        self.door = subprocess.Popen([tunnelad, '--dropfile', node] + args, pass_fds=(fd,),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self.stderr, env=door_env)
        self.connection.close()  # the door's now; the board keeps no copy

    def tmux(self, *args, env=None):
        return subprocess.run(['tmux', '-S', self.sock, '-f', '/dev/null'] + list(args),
                              capture_output=True, text=True, env=env).stdout

    def keys(self, *keys):
        self.tmux('send-keys', '-t', 'caller', *keys)

    def events(self):
        return read_trace(self.trace)

    def ended(self, seconds):
        try:
            return self.door.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.door.poll() is None:
            self.door.kill()
            self.door.wait()
        self.tmux('kill-server')


def frame_after(events, t):
    return next((f for f in frames(events) if f['t'] > t), None)


def applied(events, code, after=0):
    return next((t for t, kind, f in events if kind == 'key' and int(f[0]) == code and t > after),
                None)


def key_acts(call, key, code, field, expect, what, seconds=3):
    """Sends a key; its effect must be in the first frame sent after it was applied."""
    before = call.events()
    start = before[-1][0] if before else 0
    call.keys(key)
    ok = wait_for(lambda: (lambda e: applied(e, code, start) and
                           frame_after(e, applied(e, code, start)))(call.events()), seconds)
    events = call.events()
    t = applied(events, code, start)
    frame = frame_after(events, t) if t else None
    check(ok and frame is not None and expect(frame[field]),
          f'{what}: the next frame sent has {field} {frame[field] if frame else None}')
    return events, t


def latency_ok(events, t_applied):
    """The key was applied within 100 ms of the read that brought it, counted in the ad's own
    steps (one a refresh, 70.086 a second: 7 steps), so that a busy machine that holds the
    whole door back a while does not count, and a key left waiting while passes run does."""
    key = next((f for t, kind, f in events if kind == 'key' and t == t_applied), None)
    reads = [f for t, kind, f in events if kind == 'read' and t <= t_applied]
    if key is None or not reads or 'step' not in key or 'step' not in reads[-1]:
        return False
    return int(key[key.index('step') + 1]) - int(reads[-1][reads[-1].index('step') + 1]) <= 7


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
        check(abs(refreshes - seconds * 70.086) <= 4,
              f'the ad keeps its clock: {refreshes} refreshes in {seconds:.2f} s')
        check(len(all_frames) < refreshes / 3 / 4, 'frames are skipped, not queued')
    finally:
        call.close()


def part_backlog(tunnelad, work):
    ours, doors = socket.socketpair()
    node = os.path.join(work, 'node1')
    os.makedirs(node)
    with open(os.path.join(node, 'DOOR32.SYS'), 'w') as f:
        f.write(f'2\r\n{doors.fileno()}\r\n38400\r\nB\r\n1\r\nJo\r\njo\r\n255\r\n10\r\n1\r\n')
    trace = os.path.join(work, 'trace')
    door = subprocess.Popen([tunnelad, '--dropfile', node, '--render', 'cp437'],
                            pass_fds=(doors.fileno(),), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=dict(os.environ, TUNNELAD_DOOR_TRACE=trace))
    doors.close()
    received = []  # (microseconds, bytes read so far)
    total = 0
    try:
        end = time.monotonic() + 8
        while time.monotonic() < end:
            total += len(ours.recv(200))
            received.append((time.monotonic_ns() // 1000, total))
            time.sleep(0.1)
        ours.sendall(b'\x1b')
        ours.settimeout(10)
        while chunk := ours.recv(65536):
            total += len(chunk)
            received.append((time.monotonic_ns() // 1000, total))
        check(door.wait(10) == 0, 'Esc ends it with 0, all sent')
    finally:
        if door.poll() is None:
            door.kill()
        ours.close()
    sent = frames(read_trace(trace))
    before = 0
    for frame in sent:
        # What the caller had read by then, give or take one read.
        read = max([n for t, n in received if t <= frame['t'] + 20_000], default=0)
        if read + 200 < before:
            check(False, f'frame {frame["refresh"]} went with {before - read} bytes of the frames '
                         'before it unread')
            break
        before += frame['bytes']
    else:
        check(len(sent) >= 3, f'{len(sent)} frames, each once the caller had read the ones before')
    refreshes = sent[-1]['refresh'] - sent[0]['refresh'] if sent else 0
    check(len(sent) < refreshes / 3 / 4, f'frames are skipped: {len(sent)} in {refreshes // 3} passes')


# What a VT340-like xterm answers to the door's query: cell size, screen size, 24-bit colour
# kept, UTF-8, and sixel among its device attributes.
VT340_ANSWER = (b'\x1b[6;20;10t\x1b[50;160R\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[24;2R'
                b'\x1b[?63;1;2;4;6;9c')
QUERY_END = b'\x1b[c'  # the query's last sequence
END_SEQUENCE = b'\x1b[0m\x1b[H\x1b[2J\x1b[?25h'  # then, with an alternate screen, its end
ALTERNATE_END = b'\x1b[?1049l'


def write_door32(node, fd):
    os.makedirs(node, exist_ok=True)
    with open(os.path.join(node, 'DOOR32.SYS'), 'w') as f:
        f.write(f'2\r\n{fd}\r\n38400\r\nB\r\n1\r\nJo\r\njo\r\n255\r\n10\r\n1\r\n')


class SocketDoor:
    """A telnet socket door on one end of a socket pair; the test is the caller's terminal on
    the other, and keeps all the door sends."""

    def __init__(self, tunnelad, work, args):
        os.makedirs(work)
        self.trace = os.path.join(work, 'trace')
        self.sock, doors = socket.socketpair()
        write_door32(os.path.join(work, 'node1'), doors.fileno())
        self.door = subprocess.Popen([tunnelad, '--dropfile', os.path.join(work, 'node1')] + args,
                                     pass_fds=(doors.fileno(),), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     env=dict(os.environ, TUNNELAD_DOOR_TRACE=self.trace))
        doors.close()
        self.received = bytearray()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.status = None

    def _read(self):
        try:
            while chunk := self.sock.recv(65536):
                with self.lock:
                    self.received += chunk
        except OSError:
            pass

    def got(self):
        with self.lock:
            return bytes(self.received)

    def send(self, data, every=0.0):
        """Sends data, a byte every `every` seconds when that is not 0; a door that has ended
        gets no more."""
        try:
            if not every:
                self.sock.sendall(data)
            # An Esc goes with the byte after it: a test's sleep on a loaded machine can last
            # longer than the door waits to tell a lone Esc from a sequence, which no modem's
            # byte time does.
            i = 0
            while every and i < len(data):
                n = 2 if data[i:i + 1] == b'\x1b' else 1
                self.sock.sendall(data[i:i + n])
                i += n
                time.sleep(every)
        except OSError:
            pass

    def running(self):
        if self.status is None:
            pid, status = os.waitpid(self.door.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                self.door.returncode = self.status  # reaped here, not by Popen
        return self.status is None

    def peak_memory_mb(self):
        """The most memory the running door has held (wait4's figure would count the test's
        own fork before the door's program replaced it)."""
        try:
            with open(f'/proc/{self.door.pid}/status') as f:
                return next(int(line.split()[1]) for line in f if line.startswith('VmHWM:')) / 1024
        except (OSError, StopIteration):
            return None

    def ended(self, seconds):
        """The door's status once it has ended, within seconds, else None (and it is killed)."""
        wait_for(lambda: not self.running(), seconds)
        if self.running():
            self.door.kill()
            wait_for(lambda: not self.running(), 5)
            return None
        self.reader.join(5)
        self.sock.close()
        return self.status

    def drawing(self):
        return next((f for t, kind, f in read_trace(self.trace) if kind == 'drawing'), None)


def open_sequence(data):
    """What a terminal would still be in after data: None between sequences, else the kind."""
    state = None
    data = data.replace(b'\xff\xff', b'\xff')  # telnet's doubled 0FFh
    for i, byte in enumerate(data):
        if state is None:
            state = 'escape' if byte == 0x1b else None
        elif state == 'escape':
            state = 'CSI' if byte == 0x5b else 'DCS' if byte in b'P]_^X' else None
        elif state == 'CSI':
            state = 'escape' if byte == 0x1b else None if 0x40 <= byte <= 0x7e else 'CSI'
        elif state == 'DCS':
            state = 'DCS ESC' if byte == 0x1b else 'DCS'
        elif state == 'DCS ESC':
            state = None if byte == 0x5c else 'DCS'
    return state


def part_answers(tunnelad, work):
    cases = [
        # what, arguments, the answer, seconds before it, seconds a byte, drawing wanted
        ('answers a byte every 13 ms', [], VT340_ANSWER, 0, 0.013, 'sixel 160x50 cell 10x20'),
        ('answers a byte every 20 ms', [], VT340_ANSWER, 0, 0.020, 'sixel 160x50 cell 10x20'),
        ('answers a byte every 30 ms', [], VT340_ANSWER, 0, 0.030, 'sixel 160x50 cell 10x20'),
        ('answers that begin after the wait', [], VT340_ANSWER, 0.8, 0.020, 'cp437'),
        ('a cursor report of 999999', ['--render', 'cells'],
         b'\x1b[999999;999999R\x1b[1;2R\x1b[?62;4c', 0, 0, 'cells 640x320'),
        ('a cursor report of 100000', ['--render', 'cells'],
         b'\x1b[100000;100000R\x1b[1;2R\x1b[?62;4c', 0, 0, 'cells 640x320'),
        ('a screen and cells of 999999', ['--render', 'sixel'],
         b'\x1b[6;999999;999999t\x1b[999999;999999R\x1b[1;2R\x1b[?62;4c', 0, 0,
         'sixel 640x320 cell 64x64'),
    ]
    results = {}

    def call(number, what, args, answer, delay, every, wanted):
        door = SocketDoor(tunnelad, os.path.join(work, str(number)), args)
        result = results[what] = {'door': door}
        if not wait_for(lambda: QUERY_END in door.got(), 5):
            result['problem'] = 'no query came'
            return
        time.sleep(delay)
        door.send(answer, every)
        # The door does not end by itself, and draws.
        time.sleep(1.5)
        result['running'] = door.running()
        result['frames'] = len(frames(read_trace(door.trace)))
        result['memory'] = door.peak_memory_mb()
        door.send(b'\x1b')
        result['status'] = door.ended(3)

    threads = [threading.Thread(target=call, args=(n,) + case) for n, case in enumerate(cases)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for what, args, answer, delay, every, wanted in cases:
        r = results[what]
        door = r['door']
        drawing = door.drawing()
        shown = ' '.join(drawing[:4]) if drawing else ''
        check(r.get('running') and r.get('frames', 0) > 0 and r.get('status') == 0 and
              shown.startswith(wanted),
              f'{what}: the door draws ({r.get("frames")} frames), runs until Esc '
              f'(running {r.get("running")}), ends with 0 ({r.get("status")}), drawing {shown!r} '
              f'{r.get("problem", "")}')
        # The largest screen's cells and pictures take some megabytes; a sanitizer's build
        # more. A size taken as given took gigabytes.
        check(r.get('memory') is not None and r['memory'] < 400,
              f'{what}: at most {r.get("memory")} MB of memory')


def part_cut(tunnelad, work):
    answer = b'\x1b[6;16;8t\x1b[25;80R\x1b[1;2R\x1b[?62;4c'
    renders = ['cp437', 'cells', 'sixel']
    results = {}

    def call(render):
        door = SocketDoor(tunnelad, os.path.join(work, render),
                          ['--bps', '300', '--render', render])
        result = results[render] = {'door': door}
        # The query takes the line 2.5 s at 300 bps, then the first frame's many seconds start.
        if not wait_for(lambda: QUERY_END in door.got(), 6):
            return
        door.send(answer)
        if not wait_for(lambda: frames(read_trace(door.trace)), 5):
            return
        time.sleep(0.7)
        sent = time.monotonic()
        door.send(b'\x1b')
        result['status'] = door.ended(8)
        result['seconds'] = time.monotonic() - sent

    threads = [threading.Thread(target=call, args=(render,)) for render in renders]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for render in renders:
        r = results[render]
        got = r['door'].got()
        end = END_SEQUENCE + (b'' if render == 'cp437' else ALTERNATE_END)
        before = got[:-len(end)]
        check(r.get('status') == 0 and r.get('seconds', 99) < 2,
              f'{render}: Esc at 300 bps ends the door with 0 ({r.get("status")}) within 2 s '
              f'({r.get("seconds", 0):.1f} s)')
        check(got.endswith(end) and open_sequence(before) is None,
              f'{render}: the end sequence follows whole sequences (open: '
              f'{open_sequence(before)}), ends {got[-40:]!r}')
        if render == 'cells':
            try:
                before.decode('utf-8')
                check(True, 'cells: no UTF-8 character cut')
            except UnicodeDecodeError as e:
                check(False, f'cells: a UTF-8 character cut: {e}')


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


def main():
    part, tunnelad = sys.argv[1], sys.argv[2]
    if not shutil.which('tmux') or not os.path.exists(TELNET):
        print('SKIP: needs tmux and inetutils-telnet (scripts/setup installs them)')
        sys.exit(77)
    with tempfile.TemporaryDirectory() as work:
        {'keys': part_keys, 'ends': part_ends, 'slow': part_slow,
         'terminal': part_terminal, 'backlog': part_backlog, 'answers': part_answers,
         'cut': part_cut}[part](tunnelad, work)
    if failures:
        print(f'{len(failures)} failure(s)')
        sys.exit(1)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""A crowd of hostile callers at once: COUNT tunnel doors and COUNT text doors, each a telnet
socket door (DOOR32.SYS) on a socket pair of its own, all running together.

  door_crowd.py TUNNELAD BANNERAD [COUNT]

Each tunnel door's caller answers the query with a screen and cells of 999999 and a DECRQSS
reply whose ST comes only once the door has started drawing (as a slow line brings it), then
presses Esc: the door must run on until that Esc, end with 0 and send its whole end sequence.
Each text door's caller sends the same answers unasked, then 03h: the door ends with 255 after
"^C", the colours put back. COUNT is 200: the 400 doors end in under 2 s from the release
tree and 11 to 13 s from the sanitizer tree, on 2 cores as on 4.
"""
import os
import resource
import selectors
import socket
import subprocess
import sys
import tempfile
import time

HOSTILE = b'\x1b[6;999999;999999t\x1b[999999;999999R\x1bP1$r0;48:2::1:2:3m'
LATE_END = b'\x1b\\'  # the DECRQSS reply's ST
QUERY_END = b'\x1b[c'
BEGIN = b'\x1b[?25l'  # the drawing's start: the cursor hidden
TUNNEL_END = b'\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l'
TEXT_END = b'\x1b[0m'
KEEP = 4096  # bytes kept of what a door sends: its end is what is checked
FRAME = 16384  # bytes of the first frame read before the late end goes (a frame is drawn)


class Caller:
    def __init__(self, program, tunnel, work):
        self.tunnel = tunnel
        self.sock, doors = socket.socketpair()
        os.makedirs(work)
        with open(os.path.join(work, 'DOOR32.SYS'), 'w') as f:
            f.write(f'2\r\n{doors.fileno()}\r\n38400\r\nB\r\n1\r\nJo\r\njo\r\n255\r\n10\r\n1\r\n')
        args = [program, '--dropfile', work] + (['--render', 'cells'] if tunnel else [])
        self.door = subprocess.Popen(args, pass_fds=(doors.fileno(),), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     env=dict(os.environ, LC_ALL='C'))
        doors.close()
        self.sock.setblocking(False)
        self.tail = b''
        self.seen = set()
        self.total = 0
        self.drawn = None  # the bytes read when the drawing had started
        self.phase = 'query' if tunnel else 'paint'
        self.at = 0.0  # when the phase began
        self.ended_in = None  # the phase in which the door's output ended

    def read(self):
        try:
            chunk = self.sock.recv(65536)
        except BlockingIOError:
            return True
        except OSError:
            chunk = b''
        # A marker may be split between two reads, or lie far before a read's end.
        self.seen.update(m for m in (QUERY_END, BEGIN) if m in self.tail[-8:] + chunk)
        self.tail = (self.tail + chunk)[-KEEP:]
        self.total += len(chunk)
        if BEGIN in self.seen and self.drawn is None:
            self.drawn = self.total
        return bool(chunk)

    def send(self, data):
        try:
            self.sock.sendall(data)
        except OSError:
            pass

    def step(self, now):
        """Acts as the caller's terminal; True when it now waits without reading."""
        if self.phase == 'query' and QUERY_END in self.seen:
            self.send(HOSTILE)
            self.phase = 'begin'
        elif self.phase == 'begin' and self.drawn is not None and self.total > self.drawn + FRAME:
            self.send(LATE_END)
            self.phase, self.at = 'late end', now
            return True  # the first frames fill the line meanwhile: nothing more is drawn
        elif self.phase == 'late end' and now - self.at > 0.3:
            # A door that took the late end for Esc has ended by now.
            self.send(b'\x1b' if self.door.poll() is None else b'')
            self.phase = 'Esc' if self.door.returncode is None else 'the late end'
        elif self.phase == 'paint' and self.total >= 1000:
            self.send(HOSTILE + LATE_END + b'\x03')
            self.phase = 'Ctrl-C'
        return False


def main():
    tunnelad, bannerad = sys.argv[1], sys.argv[2]
    cores = len(os.sched_getaffinity(0))
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, 8 * count + 64)), hard))
    failures = []
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as work:
        callers = [Caller(tunnelad if i % 2 == 0 else bannerad, i % 2 == 0,
                          os.path.join(work, str(i))) for i in range(2 * count)]
        print(f'{2 * count} doors started in {time.monotonic() - started:.1f} s on {cores} cores',
              flush=True)
        selector = selectors.DefaultSelector()
        for c in callers:
            selector.register(c.sock, selectors.EVENT_READ, c)
        reading = set(callers)
        deadline = time.monotonic() + 25
        while reading and time.monotonic() < deadline:
            for key, _ in selector.select(0.02):
                c = key.data
                if not c.read():
                    c.ended_in = c.phase
                    selector.unregister(c.sock)
                    reading.discard(c)
            now = time.monotonic()
            for c in list(reading):
                waits = c.phase == 'late end'
                if c.step(now):
                    selector.unregister(c.sock)
                elif waits and c.phase != 'late end':
                    selector.register(c.sock, selectors.EVENT_READ, c)
        for c in callers:
            try:
                status = c.door.wait(max(0.1, deadline + 3 - time.monotonic()))
            except subprocess.TimeoutExpired:
                c.door.kill()
                status = c.door.wait()
            c.sock.close()
            name = f'{"tunnelad" if c.tunnel else "bannerad"} door {c.door.pid}'
            if c.tunnel:
                ok = (status == 0 and c.ended_in == 'Esc' and c.tail.endswith(TUNNEL_END))
            else:
                ok = (status == 255 and c.ended_in == 'Ctrl-C' and b'^C' in c.tail[-64:] and
                      c.tail.endswith(TEXT_END))
            if not ok:
                failures.append(f'{name}: status {status}, its output ended when the caller was '
                                f'at {c.ended_in!r}, ends {c.tail[-48:]!r}')
    took = time.monotonic() - started
    for f in failures[:10]:
        print('FAIL: ' + f)
    print(f'{2 * count - len(failures)} of {2 * count} doors ended as they should, in {took:.1f} s')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()

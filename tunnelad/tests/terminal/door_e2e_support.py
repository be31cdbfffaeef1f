"""What the tunnel door's end-to-end parts share: the two callers a board can have (a telnet
client in tmux, or the test itself on a socket pair), the door's trace read back, and the checks.
"""
import os
import socket
import subprocess
import threading
import time

TELNET = '/usr/bin/inetutils-telnet'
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


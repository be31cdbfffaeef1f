#!/usr/bin/env python3
"""Both ads taking their telnet callers themselves (--listen), with real sockets on 127.0.0.1
and ::1, the port chosen by the system.

  listen_calls.py PART TUNNELAD BANNERAD

crowd  with --max-callers 3, three callers at once each get the picture the DOOR32.SYS socket
       door sends the same caller (the tunnel's callers answer the query as a sixel terminal and
       get sixel: a call has no line speed to hold it to code page 437); a fourth is told the
       lines are busy and let go; once the three have hung up, a fifth gets its picture too;
       SIGTERM ends the listener with 0 and the call with its caller's terminal put back; the
       log has one line a call, naming the caller's address and port
ends   how a call ends and what its log line says: Esc, Ctrl-C, a hang-up, --minutes 0; and
       SIGINT, SIGHUP or SIGTERM end the listener with 0 and a call still running; a listener
       killed outright ends its calls too
arguments  bad --listen and --max-callers values, --listen with a drop file, a port in use,
       and a host name: one line and the status each calls for
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'tunnelad', 'tests', 'terminal'))
from door_e2e_socket import END_SEQUENCE, QUERY_END, VT340_ANSWER  # noqa: E402
from door_e2e_support import SocketDoor, check, failures, wait_for  # noqa: E402

GREETING = b'\xff\xfb\x01\xff\xfb\x03'  # WILL ECHO, WILL SGA, as a board says them
BUSY = b'All lines are busy; please call again later.\r\n'
BEGIN = b'\x1b[?25l'  # the tunnel's drawing starts
TEXT_END = b'\x1b[0m'
SIXEL = re.compile(rb'\x1bP[0-9;]*q')
LOG = re.compile(r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (\S+) (.+) after (\d+) s$')
TEXT_PICTURE = 1000  # bytes of the text ad's first screen compared with the socket door's


class Caller(SocketDoor):
    """A telnet caller of a listener: the socket door's caller (its reader, send and got) on a
    TCP connection of its own."""

    def __init__(self, host, port):
        self.sock = socket.create_connection((host, port), timeout=5)
        self.sock.settimeout(None)
        self.name = peer_name(self.sock.getsockname())
        self.received = bytearray()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def hung_up_on(self, seconds):
        """Whether the listener's side closed the call within seconds."""
        self.reader.join(seconds)
        return not self.reader.is_alive()

    def hang_up(self):
        self.sock.close()


def peer_name(address):
    host, port = address[0], address[1]
    return f'[{host}]:{port}' if ':' in host else f'{host}:{port}'


class Listener:
    """An ad's --listen on HOST, port 0; its standard error kept line by line."""

    def __init__(self, program, host, args=()):
        self.host = host
        where = f'[{host}]:0' if ':' in host else f'{host}:0'
        self.process = subprocess.Popen([program, '--listen', where] + list(args),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True,
                                        env=dict(os.environ, LC_ALL='C'))
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        wait_for(lambda: self.lines, 10)
        found = re.search(r'listening on .*:(\d+)$', self.lines[0]) if self.lines else None
        self.port = int(found.group(1)) if found else 0

    def _read(self):
        for line in self.process.stderr:
            self.lines.append(line.rstrip('\n'))

    def call(self):
        return Caller(self.host, self.port)

    def logs(self):
        """The calls' log lines as (peer, what); None for a line of another form."""
        out = []
        for line in self.lines[1:]:
            found = LOG.match(line)
            busy = re.match(r'^\S+Z (\S+) turned away: all lines are busy$', line)
            out.append((found.group(1), found.group(2)) if found else
                       (busy.group(1), 'turned away') if busy else None)
        return out

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def end(self, sig=signal.SIGTERM, seconds=10):
        """Sends sig; the status once the listener has ended, else None (it is killed)."""
        self.process.send_signal(sig)
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        self.reader.join(5)
        return status


def at_once(run, cases):
    """run(*case) for every case, all at once."""
    threads = [threading.Thread(target=run, args=case) for case in cases]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def reference(program, args, work, tunnel):
    """What the DOOR32.SYS socket door sends the same caller at first: the tunnel's query, or
    the text ad's first screen."""
    door = SocketDoor(program, work, args)
    if tunnel:
        wait_for(lambda: QUERY_END in door.got(), 10)
        got = door.got()
        first = got[:got.find(QUERY_END) + len(QUERY_END)] if QUERY_END in got else b''
    else:
        wait_for(lambda: len(door.got()) >= TEXT_PICTURE, 10)
        first = door.got()[:TEXT_PICTURE]
    door.send(b'\x1b' if tunnel else b'\x03')
    door.ended(10)
    return first


def answer_query(caller):
    """Answers the tunnel's query as a VT340 would, once it has come; False when it never
    does."""
    if not wait_for(lambda: QUERY_END in caller.got(), 10):
        return False
    caller.send(VT340_ANSWER)
    return True


def has_picture(caller, tunnel, first, answered=False):
    """Waits for the caller's picture: the greeting, then the socket door's own first bytes,
    then (the tunnel) a sixel frame once the query is answered (here, unless answered)."""
    if tunnel:
        if not answered and not answer_query(caller):
            return False
        wait_for(lambda: SIXEL.search(caller.got().partition(BEGIN)[2]), 10)
        drawn = SIXEL.search(caller.got().partition(BEGIN)[2]) is not None
    else:
        wait_for(lambda: len(caller.got()) >= len(GREETING) + TEXT_PICTURE, 10)
        drawn = True
    return drawn and caller.got().startswith(GREETING + first)


def part_crowd(tunnelad, bannerad, work):
    cases = [
        ('tunnelad', tunnelad, '127.0.0.1', True),
        ('tunnelad', tunnelad, '::1', True),
        ('bannerad', bannerad, '127.0.0.1', False),
        ('bannerad', bannerad, '::1', False),
    ]

    def run(name, program, host, tunnel):
        what = f'{name} --listen on {host}'
        first = reference(program, [], os.path.join(work, f'{name}-{host}'), tunnel)
        with Listener(program, host, ['--max-callers', '3']) as listener:
            callers = [listener.call() for _ in range(3)]
            # Each caller answers within the door's wait for an answer, which runs for all
            # three at once, before any picture is waited for.
            answered = [not tunnel or answer_query(c) for c in callers]
            pictures = [a and has_picture(c, tunnel, first, answered=True)
                        for a, c in zip(answered, callers)]
            check(all(pictures), f'{what}: three callers at once each get their picture '
                                 f'{pictures}')
            fourth = listener.call()
            check(fourth.hung_up_on(5) and fourth.got() == BUSY,
                  f'{what}: a fourth is told the lines are busy and let go: {fourth.got()[:60]!r}')
            for c in callers:
                c.hang_up()
            wait_for(lambda: sum(1 for e in listener.logs() if e and e[1] == 'hung up') == 3, 10)
            fifth = listener.call()
            check(has_picture(fifth, tunnel, first),
                  f'{what}: a caller after those hung up gets the picture')
            status = listener.end()
            ended = fifth.hung_up_on(5)
            tail = fifth.got()[-64:]
            check(status == 0 and ended and (END_SEQUENCE in tail if tunnel
                                             else tail.endswith(TEXT_END)),
                  f'{what}: SIGTERM ends the listener with 0 ({status}) and the call '
                  f'(closed {ended}), its terminal put back: ends {tail[-24:]!r}')
            wanted = sorted([(c.name, 'hung up') for c in callers] +
                            [(fourth.name, 'turned away'), (fifth.name, 'ended by the listener')])
            check(sorted(e for e in listener.logs() if e) == wanted and None not in listener.logs(),
                  f'{what}: one log line a call: {listener.lines[1:]}')

    at_once(run, cases)


def part_ends(tunnelad, bannerad, work):
    cases = [
        # what, program, host, arguments, what the caller sends, the log's words, in its tail,
        # the signal that then ends the listener and a call still running
        ('tunnelad Esc', tunnelad, '::1', ['--render', 'cp437'], b'\x1b', 'left', END_SEQUENCE,
         signal.SIGINT),
        ('tunnelad Ctrl-C', tunnelad, '127.0.0.1', ['--render', 'cp437'], b'\x03',
         'broke off with Ctrl-C', END_SEQUENCE, signal.SIGHUP),
        ('tunnelad --minutes 0', tunnelad, '127.0.0.1', ['--render', 'cp437', '--minutes', '0'],
         b'', 'time up', b'Your time is up.\r\n', signal.SIGTERM),
        ('bannerad Ctrl-C', bannerad, '::1', [], b'\x03', 'broke off with Ctrl-C', b'^C',
         signal.SIGINT),
        ('bannerad hang-up', bannerad, '127.0.0.1', [], None, 'hung up', b'', signal.SIGHUP),
        ('bannerad --minutes 0', bannerad, '127.0.0.1', ['--minutes', '0'], b'', 'time up',
         b'Your time is up.\r\n', signal.SIGTERM),
    ]

    def run(what, program, host, args, sent, words, tail, ending):
        with Listener(program, host, args) as listener:
            caller = listener.call()
            wait_for(lambda: len(caller.got()) > 500 or not caller.reader.is_alive(), 10)
            if sent is None:
                caller.hang_up()
            else:
                caller.send(sent)
            ended = sent is None or caller.hung_up_on(10)
            wait_for(lambda: listener.logs(), 5)
            check(ended and tail in caller.got()[-64:] and
                  listener.logs() == [(caller.name, words)],
                  f'{what}: the call ends (closed {ended}) with {tail!r} '
                  f'({caller.got()[-32:]!r}) and the log says {words!r}: {listener.lines[1:]}')
            if '--minutes' in args:
                check(listener.end() == 0, f'{what}: SIGTERM ends the listener with 0')
                return
            # A call still running when the listener is ended is ended too.
            running = listener.call()
            wait_for(lambda: len(running.got()) > 500, 10)
            status = listener.end(ending)
            check(status == 0 and running.hung_up_on(5) and
                  listener.logs()[1:] == [(running.name, 'ended by the listener')],
                  f'{what}: {ending.name} ends the listener with 0 ({status}) and its call: '
                  f'{listener.lines[2:]}')

    at_once(run, cases)

    # A listener killed outright takes its calls with it, each as by SIGTERM.
    with Listener(bannerad, '127.0.0.1') as listener:
        caller = listener.call()
        wait_for(lambda: len(caller.got()) > 500, 10)
        listener.process.kill()
        ended = caller.hung_up_on(5)
        check(ended and caller.got().endswith(TEXT_END),
              f'a killed listener ends its call (closed {ended}), the terminal put back: ends '
              f'{caller.got()[-16:]!r}')


def part_arguments(tunnelad, bannerad, work):
    busy = socket.socket()
    busy.bind(('127.0.0.1', 0))
    busy.listen(1)
    taken = busy.getsockname()[1]
    drop = os.path.join(work, 'node1')
    os.makedirs(drop)
    with open(os.path.join(drop, 'DOOR32.SYS'), 'w') as f:
        f.write('0\r\n0\r\n38400\r\nB\r\n1\r\nJo\r\njo\r\n255\r\n10\r\n1\r\n')
    cases = [
        # arguments, status, what the one line says
        (['--listen', '127.0.0.1'], 2, "'127.0.0.1' is not ADDRESS:PORT"),
        (['--listen', '::1:2323'], 2, 'an IPv6 address goes in brackets'),
        (['--listen', '[::1]2323'], 2, 'is not ADDRESS:PORT'),
        (['--listen', '[127.0.0.1]:2323'], 2, 'only an IPv6 address goes in brackets'),
        (['--listen', ':2323'], 2, 'the address is missing'),
        (['--listen', '127.0.0.1:65536'], 2, "the port '65536' is not a whole number"),
        (['--listen', '127.0.0.1:-1'], 2, 'is not a whole number'),
        (['--listen', '127.0.0.1:0', '--max-callers', '0'], 2, '--max-callers'),
        (['--listen', '127.0.0.1:0', '--dropfile', drop], 2, 'cannot both be given'),
        (['--listen', f'127.0.0.1:{taken}'], 1, 'Address already in use'),
    ]
    for program in (tunnelad, bannerad):
        name = os.path.basename(program)
        for args, status, says in cases:
            try:
                run = subprocess.run([program] + args, stdin=subprocess.DEVNULL,
                                     capture_output=True, text=True, timeout=10)
                lines = run.stderr.splitlines()
                got = run.returncode
            except subprocess.TimeoutExpired:
                lines, got = ['(still running after 10 s)'], None
            check(got == status and len(lines) == 1 and says in lines[0] and '--listen' in
                  lines[0] + ' '.join(args[:1]) and lines[0].startswith(name + ': '),
                  f'{name} {" ".join(args)}: status {got}, one line with {says!r}: {lines}')
        # A name: every address it gives is listened on.
        listener = Listener(program, 'localhost')
        listening = [line for line in listener.lines if 'listening on' in line]
        status = listener.end()
        check(status == 0 and listening and listener.port != 0,
              f'{name} --listen localhost:0 listens ({listening}) and SIGTERM ends it with 0 '
              f'({status})')
    busy.close()


def main():
    part, tunnelad, bannerad = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as work:
        {'crowd': part_crowd, 'ends': part_ends, 'arguments': part_arguments}[part](
            tunnelad, bannerad, work)
    if failures:
        print(f'{len(failures)} failure(s)')
        sys.exit(1)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Both ads' Windows doors under Wine, called by a Linux-side caller through a Windows board.

  wine_doors.py start PREFIX        makes the Wine prefix once and starts a kept wineserver
  wine_doors.py stop PREFIX         stops that wineserver
  wine_doors.py doors PREFIX WINDIR TUNNELAD BANNERAD BOARD
                                    the doors of WINDIR (tunnelad.exe, bannerad.exe, and the test
                                    board tests/door32_board.exe) against the Linux programs, and
                                    the same doors filled with a board file by the board tool
  wine_doors.py console PREFIX WINDIR
                                    both programs in the console, without a drop file

The board (door32_board.exe) listens on 127.0.0.1, takes the caller's connection, writes a
DOOR32.SYS with the socket's handle and starts the door with handles inherited. Each case of the
table ends the call one way (03h, Esc, a hang-up, the caller's time) and checks the status; the
time-up cases, whose bytes are fixed, check that the caller got what the Linux door sends for
the same drop file and board: the board file's, or the board block of a program that the board
tool filled with it, and a program whose block was changed afterwards ends with status 2.
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

from wine_console import console
from wine_prefix import WINE, start, stop, wine_env, windows_path


def door32(minutes, handle=0):
    return (f'2\r\n{handle}\r\n38400\r\nTest Board 1.0\r\n1\r\nJo Caller\r\njo\r\n255\r\n'
            f'{minutes}\r\n1\r\n1\r\n')


def read_all(sock, out, until=None, timeout=10.0):
    """Reads into out until the far end closes, or until(out) holds, or the time-out."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if until is not None and until(out):
            return True
        sock.settimeout(max(0.01, min(0.2, end - time.monotonic())))
        try:
            data = sock.recv(65536)
        except socket.timeout:
            continue
        except OSError:
            return False
        if not data:
            return False
        out += data
    return False


def call_windows(prefix, windir, programs, work, ad, args, minutes, action):
    """One call through the Windows board: (bytes the caller got, status, seconds from the
    caller's hang-up to the door's end or None)."""
    template = os.path.join(work, 'template.sys')
    with open(template, 'w', newline='') as f:
        f.write(door32(minutes))
    drop = os.path.join(work, 'DOOR32.SYS')
    board = subprocess.Popen(
        [WINE, os.path.join(windir, 'tests', 'door32_board.exe'), windows_path(template),
         windows_path(drop), windows_path(os.path.join(programs, ad + '.exe')), '--dropfile',
         windows_path(drop)] + windows_args(args),
        env=wine_env(prefix), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE)
    try:
        line = board.stdout.readline().decode()
        if not line.startswith('port '):
            raise AssertionError(f'the board said {line!r}: {board.stderr.read()!r}')
        sock = socket.create_connection(('127.0.0.1', int(line.split()[1])), timeout=10)
        received = bytearray()
        hung_up = action(sock, received)
        if hung_up is None:
            read_all(sock, received, timeout=15)
            sock.close()
        ended = board.stdout.readline().decode()
        board.wait(timeout=15)
        gone_after = None if hung_up is None else time.monotonic() - hung_up
        if not ended.startswith('status '):
            raise AssertionError(f'the board said {ended!r}: {board.stderr.read()!r}')
        return bytes(received), int(ended.split()[1]), gone_after
    finally:
        if board.poll() is None:
            board.kill()
            board.wait()


def call_linux(program, work, ad, args, minutes):
    """The same call of the Linux door, on a socket pair: (bytes, status)."""
    caller, door = socket.socketpair()
    fd = door.fileno()
    path = os.path.join(work, 'linux', 'DOOR32.SYS')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', newline='') as f:
        f.write(door32(minutes, fd))
    env = dict(os.environ)
    env.pop('BANNERAD_PASSWORD', None)
    process = subprocess.Popen([program, '--dropfile', path] + args, pass_fds=[fd], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    door.close()
    received = bytearray()
    read_all(caller, received, timeout=15)
    caller.close()
    return bytes(received), process.wait(timeout=15)


# The board file of a case, named on each side as that side's programs take it.
BOARD = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                      'programs', 'board', 'tests', 'copperkettle.toml'))


def windows_args(args):
    return [windows_path(a) if a == BOARD else a for a in args]


# What the caller does: returns the moment it hung up, or None to read on to the end.
def first_bytes(received):
    return len(received) > 200


def send_after_screen(byte):
    def act(sock, received):
        read_all(sock, received, until=first_bytes)
        sock.sendall(byte)
        return None
    act.__name__ = f'send {byte!r}'
    return act


def hang_up(sock, received):
    read_all(sock, received, until=first_bytes)
    sock.shutdown(socket.SHUT_RDWR)
    sock.close()
    return time.monotonic()


def read_to_end(sock, received):
    return None


# ad, its arguments, the drop file's minutes, what the caller does, the status, whether the
# bytes must equal the Linux door's, and which programs run: those built (''), those the board
# tool filled with BOARD ('filled'; the Linux door is given --board BOARD), or those filled and
# then changed in their block ('damaged').
CASES = [
    ('bannerad', [], 10, send_after_screen(b'\x03'), 255, False, ''),
    ('bannerad', [], 10, hang_up, 1, False, ''),
    ('bannerad', [], 0, read_to_end, 0, True, ''),
    ('bannerad', ['--utf8'], 0, read_to_end, 0, True, ''),
    ('tunnelad', ['--render', 'cp437'], 10, send_after_screen(b'\x1b'), 0, False, ''),
    ('tunnelad', ['--render', 'cp437'], 10, send_after_screen(b'\x03'), 255, False, ''),
    ('tunnelad', ['--render', 'cp437'], 10, hang_up, 1, False, ''),
    ('tunnelad', ['--render', 'cp437'], 0, read_to_end, 0, True, ''),
    ('bannerad', ['--board', BOARD], 0, read_to_end, 0, True, ''),
    ('tunnelad', ['--render', 'cp437', '--board', BOARD], 0, read_to_end, 0, True, ''),
    ('bannerad', [], 0, read_to_end, 0, True, 'filled'),
    ('tunnelad', ['--render', 'cp437'], 0, read_to_end, 0, True, 'filled'),
    ('bannerad', [], 10, read_to_end, 2, False, 'damaged'),
    ('tunnelad', ['--render', 'cp437'], 10, read_to_end, 2, False, 'damaged'),
]


def filled_programs(windir, board_tool, work):
    """The programs filled with BOARD by the board tool, and a copy of them with a byte of the
    block changed: {'': windir, 'filled': folder, 'damaged': folder}."""
    folders = {'': windir}
    for kind in ('filled', 'damaged'):
        folder = os.path.join(work, kind)
        os.makedirs(folder)
        for ad in ('tunnelad', 'bannerad'):
            with open(os.path.join(windir, ad + '.exe'), 'rb') as f:
                data = f.read()
            with open(os.path.join(folder, ad + '.exe'), 'wb') as f:
                f.write(data)
        subprocess.run([board_tool, 'fill', BOARD, os.path.join(folder, 'tunnelad.exe'),
                        os.path.join(folder, 'bannerad.exe')], check=True)
        if kind == 'damaged':
            for ad in ('tunnelad', 'bannerad'):
                with open(os.path.join(folder, ad + '.exe'), 'r+b') as f:
                    f.seek(-3, os.SEEK_END)
                    byte = f.read(1)
                    f.seek(-3, os.SEEK_END)
                    f.write(bytes([byte[0] ^ 0x20]))
        folders[kind] = folder
    return folders


def doors(prefix, windir, tunnelad, bannerad, board_tool):
    with tempfile.TemporaryDirectory() as work:
        return doors_of(prefix, windir, filled_programs(windir, board_tool, work), tunnelad,
                        bannerad)


def doors_of(prefix, windir, programs, tunnelad, bannerad):
    linux = {'tunnelad': tunnelad, 'bannerad': bannerad}
    failures = []
    lock = threading.Lock()

    def run(index, case):
        ad, args, minutes, action, status, same, made = case
        name = (f'{made} {ad} {" ".join(os.path.basename(a) for a in args)} minutes={minutes} '
                f'{action.__name__} -> {status}')
        with tempfile.TemporaryDirectory() as work:
            try:
                got, ended, gone_after = call_windows(prefix, windir, programs[made], work, ad,
                                                      args, minutes, action)
                problems = []
                if ended != status:
                    problems.append(f'status {ended}, not {status}')
                if gone_after is not None and gone_after > 2.0:
                    problems.append(f'ended {gone_after:.1f} s after the hang-up')
                if same:
                    linux_args = args + (['--board', BOARD] if made == 'filled' else [])
                    want, linux_status = call_linux(linux[ad], work, ad, linux_args, minutes)
                    if linux_status != status:
                        problems.append(f'the Linux door ended with {linux_status}')
                    if got != want:
                        at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                                  min(len(got), len(want)))
                        problems.append(f'{len(got)} bytes, the Linux door {len(want)}; first '
                                        f'difference at {at}: {got[at:at + 40]!r} against '
                                        f'{want[at:at + 40]!r}')
                if not got and status != 2:
                    problems.append('the caller got nothing')
            except Exception as error:  # noqa: BLE001 - reported as the case's failure
                problems = [f'{type(error).__name__}: {error}']
        with lock:
            print(('FAIL ' if problems else 'ok   ') + name + ('' if not problems else
                                                              ': ' + '; '.join(problems)))
            if problems:
                failures.append(name)

    threads = [threading.Thread(target=run, args=(i, c)) for i, c in enumerate(CASES)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(f'{len(CASES) - len(failures)} passed, {len(failures)} failed')
    return 1 if failures else 0


def main(argv):
    if not os.path.exists(WINE):
        print('wine_doors skipped: Wine is not installed (scripts/setup installs it)')
        return 77
    if argv[1] == 'start':
        return start(argv[2])
    if argv[1] == 'stop':
        return stop(argv[2])
    if argv[1] == 'console':
        return console(argv[2], argv[3])
    return doors(*argv[2:7])


if __name__ == '__main__':
    sys.exit(main(sys.argv))

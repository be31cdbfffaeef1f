"""Both programs of the Windows build in Wine's console, without a drop file (wine_doors.py
console).

In the console, Wine's console reads the keys from a pseudo-terminal that is the program's
controlling terminal, and the program gets them through ReadConsoleInput; its output goes to a
pipe, so that what the program sends is read as sent (Wine's console counts escape bytes as
columns, and a check of its screen would fail falsely). Ctrl-C typed there reaches the program
as the console's control event. Each case checks the status and the end of what was sent.
"""
import fcntl
import os
import pty
import select
import subprocess
import termios
import time

from wine_prefix import WINE, wine_env


def run_in_console(prefix, windir, ad, args, key):
    """One program in a console on a pseudo-terminal: (what it sent, status)."""
    master, slave = pty.openpty()

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    program = subprocess.Popen([WINE, os.path.join(windir, ad + '.exe')] + args,
                               stdin=slave, stdout=subprocess.PIPE, stderr=slave,
                               env=wine_env(prefix), preexec_fn=own_terminal)
    os.close(slave)
    sent = bytearray()
    pressed = False
    end = time.monotonic() + 15
    try:
        while time.monotonic() < end:
            ready, _, _ = select.select([program.stdout, master], [], [], 0.2)
            if program.stdout in ready:
                data = os.read(program.stdout.fileno(), 65536)
                if not data:
                    break
                sent += data
            if master in ready:
                try:
                    os.read(master, 65536)  # the console's own echo and drawing
                except OSError:
                    pass
            if not pressed and len(sent) > 200:
                os.write(master, key)
                pressed = True
        return bytes(sent), program.wait(timeout=5)
    finally:
        os.close(master)
        if program.poll() is None:
            program.kill()
            program.wait()


# ad, its arguments, the key typed at the console, the status, how what it sent ends.
CONSOLE_CASES = [
    ('tunnelad', ['--render', 'cp437'], b'\x1b', 0, b'\x1b[0m\x1b[H\x1b[2J\x1b[?25h'),
    ('tunnelad', ['--render', 'cp437'], b'\x03', 255, b'\x1b[0m\x1b[H\x1b[2J\x1b[?25h'),
    ('tunnelad', ['--terminal'], b'\x1b', 0, b'\x1b[?25h\x1b[?1049l'),
    ('bannerad', [], b'\x03', 255, b'^C\x1b[B\r\x1b[0m'),
]


def console(prefix, windir):
    failures = 0
    for ad, args, key, status, ending in CONSOLE_CASES:
        name = f'{ad} {" ".join(args)} key {key!r} -> {status}'
        try:
            sent, ended = run_in_console(prefix, windir, ad, args, key)
            problems = []
            if ended != status:
                problems.append(f'status {ended}, not {status}')
            if not sent.endswith(ending):
                problems.append(f'what it sent ends {sent[-40:]!r}, not {ending!r}')
        except Exception as error:  # noqa: BLE001 - reported as the case's failure
            problems = [f'{type(error).__name__}: {error}']
        print(('FAIL ' if problems else 'ok   ') + name +
              ('' if not problems else ': ' + '; '.join(problems)))
        failures += bool(problems)
    print(f'{len(CONSOLE_CASES) - failures} passed, {failures} failed')
    return 1 if failures else 0

#!/usr/bin/env python3
"""bannerad as a board's door to a caller whose telnet client (inetutils-telnet) runs in tmux,
a UTF-8 terminal: with no option the door asks the terminal and the caller sees the board's
■, ß and É as they are, with nothing of the question on the screen; with --cp437 the caller gets
the code page 437 bytes, which a UTF-8 terminal cannot show. Ctrl-C ends either with 255.

  door_asks_tmux.py BANNERAD

Status 77 when tmux or the telnet client is missing.
"""
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'tunnelad', 'tests', 'terminal'))
from door_e2e_support import TELNET, TelnetCall, check, failures, wait_for  # noqa: E402


def shown(call):
    return call.tmux('capture-pane', '-p', '-t', 'caller')


def main():
    bannerad = sys.argv[1]
    missing = [tool for tool in ('tmux', TELNET) if shutil.which(tool) is None]
    if missing:
        print(f'skipped: {", ".join(missing)} not installed')
        return 77
    # A board whose software is "Brassmoth 1.1ß".
    board = ['--board', os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                     'programs', 'board', 'tests', 'copperkettle.toml')]
    work = tempfile.mkdtemp(prefix='bannerad-door-asks-')
    try:
        for option, utf8 in [([], True), (['--cp437'], False)]:
            what = ' '.join(option) or 'no option'
            call = TelnetCall(bannerad, os.path.join(work, what), board + option)
            try:
                check(wait_for(lambda: 'Brassmoth' in shown(call), 10),
                      f'{what}: the screen is drawn')
                # The marquee's first steps: every row of the screen has been sent.
                wait_for(lambda: False, 1)
                screen = shown(call)
                if utf8:
                    check('■' in screen and '1.1ß' in screen and 'Éclair' in screen and
                          '\ufffd' not in screen,
                          f'{what}: the caller sees ■, ß and É as they are:\n{screen}')
                    # The question's character, which tells UTF-8, is erased again.
                    check('─' not in screen, f'{what}: nothing of the question shows')
                else:
                    check('■' not in screen and 'ß' not in screen,
                          f'{what}: the code page 437 bytes are sent as asked:\n{screen}')
                call.keys('C-c')
                status = call.ended(3)
                check(status == 255, f'{what}: Ctrl-C ends the door with 255 ({status})')
            finally:
                call.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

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
The parts are in door_e2e_tmux.py and door_e2e_socket.py; the callers, the trace and the checks
they share in door_e2e_support.py.
"""
import os
import shutil
import sys
import tempfile

# The parts' modules are read from the source tree, which a test run leaves as it was.
sys.dont_write_bytecode = True
from door_e2e_socket import part_answers, part_backlog, part_cut  # noqa: E402
from door_e2e_support import TELNET, failures  # noqa: E402
from door_e2e_tmux import part_ends, part_keys, part_slow, part_terminal  # noqa: E402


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

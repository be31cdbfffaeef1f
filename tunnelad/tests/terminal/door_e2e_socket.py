"""The parts where the test is the caller's terminal on a socket pair: a caller who reads
slowly (backlog), terminals that answer the door's query slowly or with sizes past any screen's
(answers), and Esc at 300 bps (cut)."""
import os
import socket
import subprocess
import threading
import time

from door_e2e_support import SocketDoor, check, frames, open_sequence, read_trace, wait_for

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
        # The door does not end by itself, and draws: 1.5 s at the least, and longer while no
        # frame has gone yet (a sanitizer's build on a loaded machine draws the largest screen
        # slowly).
        time.sleep(1.5)
        wait_for(lambda: len(frames(read_trace(door.trace))) > 0, 10)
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


#!/usr/bin/env python3
"""Mutated board files and drop files through every program that reads them.

Each bad file must end its program with status 2 and exactly one line on standard error, in the
form FILE:LINE:COLUMN: ... for a board file; a good one must run as usual. Nothing may crash or
draw a sanitizer's report. Prints the figures; exits 1 at the first fault, naming its file.

  fuzz_inputs.py BIN_DIR BOARDS_DIR [--boards N] [--drops N] [--seed S] [--jobs J]
"""
import argparse, os, random, re, subprocess, sys, tempfile

SANITIZER = re.compile(rb'AddressSanitizer|UndefinedBehaviorSanitizer|runtime error:|LeakSanitizer')
ENV = dict(os.environ, ASAN_OPTIONS='exitcode=99:detect_leaks=1', UBSAN_OPTIONS='exitcode=99:print_stacktrace=1')


def run(cmd, stdin=subprocess.DEVNULL, timeout=20):
    p = subprocess.run(cmd, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       env=ENV, timeout=timeout)
    return p.returncode, p.stderr


# ---- board files ----
DEEP = ['.'.join(['k'] * 50000) + ' = 1\n', '[' + '.'.join(['a'] * 3000) + ']\n',
        'x = ' + '[' * 5000 + ']' * 5000 + '\n', 'y = ' + '{a = ' * 3000 + '1' + '}' * 3000 + '\n']
JUNK = ['"', "'", '"""', '[', ']', '{', '}', '=', '.', ',', '#', '\\', '\\u', '\\U0010FFFF', '\x00',
        '\x1b[31m', '\u2014', '\u00e9', '\ufeff', '\r', '\n', '\t', '99999999999999999999', '-',
        'title = "X"\n', '[tunelad]\n', '[[bannerad.groups]]\n', '\xff', '■', 'a.b.c = 1\n']


def mutate_board(text, rnd):
    data = text
    for _ in range(rnd.randint(1, 4)):
        kind = rnd.randrange(7)
        at = rnd.randrange(len(data) + 1)
        if kind == 0:  # insert junk
            data = data[:at] + rnd.choice(JUNK) + data[at:]
        elif kind == 1:  # delete a stretch
            data = data[:at] + data[at + rnd.randint(1, 40):]
        elif kind == 2:  # duplicate a line
            lines = data.split('\n')
            i = rnd.randrange(len(lines))
            lines.insert(i, lines[i])
            data = '\n'.join(lines)
        elif kind == 3:  # lengthen a string
            data = data[:at] + 'W' * rnd.choice([1, 13, 14, 80, 5000]) + data[at:]
        elif kind == 4:  # truncate
            data = data[:at]
        elif kind == 5 and rnd.random() < 0.3:  # the shapes that need bounds
            data = data[:at] + '\n' + rnd.choice(DEEP) + data[at:]
        else:  # a random character
            data = data[:at] + chr(rnd.choice([rnd.randrange(32, 127), rnd.randrange(0x80, 0x800),
                                                rnd.randrange(0x800, 0xD000)])) + data[at:]
    return data.encode('utf-8', 'surrogatepass') if rnd.random() < 0.97 else \
        data.encode('utf-8', 'surrogatepass') + bytes([rnd.randrange(128, 256)])


def board_commands(bin_dir, path, out):
    return [
        [f'{bin_dir}/board', 'check', path],
        [f'{bin_dir}/board', 'source', path, '--tunnelad', os.path.join(out, 't.cpp'), '--bannerad', os.path.join(out, 'b.cpp')],
        [f'{bin_dir}/tunnelad-capture', '--board', path, '--passes', '1', '--raw', os.path.join(out, 't.raw')],
        [f'{bin_dir}/bannerad-capture', '--board', path, '--frames', '1', '--cells', os.path.join(out, 'b.cells')],
    ]


def check(cmd, status, err, path, kind):
    # A good drop file runs the door on a line that is gone at once (standard input is empty): 1.
    allowed = (0, 2) if kind == 'board' else (0, 1, 2)
    if status not in allowed or SANITIZER.search(err):
        return f'{kind} {path}: {" ".join(cmd[:2])} ended {status}: {err[-400:]!r}'
    if status == 2:
        lines = err.decode('utf-8', 'replace').splitlines()
        if len(lines) != 1:
            return f'{kind} {path}: {cmd[0]} wrote {len(lines)} lines: {err[-400:]!r}'
        if kind == 'board' and not re.match(re.escape(path) + r':\d+:\d+: ', lines[0]):
            return f'board {path}: not FILE:LINE:COLUMN: {lines[0]!r}'
    return None


# ---- drop files ----
def drop_samples(rnd):
    big = rnd.choice(['0', '5', '-1', '99999999999999999999', '65536', '2147483648', 'x', '',
                      '\x9b2J', '\x07', '1e9', '0x10', ' 7 '])
    kinds = {
        'DOOR32.SYS': lambda: f'{rnd.choice(["0", "1", "2", big])}\r\n{big}\r\n38400\r\nBoard\r\n1\r\nJo\r\nJo\r\n100\r\n{big}\r\n1\r\n1\r\n',
        'DOOR.SYS': lambda: 'COM0:\r\n' + '\r\n'.join(rnd.choice([big, 'Y', 'GR', '30', '']) for _ in range(rnd.randint(0, 60))) + '\r\n',
        'DORINFO1.DEF': lambda: '\r\n'.join(rnd.choice(['BBS', 'Sys', 'Op', 'COM0', big, '0 BAUD,N,8,1', '1', '30', '']) for _ in range(rnd.randint(0, 14))) + '\r\n',
        'CHAIN.TXT': lambda: '\n'.join(rnd.choice([big, 'JO', '80', '25', '1', '0', '']) for _ in range(rnd.randint(0, 40))) + '\n',
    }
    name = rnd.choice(list(kinds))
    data = kinds[name]().encode('latin-1', 'replace')
    if rnd.random() < 0.3:
        at = rnd.randrange(len(data) + 1)
        data = data[:at] + bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 8))) + data[at:]
    return name, data


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('bin_dir')
    ap.add_argument('boards_dir')
    ap.add_argument('--boards', type=int, default=3000)
    ap.add_argument('--drops', type=int, default=600)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=os.cpu_count())
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    sources = [open(os.path.join(a.boards_dir, f), encoding='utf-8').read()
               for f in sorted(os.listdir(a.boards_dir)) if f.endswith('.toml')]
    work = tempfile.mkdtemp(prefix='fuzz-')
    jobs = []
    for i in range(a.boards):
        d = os.path.join(work, f'b{i}')
        os.mkdir(d)
        path = os.path.join(d, 'board.toml')
        with open(path, 'wb') as f:
            f.write(mutate_board(rnd.choice(sources), rnd))
        for cmd in board_commands(a.bin_dir, path, d):
            jobs.append(('board', path, cmd))
    for i in range(a.drops):
        d = os.path.join(work, f'd{i}')
        os.mkdir(d)
        name, data = drop_samples(rnd)
        path = os.path.join(d, name)
        with open(path, 'wb') as f:
            f.write(data)
        for door in ('bannerad', 'tunnelad'):
            jobs.append(('drop', path, [f'{a.bin_dir}/{door}', '--dropfile', path]))

    from concurrent.futures import ThreadPoolExecutor
    def one(job):
        kind, path, cmd = job
        status, err = run(cmd)
        return job, status, check(cmd, status, err, path, kind)
    bad = {'board': 0, 'drop': 0}
    files = {'board': set(), 'drop': set()}
    faults = []
    with ThreadPoolExecutor(a.jobs) as pool:
        for (kind, path, cmd), status, fault in pool.map(one, jobs):
            if fault:
                faults.append(fault)
            if status == 2 and path not in files[kind]:
                files[kind].add(path)
                bad[kind] += 1
    print(f'board files: {a.boards}, refused by some program: {bad["board"]}; '
          f'drop files: {a.drops}, refused: {bad["drop"]}; runs: {len(jobs)}; faults: {len(faults)}')
    for f in faults[:20]:
        print('FAULT', f)
    if not faults:
        subprocess.run(['rm', '-rf', work])
    else:
        print('files kept in', work)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

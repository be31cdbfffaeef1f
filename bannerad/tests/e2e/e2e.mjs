// End to end: runs the real bannerad in a pseudo-terminal (tmux) and as a door (pipes),
// presses Ctrl-C, feeds every byte it wrote into a real terminal emulator engine and checks
// every cell's character and colours, and the cursor, against the cell model that
// bannerad-capture gives for the same break. Also checks the exit status 255, that the
// terminal's modes come back, the door's ways of ending, and the new-user password taken
// from BANNERAD_PASSWORD (shown when valid, masked with one line on stderr when not).
//
// usage: node e2e.mjs BANNERAD BANNERAD_CAPTURE
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {
  H, RING, W, captureModels, differences, emulate, screenText,
} from './screen_model.mjs';

const [bannerad, capture] = process.argv.slice(2);
const PASSWORD = 'ZEPHYRS';
// Every run gets its password from the test alone, never from the caller's environment.
const baseEnv = { ...process.env };
delete baseEnv.BANNERAD_PASSWORD;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'bannerad-e2e-'));
let failures = 0;
let passes = 0;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
function check(ok, what) {
  if (ok) {
    passes++;
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.log(`FAILED: ${what}`);
  }
}

const { model, matchModel } = captureModels(capture, work, baseEnv, check);

async function inTmux() {
  const socket = `bannerad-e2e-${process.pid}`;
  // tmux shows and captures the separator as UTF-8 only in a UTF-8 locale, whatever ours is.
  const env = { ...baseEnv, LC_ALL: 'C.UTF-8' };
  const tmux = (...args) => execFileSync('tmux', ['-L', socket, '-f', '/dev/null', ...args],
                                         { encoding: 'utf8', env });
  const q = (s) => `'${s.replace(/'/g, `'\\''`)}'`;
  const before = path.join(work, 'stty-before');
  const after = path.join(work, 'stty-after');
  const status = path.join(work, 'status');
  const wrote = path.join(work, 'tmux-output');
  const script = `tmux wait-for go; stty -g > ${q(before)}; ` +
                 `BANNERAD_PASSWORD=${PASSWORD} LC_ALL=C.UTF-8 ${q(bannerad)}; echo $? > ${q(status)}; ` +
                 `stty -g > ${q(after)}; sleep 60`;
  tmux('new-session', '-d', '-s', 'ad', '-x', String(W), '-y', String(H), script);
  try {
    tmux('pipe-pane', '-O', '-t', 'ad', `cat > ${q(wrote)}`);
    tmux('wait-for', '-S', 'go');
    // Wait until the marquee runs, let it take a few steps, then press Ctrl-C.
    for (let i = 0; i < 100 && !/\[\S/.test(tmux('capture-pane', '-p', '-t', 'ad').split('\n')[17] ?? ''); i++)
      await sleep(50);
    await sleep(700);
    tmux('send-keys', '-t', 'ad', 'x', 'C-c');
    for (let i = 0; i < 100 && !fs.existsSync(after); i++) await sleep(50);
    await sleep(200);
    const pane = tmux('capture-pane', '-p', '-t', 'ad').split('\n').map((l) => l.trimEnd());

    check(fs.existsSync(status) && fs.readFileSync(status, 'utf8').trim() === '255',
          'tmux: exit status 255 after Ctrl-C');
    check(fs.existsSync(after) &&
          fs.readFileSync(before, 'utf8') === fs.readFileSync(after, 'utf8'),
          'tmux: the terminal modes are as they were before');
    const term = await emulate(fs.readFileSync(wrote));
    const k = matchModel(term, 'tmux, password from BANNERAD_PASSWORD', PASSWORD);
    const expected = screenText(model(k, PASSWORD));
    check(expected.every((row, r) => pane[r] === row),
          'tmux: the pane shows the same text, the typed "x" not echoed');
  } finally {
    try { tmux('kill-server'); } catch (e) { /* already gone */ }
  }
}

// A door: standard input and output are pipes to the caller.
function door(locale, extraEnv = {}, args = ['--utf8']) {
  const child = spawn(bannerad, args, { env: { ...baseEnv, LC_ALL: locale, ...extraEnv },
                                        stdio: ['pipe', 'pipe', 'pipe'] });
  const chunks = [];
  const errors = [];
  child.stdout.on('data', (d) => chunks.push(d));
  child.stderr.on('data', (d) => errors.push(d));
  const ended = new Promise((resolve) => child.on('close', (code, signal) => resolve({ code, signal })));
  // Resolves once the ad has drawn its first screen, so that its handlers are in place.
  const started = async () => {
    for (let i = 0; i < 200 && chunks.length === 0; i++) await sleep(25);
  };
  return { child, ended, started, output: () => Buffer.concat(chunks),
           errors: () => Buffer.concat(errors).toString('latin1') };
}

async function asDoor() {
  // A password that could clear the caller's screen if it were let through.
  const bad = 'ZEP\x1b[2J';
  const d = door('C.UTF-8', { BANNERAD_PASSWORD: bad });
  await d.started();
  await sleep(700);
  d.child.stdin.write('abc\x03');
  const result = await Promise.race([d.ended, sleep(5000).then(() => null)]);
  check(result && result.code === 255, 'door: a 03h byte on standard input ends it with 255');
  if (result) matchModel(await emulate(d.output()), 'door, invalid BANNERAD_PASSWORD masked');
  if (!result) d.child.kill('SIGKILL');
  const said = d.errors();
  check(/^bannerad: BANNERAD_PASSWORD: [^\n]*\n$/.test(said) && !said.includes('ZEP'),
        `door: an invalid password gets one line on stderr that does not repeat it (${JSON.stringify(said)})`);

  // Without --utf8 a door speaks code page 437, whatever the locale.
  const cp = door('C.UTF-8', {}, []);
  await cp.started();
  await sleep(300);
  cp.child.kill('SIGINT');
  const cpResult = await Promise.race([cp.ended, sleep(5000).then(() => null)]);
  check(cpResult && cpResult.code === 255, 'door: SIGINT ends it with 255');
  const bytes = cp.output();
  check(bytes.includes(0xfe) && !bytes.includes(Buffer.from('\u25a0')),
        'door: the separator goes out as the code page 437 byte, in a UTF-8 locale too');

  const ending = door('C.UTF-8');
  await ending.started();
  const endedAt = Date.now();
  ending.child.stdin.end();  // the caller's input ends: the caller is gone
  const endingResult = await Promise.race([ending.ended, sleep(5000).then(() => null)]);
  check(endingResult && endingResult.code === 1 && Date.now() - endedAt < 1000,
        'door: the end of standard input ends it within a second with status 1');
  if (!endingResult) ending.child.kill('SIGKILL');

  const term = door('C.UTF-8');
  await term.started();
  term.child.kill('SIGTERM');
  const termResult = await Promise.race([term.ended, sleep(5000).then(() => null)]);
  check(termResult && termResult.signal === 'SIGTERM', 'door: SIGTERM ends it at once');

  const dropped = door('C.UTF-8');
  await dropped.started();
  dropped.child.stdout.destroy();  // the caller hangs up: writes fail
  const droppedResult = await Promise.race([dropped.ended, sleep(5000).then(() => null)]);
  check(droppedResult !== null, 'door: a dropped line ends it');
  if (!droppedResult) dropped.child.kill('SIGKILL');
}

// A real telnet client (inetutils-telnet) in tmux calls a board on 127.0.0.1, which
// negotiates echo and character mode as a board does, writes DOOR32.SYS and starts the door
// with the socket inherited as descriptor 3. The client's screen shows the ad, and Ctrl-C typed
// in the client ends the door with 255.
async function asTelnetDoor() {
  const client = '/usr/bin/inetutils-telnet';
  if (!fs.existsSync(client)) {
    check(false, 'telnet door: inetutils-telnet is not installed (scripts/setup installs it)');
    return;
  }
  const drop = path.join(work, 'node1');
  fs.mkdirSync(drop, { recursive: true });
  fs.writeFileSync(path.join(drop, 'door32.sys'),
                   '2\r\n3\r\n38400\r\nTest Board\r\n1\r\nJo Caller\r\njo\r\n255\r\n10\r\n1\r\n1\r\n');
  // The board reads nothing from the caller's socket: all of it is the door's.
  const server = net.createServer({ pauseOnConnect: true });
  let connection = null;
  const doorEnded = new Promise((resolve) => server.once('connection', (socket) => {
    connection = socket;
    socket.write(Buffer.from([0xff, 0xfb, 0x01, 0xff, 0xfb, 0x03]));  // WILL ECHO, WILL SGA
    const child = spawn(bannerad, ['--dropfile', drop, '--utf8'],
                        { env: baseEnv, stdio: ['ignore', 'ignore', 'ignore', socket] });
    child.on('close', (code) => resolve(code));
  }));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const socketName = `bannerad-telnet-${process.pid}`;
  const env = { ...baseEnv, LC_ALL: 'C.UTF-8' };
  const tmux = (...args) => execFileSync('tmux', ['-L', socketName, '-f', '/dev/null', ...args],
                                         { encoding: 'utf8', env });
  tmux('new-session', '-d', '-s', 'caller', '-x', String(W), '-y', String(H),
       `${client} 127.0.0.1 ${server.address().port}; sleep 60`);
  try {
    const pane = () => tmux('capture-pane', '-p', '-t', 'caller').split('\n').map((l) => l.trimEnd());
    for (let i = 0; i < 200 && !/\[\S/.test(pane()[17] ?? ''); i++) await sleep(50);
    await sleep(700);
    tmux('send-keys', '-t', 'caller', 'C-c');
    const code = await Promise.race([doorEnded, sleep(5000).then(() => null)]);
    check(code === 255, `telnet door: Ctrl-C in the telnet client ends the door with 255 (${code})`);
    await sleep(200);
    const shown = pane();
    let matched = 0;
    for (let k = 1; k <= RING && !matched; k++) {
      const expected = screenText(model(k));
      if (expected.every((row, r) => shown[r] === row)) matched = k;
    }
    check(matched > 0, 'telnet door: the telnet client shows the same screen as the model' +
                       (matched ? ` after a break in delay ${matched}` : `\n  ${shown.join('\n  ')}`));
  } finally {
    try { tmux('kill-server'); } catch (e) { /* already gone */ }
    if (connection) connection.destroy();
    server.close();
  }
}

// The capture's recording of other screens, replayed: wrapping, scrolling, a blue start-up
// background, blink and a screen larger than the ad.
async function recordings() {
  const runs = [
    ['--size', '80x25', '--start-attr', '17', '--frames', '60'],
    ['--size', '40x25', '--frames', '10'],
    ['--size', '53x12', '--frames', '5', '--break-after', '3'],
    ['--size', '132x50', '--start-attr', '9e', '--frames', '70', '--break-after', '64'],
  ];
  for (const run of runs) {
    const [cols, rows] = run[1].split('x').map(Number);
    const cells = path.join(work, 'rec.cells');
    const cast = path.join(work, 'rec.cast');
    try {
      execFileSync(capture, [...run, '--cells', cells, '--cast', cast], { env: baseEnv });
    } catch (e) {
      if (e.status !== 255) throw e;
    }
    const events = fs.readFileSync(cast, 'utf8').trim().split('\n').slice(1).map(JSON.parse);
    const term = await emulate(events.map((e) => e[2]).join(''), cols, rows);
    const diff = differences(term, fs.readFileSync(cells), cols, rows);
    check(diff.length === 0, `recording ${run.join(' ')}: every cell and the cursor as the model` +
                             (diff.length ? `\n  ${diff.slice(0, 12).join('\n  ')}` : ''));
  }
}

function help() {
  const text = execFileSync(bannerad, ['--help'], { encoding: 'utf8', env: baseEnv });
  check(text.includes('BANNERAD_PASSWORD'), 'bannerad --help names BANNERAD_PASSWORD');
}

try {
  help();
  await recordings();
  await inTmux();
  await asDoor();
  await asTelnetDoor();
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);

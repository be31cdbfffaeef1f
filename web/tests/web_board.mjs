// The page's board at run time, end to end in headless Chromium, against the capture tools
// given the same board file:
// - pages: the page the board tool makes for a board of its own (board make-web), served with
//   board.toml beside it and as the single-file page opened from disk, shows the pixels of
//   tunnelad-capture --board and the cells of bannerad-capture --board --password, names the
//   board in its title, and asks nothing of another host;
// - faults: with board.toml missing the served page shows the built-in board and says why on
//   the console; with a good file, that file's board; with each file of a table of bad ones,
//   the file's board where the ad's capture tool takes it, else board check's one line for the
//   file in place of the ad, and no ad; and the same line form, with no ad, for a board.toml
//   the server refuses (403, 500), one of 50 MB or a gzip bomb (the page stops reading past the
//   readers' 64 KiB), and one the server never sends (the page gives up after 5 s).
//
// usage: node web_board.mjs pages|faults DIST BOARD_TOOL TUNNELAD_CAPTURE BANNERAD_CAPTURE
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';
import {
  bytesOf, canvasPixels, capture, check, failureCount, firstDifference, kChromium, openPage,
  rawRgba, show, work,
} from './harness.mjs';
import { kAnswerSeconds, kHugeBytes, unreadableBoards } from './board_answers.mjs';

const kBoard = path.join(path.dirname(fileURLToPath(import.meta.url)), 'lantern.toml');
const kPassword = 'LANTERN';
const [group, dist, boardTool, tunnelCapture, bannerCapture] =
  process.argv.slice(2).map((arg, i) => (i === 0 ? arg : path.resolve(arg)));

// Fixed frames of each ad: the address's parameters and the capture tool's options.
const kTunnelFrames = [
  [{ passes: '120' }, ['--passes', '120']],
  [{ passes: '260', clock: '08:30:00.00', keys: '5:Up,40:+,41:+' },
   ['--passes', '260', '--clock', '08:30:00.00', '--keys', '5:Up,40:+,41:+']],
];
const kBannerFrames = [
  [{ frames: '60' }, ['--frames', '60']],
  [{ frames: '40', 'break-after': '7' }, ['--frames', '40', '--break-after', '7']],
];

// Shows each fixed frame at base (a page's address without its query) and compares it with
// what the capture tool writes given extra options (the board, the password).
async function sameFrames(page, base, what, tunnelOptions, bannerOptions) {
  for (const [query, options] of kTunnelFrames) {
    const address = new URLSearchParams({ ad: 'tunnelad', ...query });
    const raw = capture(tunnelCapture, [...options, ...tunnelOptions, '--raw'], 'frame.raw');
    await show(page, `${base}?${address}`, 'tunnelad');
    const state = await bytesOf(page, 'window.tunnelad.pixels()');
    const palette = await bytesOf(page, 'window.tunnelad.palette()');
    const at = firstDifference(await canvasPixels(page), rawRgba(raw));
    check(firstDifference(Buffer.concat([state, palette]), raw) === -1 && at === -1,
          `${what} ?${address}: the frame buffer and the canvas are tunnelad-capture's` +
          (at === -1 ? '' : ` (pixel ${at >> 2} differs)`));
  }
  for (const [query, options] of kBannerFrames) {
    const address = new URLSearchParams({ ad: 'bannerad', ...query });
    const cells = capture(bannerCapture, [...options, ...bannerOptions, '--cells'], 'frame.cells');
    await show(page, `${base}?${address}`, 'bannerad');
    const at = firstDifference(await bytesOf(page, 'window.bannerad.cells()'), cells);
    check(at === -1, `${what} ?${address}: the cells are bannerad-capture's` +
          (at === -1 ? '' : ` (byte ${at} differs)`));
  }
}

async function pages(browser) {
  const out = path.join(work, 'lantern');
  execFileSync(boardTool, ['make-web', kBoard, dist, out],
               { env: { ...process.env, BANNERAD_PASSWORD: kPassword } });
  check(fs.readFileSync(path.join(out, 'board.toml')).equals(fs.readFileSync(kBoard)),
        'board make-web puts the board file beside the page as it is');
  const board = ['--board', kBoard];
  const server = await serve(out);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const single = pathToFileURL(path.join(out, 'bbs-ads.html')).href;
  const opened = [];
  for (const [what, home, base] of [['served', origin, `${origin}index.html`],
                                    ['single file from disk', single, single]]) {
    const page = await openPage(browser, home);
    opened.push(page);
    await sameFrames(page, base, what, board, [...board, '--password', kPassword]);
    check(await page.title() === 'Copper Lantern adverts', `${what}: the title names the board`);
    check(page.warnings.length === 0, `${what}: nothing to warn of` +
          (page.warnings.length ? `: ${page.warnings.join('; ')}` : ''));
  }
  server.close();
  // What the single-file page may ask for: nothing but itself.
  const requests = new Set();
  const page = await browser.newPage();
  page.on('request', (r) => requests.add(r.url().split('?')[0]));
  await show(page, `${single}?ad=bannerad&frames=3`, 'bannerad');
  check([...requests].every((url) => url === single),
        `the single-file page loads nothing beside itself (${[...requests].join(', ')})`);
  opened.push(page);
  // A password that is no password is refused before anything is written.
  const refused = spawnSync(boardTool, ['make-web', kBoard, dist, path.join(work, 'none')],
                            { env: { ...process.env, BANNERAD_PASSWORD: 'lantern' } });
  check(refused.status === 2 && !fs.existsSync(path.join(work, 'none')),
        `make-web refuses a password of small letters, writing nothing: ${refused.stderr}`);
  return opened;
}

// Board files with a fault, each the test board spoilt: a TOML error, a fault in one ad's
// section or the other's, a section that is no ad's, a character outside code page 437, a byte
// that is no UTF-8, a file too big to be one, and values no key takes.
const text = fs.readFileSync(kBoard, 'latin1');
const kBadBoards = [
  ['an unclosed string', text.replace('"Tallow 1.1"', '"Tallow 1.1')],
  ['a message too long for tunnelad', text.replace('" CAFÉ NOIR "'.replace('É', '\xC3\x89'),
                                                   `"${'X'.repeat(41)}"`)],
  ['a name too short for bannerad', text.replace('name = "Copper Lantern"', 'name = "CL"')],
  ['a section of no ad', `${text}\n[doorad]\nname = "x"\n`],
  ['a euro sign', text.replace('"Tallow 1.1"', '"Tallow \xE2\x82\xAC1"')],
  ['a byte of no UTF-8', text.replace('"Tallow 1.1"', '"Tallow \xFF"')],
  ['a file of 70,000 bytes', text + `# ${'x'.repeat(70000)}\n`],
  // Values the page's modules leave to the ones with the whole parser: a date where a text
  // goes, a float cut short, an hour out of range.
  ['a date for a text', text.replace('"Tallow 1.1"', '1979-05-27')],
  ['a float cut short', text.replace('"Tallow 1.1"', '1.5e')],
  ['an hour of 25', text.replace('"Tallow 1.1"', '25:00:00')],
];
// Board files both ads take: the test board, and the test board with a comment that makes it
// as long as a board file may be, not a byte less.
const kBoundBytes = 64 * 1024;
const kGoodBoards = [
  ['the test board', text],
  ['a file of exactly 65,536 bytes', `${text}#${'x'.repeat(kBoundBytes - text.length - 2)}\n`],
];

// What a capture tool makes of the board file in folder, named board.toml as the page names
// it: the options that give its board, or null when it refuses the file.
function toolTakes(tool, frame, output, folder) {
  const run = spawnSync(tool, ['--board', 'board.toml', ...frame, output, '/dev/null'],
                        { cwd: folder });
  return run.status === 2 ? null : ['--board', path.join(folder, 'board.toml')];
}

// The one line board check prints for the file board.toml in folder ('' when it has none).
function boardCheck(folder) {
  return spawnSync(boardTool, ['check', 'board.toml'], { cwd: folder }).stderr.toString().trim();
}

// Opens the address and waits, at most waitMs, for the ad to show a frame or to refuse;
// resolves with what the page then shows in place of the ad (null when it shows the picture)
// and the ad's state.
async function visit(page, address, ad, waitMs = 10000) {
  await page.goto(address);
  try {
    await page.waitForFunction((name) => window[name] && window[name].state !== 'running', ad,
                               { timeout: waitMs });
  } catch {
    // Nothing shown in time: the state below says so.
  }
  return page.evaluate((name) => {
    const fault = document.getElementById('fault');
    return {
      state: window[name]?.state ?? 'nothing shown',
      fault: fault && !fault.hidden ? fault.textContent : null,
      picture: !document.getElementById('screen').hidden,
    };
  }, ad);
}

// Checks that the page shows line in place of the ad, and runs no ad.
function checkFault(shown, line, what) {
  check(shown.fault === line && !shown.picture && shown.state === 'failed',
        `${what}: the page shows "${line}" in place of the ad, and no ad (page: state ` +
        `${shown.state}, picture ${shown.picture ? 'shown' : 'hidden'}, line "${shown.fault}")`);
}

const fixedFrames = {
  tunnelad: [tunnelCapture, ['--passes', '40'], '--raw'],
  bannerad: [bannerCapture, ['--frames', '30'], '--cells'],
};
const frameAddress = (origin, ad) => {
  const [, frame] = fixedFrames[ad];
  return `${origin}index.html?ad=${ad}&${frame[0].slice(2)}=${frame[1]}`;
};

// The board files beside the page, one after the other in one folder: no board.toml (the
// built-in board, and the console says why), the good files (their board), and each bad one
// (board check's line in place of the ad, where the ad's own program refuses the file; the
// file's board where it takes it, as each ad reads its own section).
async function boardFiles(page, origin, folder) {
  for (const [what, board] of [['no board.toml', null], ...kGoodBoards, ...kBadBoards]) {
    fs.rmSync(path.join(folder, 'board.toml'), { force: true });
    if (board !== null) fs.writeFileSync(path.join(folder, 'board.toml'), board, 'latin1');
    const line = board === null ? '' : boardCheck(folder);
    for (const [ad, [tool, frame, output]] of Object.entries(fixedFrames)) {
      const options = board === null ? [] : toolTakes(tool, frame, output, folder);
      page.warnings.length = 0;
      const shown = await visit(page, `${origin}files/${frameAddress('', ad)}`, ad);
      if (options === null) {
        checkFault(shown, line, `${what}, ${ad}`);
        continue;
      }
      const want = capture(tool, [...frame, ...options, output], `${ad}.want`);
      const state = shown.state === 'stopped'
        ? ad === 'tunnelad'
          ? Buffer.concat([await bytesOf(page, 'window.tunnelad.pixels()'),
                           await bytesOf(page, 'window.tunnelad.palette()')])
          : await bytesOf(page, 'window.bannerad.cells()')
        : Buffer.alloc(0);
      const warned = page.warnings.join('; ');
      const said = board === null
        ? page.warnings.length === 1 && /^board\.toml: cannot be read \(HTTP 404\)/.test(warned)
        : page.warnings.length === 0;
      check(firstDifference(state, want) === -1 && shown.fault === null && said,
            `${what}, ${ad}: ${board === null ? 'the built-in board, said on the console'
                                               : "the file's board"} as the capture tool has it` +
            ` (page: state ${shown.state}, warnings "${warned}", line "${shown.fault}")`);
    }
    // The browser's own line for a missing file is no fault of the page's.
    if (board === null) page.problems = page.problems.filter((p) => !/404/.test(p));
  }
}

async function faults(browser) {
  const huge = { done: null };
  const stalled = [];
  const kAnswers = await unreadableBoards(huge, stalled);
  const site = path.join(work, 'site');
  for (const folder of ['files', ...kAnswers.map(([name]) => name)])
    fs.cpSync(dist, path.join(site, folder), { recursive: true });
  const answers = Object.fromEntries(kAnswers.map(([name, , , answer]) => [name, answer]));
  const server = await serve(site, 0, (name, request, response) => {
    const [, folder, file] = name.split('/');
    if (file !== 'board.toml' || answers[folder] === undefined) return false;
    answers[folder](response);
    return true;
  });
  const origin = `http://127.0.0.1:${server.address().port}/`;
  // The line of a file too big to be a board file, as board check has it.
  const bigFolder = path.join(work, 'big');
  fs.mkdirSync(bigFolder);
  fs.writeFileSync(path.join(bigFolder, 'board.toml'), Buffer.alloc(kHugeBytes, '#'));
  const tooLong = boardCheck(bigFolder);
  fs.rmSync(bigFolder, { recursive: true });

  // The server that never answers takes the bound's time: its page runs beside the others.
  const [, stallAd, stallLine] = kAnswers.find(([name]) => name === 'no-answer');
  const stallPage = await openPage(browser, origin);
  const stallStart = performance.now();
  const stall = visit(stallPage, frameAddress(`${origin}no-answer/`, stallAd), stallAd,
                      (kAnswerSeconds + 7) * 1000).then((shown) => {
    const seconds = (performance.now() - stallStart) / 1000;
    checkFault(shown, stallLine, `a server that never answers (${seconds.toFixed(1)} s)`);
    check(seconds >= kAnswerSeconds, `a server that never answers: the page waits its ` +
          `${kAnswerSeconds} s first (${seconds.toFixed(1)} s)`);
  });

  const page = await openPage(browser, origin);
  await boardFiles(page, origin, path.join(site, 'files'));
  for (const [folder, ad, line] of kAnswers) {
    if (folder === 'no-answer') continue;
    const shown = await visit(page, frameAddress(`${origin}${folder}/`, ad), ad);
    checkFault(shown, line === 'too long' ? tooLong : line, `board.toml from ${folder}, ${ad}`);
  }
  // The browser's own lines for the HTTP failures are no fault of the page's.
  page.problems = page.problems.filter((p) => !/status of (403|500)/.test(p));
  check(huge.done === false, `50 MB of board.toml: the page stops reading it (the server ` +
        `${huge.done === null ? 'never closed it' : huge.done ? 'sent it all' : 'was cut off'})`);
  await stall;

  // A password setting that is no password leaves the mask, and says so.
  const folder = path.join(site, 'files');
  const index = path.join(folder, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace(
    'name="bannerad-password" content=""', 'name="bannerad-password" content="lantern"'));
  fs.copyFileSync(kBoard, path.join(folder, 'board.toml'));
  page.warnings.length = 0;
  await show(page, `${origin}files/index.html?ad=bannerad&frames=60`, 'bannerad');
  const cells = capture(bannerCapture, ['--frames', '60', '--board', kBoard, '--cells'],
                        'mask.cells');
  check(firstDifference(await bytesOf(page, 'window.bannerad.cells()'), cells) === -1 &&
        /^bannerad-password: not 7 capital letters/.test(page.warnings.join('; ')),
        `a password setting of small letters shows the mask and says so: ${page.warnings}`);
  for (const response of stalled) response.destroy();
  server.closeAllConnections();
  server.close();
  return [page, stallPage];
}

const groups = { pages, faults };
if (!groups[group] || !bannerCapture) {
  console.error(`usage: node web_board.mjs ${Object.keys(groups).join('|')} DIST BOARD_TOOL ` +
                'TUNNELAD_CAPTURE BANNERAD_CAPTURE');
  process.exit(2);
}
const browser = await chromium.launch({ executablePath: kChromium });
try {
  const opened = await groups[group](browser);
  const problems = opened.flatMap((p) => p.problems ?? []);
  check(problems.length === 0, 'no console error and no request to another host' +
        (problems.length ? `: ${problems.join('; ')}` : ''));
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(failureCount() ? `${failureCount()} check(s) failed` : 'all checks passed');
process.exit(failureCount() ? 1 : 0);

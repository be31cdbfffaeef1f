// The page's board at run time, end to end in headless Chromium, against the capture tools
// given the same board file:
// - pages: the page the board tool makes for a board of its own (board make-web), served with
//   board.toml beside it and as the single-file page opened from disk, shows the pixels of
//   tunnelad-capture --board and the cells of bannerad-capture --board --password, names the
//   board in its title, and asks nothing of another host;
// - faults: with board.toml missing, or with each file of a table of bad ones, the served page
//   shows what the capture tools show for that file: the file's board where a tool takes it,
//   else the built-in board with the tool's own one line on the console.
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
// that is no UTF-8, and a file too big to be one.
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
];

// What a capture tool makes of the board file in folder, named board.toml as the page names
// it: the options that give its board, or the one line the tool ends with.
function toolTakes(tool, frame, output, folder) {
  const run = spawnSync(tool, ['--board', 'board.toml', ...frame, output, '/dev/null'],
                        { cwd: folder });
  return run.status === 2 ? { line: run.stderr.toString().trim() }
                          : { options: ['--board', path.join(folder, 'board.toml')] };
}

async function faults(browser) {
  const folder = path.join(work, 'served');
  fs.cpSync(dist, folder, { recursive: true });
  const server = await serve(folder);
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const page = await openPage(browser, origin);
  const cases = [['no board.toml', null], ...kBadBoards];
  for (const [what, board] of cases) {
    fs.rmSync(path.join(folder, 'board.toml'), { force: true });
    if (board !== null) fs.writeFileSync(path.join(folder, 'board.toml'), board, 'latin1');
    for (const [ad, tool, frame, output] of [
      ['tunnelad', tunnelCapture, ['--passes', '40'], '--raw'],
      ['bannerad', bannerCapture, ['--frames', '30'], '--cells'],
    ]) {
      const takes = board === null ? { line: /^board\.toml: cannot be read \(HTTP 404\)/ }
                                   : toolTakes(tool, frame, output, folder);
      page.warnings.length = 0;
      const want = capture(tool, [...frame, ...(takes.options ?? []), output], `${ad}.want`);
      await show(page, `${origin}index.html?ad=${ad}&${frame[0].slice(2)}=${frame[1]}`, ad);
      const shown = ad === 'tunnelad'
        ? Buffer.concat([await bytesOf(page, 'window.tunnelad.pixels()'),
                         await bytesOf(page, 'window.tunnelad.palette()')])
        : await bytesOf(page, 'window.bannerad.cells()');
      const warned = page.warnings.join('; ');
      const said = takes.line === undefined ? page.warnings.length === 0
        : page.warnings.length === 1 &&
          (takes.line instanceof RegExp ? takes.line.test(warned) : warned === takes.line);
      check(firstDifference(shown, want) === -1 && said,
            `${what}, ${ad}: ${takes.line ? 'the built-in board, and said' : "the file's board"}` +
            ` as the capture tool has it (page: "${warned}", tool: "${takes.line ?? ''}")`);
    }
    // The browser's own line for a missing file is no fault of the page's.
    if (board === null) page.problems = page.problems.filter((p) => !/404/.test(p));
  }
  // A password setting that is no password leaves the mask, and says so.
  const index = path.join(folder, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace(
    'name="bannerad-password" content=""', 'name="bannerad-password" content="lantern"'));
  fs.copyFileSync(kBoard, path.join(folder, 'board.toml'));
  page.warnings.length = 0;
  await show(page, `${origin}index.html?ad=bannerad&frames=60`, 'bannerad');
  const cells = capture(bannerCapture, ['--frames', '60', '--board', kBoard, '--cells'],
                        'mask.cells');
  check(firstDifference(await bytesOf(page, 'window.bannerad.cells()'), cells) === -1 &&
        /^bannerad-password: not 7 capital letters/.test(page.warnings.join('; ')),
        `a password setting of small letters shows the mask and says so: ${page.warnings}`);
  server.close();
  return [page];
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

// The maker page (bbs-ads-maker.html) opened from disk in headless Chromium, against the board
// tool of the same tree:
// - files: for a board of its own, with and without a new-user password, every download is
//   byte for byte the file board make writes for that board file (BBSADS-WIN.ZIP as board make
//   writes it where the Windows programs are installed), and board make writes the
//   maker page beside the ad page; the page asks nothing of any host, from disk or served; the
//   time from opening the page to its first preview is said;
// - checks: for each faulty board of a table, the page's problem line is board check's, its
//   editor marks that line, no preview shows and no file is made; a good board clears them;
// - editing: the form writes its keys into the text, the previews run both ads with the
//   board's texts and take their keys, and a CRLF file keeps its line ends in board.toml;
// - zip: writes the page's BBSADS.ZIP for BOARD (with PASSWORD, when not empty) into OUT, for
//   the DOS programs' checks in DOSBox (maker_dos.sh).
//
// usage: node web_maker.mjs files|checks|editing DIST BOARD_TOOL
//        node web_maker.mjs zip DIST BOARD_TOOL BOARD PASSWORD OUT
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';
import { check, failureCount, firstDifference, kChromium, openPage, work } from './harness.mjs';

const kBoard = path.join(path.dirname(fileURLToPath(import.meta.url)), 'moorhen.toml');
const kPassword = 'MOORHEN';
const [group, dist, boardTool] = process.argv.slice(2);
const pageUrl = pathToFileURL(path.join(path.resolve(dist), 'bbs-ads-maker.html')).href;
// Where each download stands in the folder board make writes.
const kMade = {
  'BBSADS.ZIP': 'BBSADS.ZIP', 'BBSADS-WIN.ZIP': 'BBSADS-WIN.ZIP',
  'bbs-ads.html': 'web/bbs-ads.html', 'board.toml': 'web/board.toml',
  'tunnelad.png': 'tunnelad.png', 'tunnelad.gif': 'tunnelad.gif', 'bannerad.png': 'bannerad.png',
  'bannerad.gif': 'bannerad.gif', 'bannerad.ans': 'bannerad.ans',
};

// The Windows programs the web build made for the maker page (scripts/build web, DIST/../windows).
const kWindowsTemplates = path.join(path.resolve(dist), '..', 'windows', 'templates');

// This tree's board tool installed with the Windows programs, which the tree itself has not: its
// bin/ (the board tool and the capture tools it runs beside it, copied, as it finds both from
// its own file) beside a share/bbs-ads with the tree's DOS and page templates and
// kWindowsTemplates.
function installedBoardTool() {
  const root = path.join(work, 'installed');
  const bin = path.join(root, 'bin');
  const share = path.join(root, 'share', 'bbs-ads');
  fs.mkdirSync(bin, { recursive: true });
  fs.mkdirSync(share, { recursive: true });
  for (const tool of ['board', 'tunnelad-capture', 'bannerad-capture']) {
    fs.copyFileSync(path.join(path.dirname(boardTool), tool), path.join(bin, tool));
    fs.chmodSync(path.join(bin, tool), 0o755);
  }
  const tree = path.join(path.dirname(boardTool), '..', 'share', 'bbs-ads');
  for (const [name, at] of [['dos', path.join(tree, 'dos')], ['web', path.join(tree, 'web')],
                            ['windows', kWindowsTemplates]]) {
    fs.symlinkSync(fs.realpathSync(at), path.join(share, name));
  }
  return path.join(bin, 'board');
}

// board make's folder for a board file's text, with BANNERAD_PASSWORD when password is given.
function boardMake(name, text, password, tool = boardTool) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'board.toml'), text);
  const env = { ...process.env };
  delete env.BANNERAD_PASSWORD;
  if (password) env.BANNERAD_PASSWORD = password;
  execFileSync(tool, ['make', 'board.toml', 'made'], { cwd: folder, env });
  return path.join(folder, 'made');
}

// The maker page, opened from disk, ready once its first preview is on it.
async function openMaker(browser, url = pageUrl) {
  // Only the page itself may be read: its workers are blobs it makes of what it carries.
  const page = await openPage(browser, url);
  page.on('request', (r) => {
    if (r.url().startsWith('blob:')) {
      page.problems = page.problems.filter((p) => p !== `request to another host: ${r.url()}`);
    }
  });
  await page.goto(url);
  await page.waitForFunction(() => window.maker && window.maker.firstPreviewMs !== undefined,
                             null, { timeout: 20000 });
  return page;
}

// A download's bytes, brought out of the page as base64: an array of numbers as long as a GIF
// takes the browser's protocol seconds.
const fileOf = (page, name) => page.evaluate(async (n) => {
  const bytes = await window.maker.file(n);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}, name).then((text) => Buffer.from(text, 'base64'));
const setBoard = (page, text) => page.evaluate((t) => window.maker.setBoard(t), text);
const problem = (page) => page.evaluate(() => window.maker.problem());
const setPassword = (page, value) => page.fill('#password', value);

async function sameFiles(page, made, what) {
  for (const [name, at] of Object.entries(kMade)) {
    const mine = await fileOf(page, name);
    if (!fs.existsSync(path.join(made, at))) {
      check(false, `${what}: board make wrote ${name}`);
      continue;
    }
    const theirs = fs.readFileSync(path.join(made, at));
    const at1 = firstDifference(mine, theirs);
    check(at1 === -1, `${what}: ${name} is board make's (${mine.length} bytes${
      at1 === -1 ? '' : `, differs at byte ${at1} of ${theirs.length}`})`);
  }
}

async function files(browser) {
  const opened = Date.now();
  const page = await openMaker(browser);
  const first = await page.evaluate(() => window.maker.firstPreviewMs);
  console.log(`opening to the first preview, cold: ${first.toFixed(0)} ms (${Date.now() - opened} ms with the browser's start)`);
  console.log(`bbs-ads-maker.html: ${fs.statSync(path.join(dist, 'bbs-ads-maker.html')).size} bytes`);
  const text = fs.readFileSync(kBoard, 'utf8');
  await setBoard(page, text);
  check(await problem(page) === '', 'the board of its own has no problem');
  const installed = installedBoardTool();
  const made = boardMake('plain', text, '', installed);
  await sameFiles(page, made, 'no password');
  // board make writes the maker page beside the ad page, as the installed one is.
  const maker = path.join(made, 'web', 'bbs-ads-maker.html');
  check(fs.existsSync(maker) && fs.readFileSync(maker).equals(fs.readFileSync(path.join(dist, 'bbs-ads-maker.html'))),
        'board make writes the maker page beside the ad page');
  await setPassword(page, kPassword);
  await sameFiles(page, boardMake('password', text, kPassword, installed), `password ${kPassword}`);
  check(page.problems.length === 0, `no request left the page, no error (${page.problems.join('; ')})`);
  // Served, the page works as from disk and asks its server for nothing but itself.
  const server = await serve(path.resolve(dist));
  try {
    const served = await openMaker(browser, `http://127.0.0.1:${server.address().port}/bbs-ads-maker.html`);
    await setBoard(served, text);
    const zip = await fileOf(served, 'BBSADS.ZIP');
    check(zip.equals(fs.readFileSync(path.join(made, 'BBSADS.ZIP'))), 'served, the page makes board make\'s BBSADS.ZIP');
    check(served.problems.length === 0, `served, no request left the page (${served.problems.join('; ')})`);
  } finally {
    server.close();
  }
}

// Board files with a fault, each a change of the board of its own.
const kFaults = [
  ['a TOML fault', (t) => t.replace('title = "M o o r h e n   B B S"', 'title = "M o o r h e n')],
  ['a text too long', (t) => t.replace('name = "Moorhen Café"', `name = "${'M'.repeat(41)}"`)],
  ['a character outside code page 437', (t) => t.replace('Moorhen Café', 'Moorhen ☃ Café')],
  ['a key neither ad has', (t) => t.replace('[bannerad]', '[bannerad]\ncolour = "red"')],
  ['a number with too few digits', (t) => t.replace('+44 (141) 496-0711', '496-07')],
  ['no [tunnelad] at all', (t) => t.replace('[tunnelad]', '[tunnel]')],
];

async function checks(browser) {
  const page = await openMaker(browser);
  const good = fs.readFileSync(kBoard, 'utf8');
  for (const [what, change] of kFaults) {
    const text = change(good);
    const folder = fs.mkdtempSync(path.join(work, 'fault-'));
    fs.writeFileSync(path.join(folder, 'board.toml'), text);
    const theirs = spawnSync(boardTool, ['check', 'board.toml'], { cwd: folder, encoding: 'utf8' });
    const line = theirs.stderr.trim();
    check(theirs.status === 2 && line.startsWith('board.toml:'), `${what}: board check refuses it (${line})`);
    await setBoard(page, text);
    const mine = await problem(page);
    check(mine === line, `${what}: the page's line is board check's (${mine})`);
    const row = Number(line.split(':')[1]);
    const marked = await page.evaluate(() => ({
      row: document.querySelector('#gutter .fault')?.textContent.trim(),
      shown: document.getElementById('problem').textContent,
      previews: document.getElementById('previews').classList.contains('fault'),
      frames: [...document.querySelectorAll('iframe')].map((f) => f.srcdoc.length),
    }));
    check(marked.row === String(row) && marked.shown === line,
          `${what}: the editor marks line ${row} with the line (${marked.row})`);
    check(marked.previews && marked.frames.every((n) => n === 0), `${what}: no preview shows`);
    const refused = await page.evaluate(() => window.maker.file('BBSADS.ZIP').then(() => '', (e) => e.message));
    check(refused === line, `${what}: no file is made, with the line as the reason`);
  }
  await setBoard(page, good);
  const cleared = await page.evaluate(() => ({
    problem: document.getElementById('problem').textContent,
    marked: document.querySelectorAll('#gutter .fault').length,
    previews: document.getElementById('previews').classList.contains('fault'),
  }));
  check(await problem(page) === '' && cleared.problem === '' && cleared.marked === 0 && !cleared.previews,
        'a good board clears the line, the mark and shows the previews again');
  check(page.problems.length === 0, `no request left the page, no error (${page.problems.join('; ')})`);
}

// The preview frame of an ad, once its ad runs.
async function previewOf(page, ad) {
  const handle = await page.$(`#preview-${ad}`);
  const frame = await handle.contentFrame();
  await frame.waitForFunction((name) => window[name] && window[name].state === 'running', ad);
  return frame;
}

async function editing(browser) {
  const page = await openMaker(browser);
  const good = fs.readFileSync(kBoard, 'utf8');
  await setBoard(page, good);
  // The form reads the keys from the text and writes them back into it.
  const form = await page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll('[data-key]')].map((f) => [f.dataset.key, f.value])));
  check(form['tunnelad.title'] === 'M o o r h e n   B B S' && form['bannerad.name'] === 'Moorhen Café' &&
        form['tunnelad.messages'].split('\n')[0] === '  MOORHEN  ', 'the form shows the text\'s keys');
  await page.fill('[data-key="bannerad.name"]', 'Coot "Lake" Hall');
  await page.fill('[data-key="tunnelad.messages"]', '  COOT  \n  LAKE  ');
  const text = await page.evaluate(() => document.getElementById('text').value);
  check(text.includes('name = "Coot \\"Lake\\" Hall"') && text.includes('messages = [\n  "  COOT  ",\n  "  LAKE  ",\n]'),
        'the form writes its keys into the text, quoted as TOML');
  await page.waitForFunction(() => document.getElementById('preview-bannerad').srcdoc.includes('Coot'));
  check(await problem(page) === '', 'the edited board has no problem');
  // The previews run the ads of the edited board and take their keys.
  const tunnel = await previewOf(page, 'tunnelad');
  const banner = await previewOf(page, 'bannerad');
  const cells = await banner.evaluate(() => Array.from(window.bannerad.cells()));
  const shownText = String.fromCharCode(...cells.filter((_, i) => i % 2 === 0));
  check(shownText.includes('Coot "Lake" Hall'), 'the banner preview shows the edited name');
  await (await page.$('#preview-tunnelad')).click();
  await page.keyboard.press('ArrowUp');
  await tunnel.waitForFunction(() => window.tunnelad.control().direction === 'away', null, { timeout: 5000 })
    .then(() => check(true, 'Up in the tunnel preview sends the dots away'),
          () => check(false, 'Up in the tunnel preview sends the dots away'));
  await (await page.$('#preview-bannerad')).click();
  await page.keyboard.press('Control+c');
  await banner.waitForFunction(() => window.bannerad.state !== 'running', null, { timeout: 5000 })
    .then(() => check(true, 'Ctrl-C in the banner preview ends it'),
          () => check(false, 'Ctrl-C in the banner preview ends it'));
  // A file with CR LF line ends keeps them until it is edited.
  const crlf = good.replace(/\n/g, '\r\n');
  await setBoard(page, crlf);
  const saved = await fileOf(page, 'board.toml');
  check(saved.equals(Buffer.from(crlf)), 'a CR LF board file is board.toml as it was given');
  check(page.problems.length === 0, `no request left the page, no error (${page.problems.join('; ')})`);
}

async function zip(browser) {
  const [board, password, out] = process.argv.slice(5);
  const page = await openMaker(browser);
  await setBoard(page, fs.readFileSync(board, 'utf8'));
  if (password) await setPassword(page, password);
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'BBSADS.ZIP'), await fileOf(page, 'BBSADS.ZIP'));
  check(page.problems.length === 0, `the page made BBSADS.ZIP (${page.problems.join('; ')})`);
}

const browser = await chromium.launch({ executablePath: kChromium });
try {
  await { files, checks, editing, zip }[group](browser);
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
const failed = failureCount();
console.log(failed ? `${failed} check(s) FAILED` : 'all checks passed');
process.exit(failed ? 1 : 0);

// End to end: serves the built page on 127.0.0.1, drives it in headless Chromium and checks it
// against the capture tools: tunnelad's canvas and frame buffer after ?passes=N against
// tunnelad-capture --raw, bannerad's cells after ?frames=N against bannerad-capture --cells
// and its canvas against the cells' colours; live, that the keys reach the ad, that Esc and
// Ctrl-C end it; and throughout, no console error and no request to another host.
//
// The checks come in three groups, each a test of its own: tunnel_frames (tunnelad's fixed-frame
// addresses and the refused ones), banner_frames (bannerad's) and live (the running ads, their
// keys and their ends, in web_e2e_live.mjs).
//
// usage: node web_e2e.mjs tunnel_frames|banner_frames|live DIST TUNNELAD_CAPTURE BANNERAD_CAPTURE
//        node web_e2e.mjs measure DIST [SECONDS]   (the page's figures, nothing checked)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';
import {
  bytesOf, canvasPixels, capture, check, failureCount, firstDifference, kChromium, openPage,
  rawRgba, show, work,
} from './harness.mjs';
import { liveBanner, liveBannerRows, livePace, liveTunnel } from './web_e2e_live.mjs';

const load = (page, origin, query, ad) => show(page, `${origin}index.html?${query}`, ad);

async function fixedTunnelFrames(browser, origin, tool) {
  // passes, clock, keys, passes the page reports (fewer when Esc ends the run)
  const cases = [
    [0, '', '', 0],
    [1, '', '', 1],
    [100, '23:59:59.90', '', 100],
    [230, '08:30:00.00', '5:Up,5:+,40:-,41:Down,90:+,90:+', 230],
    [300, '00:00:07.00', '3:Up,150:Down,151:-,152:-,153:-', 300],
    [60, '', '10:Esc', 9],
  ];
  const page = await openPage(browser, origin);
  for (const [passes, clock, keys, passesRun] of cases) {
    const args = ['--passes', String(passes)];
    const query = new URLSearchParams({ ad: 'tunnelad', passes: String(passes) });
    if (clock) { args.push('--clock', clock); query.set('clock', clock); }
    if (keys) { args.push('--keys', keys); query.set('keys', keys); }
    const raw = capture(tool, [...args, '--raw'], `tunnel-${passes}.raw`);
    const name = `tunnelad ?${query}`;
    await load(page, origin, query.toString(), 'tunnelad');
    check(await page.evaluate(() => window.tunnelad.state) === 'stopped',
          `${name}: the page stopped at its frame`);
    check(await page.evaluate(() => window.tunnelad.passes) === passesRun,
          `${name}: ${passesRun} passes run`);
    const pixels = await bytesOf(page, 'window.tunnelad.pixels()');
    const palette = await bytesOf(page, 'window.tunnelad.palette()');
    check(firstDifference(Buffer.concat([pixels, palette]), raw) === -1,
          `${name}: pixels() and palette() are tunnelad-capture --raw`);
    const at = firstDifference(await canvasPixels(page), rawRgba(raw));
    check(at === -1, `${name}: the canvas is the raw frame through its palette` +
          (at === -1 ? '' : ` (pixel ${at >> 2} differs)`));
  }
  return page;
}

async function badAddresses(browser, origin) {
  const cases = [
    ['ad=tunnelad&passes=ten', /passes: 'ten' is not a whole number/],
    ['ad=tunnelad&passes=5&clock=25:00:00.00', /clock: '25:00:00.00'/],
    ['ad=tunnelad&passes=5&keys=6:Up', /keys: '6:Up': the pass is not a whole number from 1 to 5/],
    ['ad=tunnelad&passes=5&keys=1:Home', /keys: '1:Home': unknown key/],
    ['ad=bannerad&frames=5&break-after=0', /break-after: '0'/],
    // What the tools refuse the page refuses too: a NUL, an empty value, a parameter twice, a
    // fixed frame's parameter without the frame.
    ['ad=tunnelad&passes=5%00', /passes: '5\\x00' holds a NUL/],
    ['ad=tunnelad&passes=5&clock=', /clock: '' is not a time of day/],
    ['ad=tunnelad&passes=5&keys=', /keys: '' is not PASS:KEY/],
    ['ad=tunnelad&passes=1&passes=2', /passes: given twice/],
    ['ad=tunnelad&keys=1:Up', /keys: only with passes/],
    ['ad=bannerad&break-after=3', /break-after: only with frames/],
    ['ad=bannerad&frames=5&break-after=', /break-after: '' is not a whole number/],
    // Characters of two, three and four bytes of UTF-8 reach the module and come back whole,
    // as arguments, as the key list in the module's heap and in the complaint.
    ['ad=tunnelad&passes=f%C3%BCnf', /passes: 'fünf' is not a whole number/],
    ['ad=tunnelad&passes=5&clock=%E2%82%AC%F0%9F%98%80', /clock: '€😀' is not a time of day/],
    ['ad=tunnelad&passes=5&keys=1:%F0%9F%98%80', /keys: '1:😀': unknown key/],
    ['ad=bannerad&frames=%C3%A9', /frames: 'é' is not a whole number/],
    // A key list as long as tunnelad-capture takes goes through the server and the module.
    [`ad=tunnelad&passes=3&keys=${'1:Up,'.repeat(9000)}1:Up`,
     /keys: more keys at pass 1 than the keyboard buffer holds/],
  ];
  const page = await openPage(browser, origin);
  for (const [query, message] of cases) {
    const ad = query.includes('bannerad') ? 'bannerad' : 'tunnelad';
    await load(page, origin, query, ad);
    const state = await page.evaluate((name) => window[name].state, ad);
    const text = await page.textContent('#status');
    check(state === 'failed' && message.test(text), `?${query} is refused: "${text}"`);
  }
  return page;
}

async function fixedBannerFrames(browser, origin, tool) {
  // frames, break-after (0: none)
  const cases = [[0, 0], [1, 0], [51, 0], [10, 10], [40, 7], [120, 0]];
  const page = await openPage(browser, origin);
  for (const [frames, breakAfter] of cases) {
    const args = ['--frames', String(frames)];
    let query = `ad=bannerad&frames=${frames}`;
    if (breakAfter) {
      args.push('--break-after', String(breakAfter));
      query += `&break-after=${breakAfter}`;
    }
    const cells = capture(tool, [...args, '--cells'], `cells-${frames}-${breakAfter}`);
    await load(page, origin, query, 'bannerad');
    const shown = await bytesOf(page, 'window.bannerad.cells()');
    check(firstDifference(shown, cells) === -1,
          `bannerad ?${query}: cells() is bannerad-capture --cells`);
    // Every cell's block shows only its two colours, and a cell with ink shows its foreground.
    const rgba = await canvasPixels(page);
    let wrong = -1;
    for (let cell = 0; cell < 80 * 25 && wrong < 0; cell++) {
      const code = cells[cell * 2];
      const attribute = cells[cell * 2 + 1];
      const colours = [attribute & 15, (attribute >> 4) & 7].map(paletteRgb);
      const seen = new Set();
      const x0 = (cell % 80) * 9;
      const y0 = Math.floor(cell / 80) * 16;
      for (let y = y0; y < y0 + 16; y++) {
        for (let x = x0; x < x0 + 9; x++) {
          const i = (y * 720 + x) * 4;
          seen.add(`${rgba[i]},${rgba[i + 1]},${rgba[i + 2]}`);
        }
      }
      const inked = code !== 0x20 && code !== 0 && code !== 0xff;
      const ok = [...seen].every((c) => colours.includes(c)) &&
                 (!inked || colours[0] === colours[1] || seen.has(colours[0]));
      if (!ok) wrong = cell;
    }
    check(wrong === -1, `bannerad ?${query}: the canvas shows every cell in its colours` +
          (wrong === -1 ? '' : ` (cell ${wrong % 80 + 1},${Math.floor(wrong / 80) + 1} does not)`));
  }
  return page;
}

// The VGA's 16 text colours as the canvas gives them.
function paletteRgb(n) {
  const rgb = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
               [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85],
               [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255]][n];
  return rgb.join(',');
}

async function measure(dist, seconds) {
  const server = await serve(path.resolve(dist));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: kChromium });
  const files = ['index.html', 'page.js', 'style.css', 'board.toml',
                 'tunnelad.js', 'tunnelad.wasm'];
  const gzip = (f) => zlib.gzipSync(fs.readFileSync(path.join(dist, f)), { level: 9 }).length;
  const gzipped = files.reduce((sum, f) => sum + gzip(f), 0);
  console.log(`tunnelad's page gzipped (${files.join(', ')}): ${gzipped} bytes`);
  const page = await browser.newPage();
  const firsts = [];
  for (let i = 0; i < 5; i++) {
    await page.goto(`${origin}index.html?ad=tunnelad`);
    await page.waitForFunction(() => window.firstFrameMs !== undefined);
    firsts.push(await page.evaluate(() => window.firstFrameMs));
  }
  console.log(`navigation to first frame: ${firsts.map((t) => t.toFixed(1)).join(', ')} ms`);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const p0 = await page.evaluate(() => window.tunnelad.passes);
  const c0 = await taskSeconds();
  const t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const p1 = await page.evaluate(() => window.tunnelad.passes);
  const c1 = await taskSeconds();
  const elapsed = (Date.now() - t0) / 1000;
  const rate = ((p1 - p0) / elapsed).toFixed(2);
  console.log(`live over ${elapsed.toFixed(2)} s: ${p1 - p0} passes, ${rate} passes a second`);
  console.log(`renderer main thread busy: ${((c1 - c0) / elapsed * 100).toFixed(2)} % of one core`);
  await page.goto(`${origin}index.html?ad=bannerad`);
  await page.waitForFunction(() => window.bannerad && window.bannerad.frames > 0);
  const f0 = await page.evaluate(() => window.bannerad.frames);
  const b0 = Date.now();
  await page.waitForTimeout(10000);
  const frames = (await page.evaluate(() => window.bannerad.frames)) - f0;
  const marqueeRate = (frames * 1000 / (Date.now() - b0)).toFixed(2);
  console.log(`bannerad live over 10 s: ${frames} marquee frames, ${marqueeRate} a second`);
  await browser.close();
  server.close();
}

async function main() {
  if (process.argv[2] === 'measure') return measure(process.argv[3], Number(process.argv[4] ?? 30));
  const [group, dist, tunnelCapture, bannerCapture] = process.argv.slice(2);
  const groups = {
    tunnel_frames: async (browser, origin) => [
      await fixedTunnelFrames(browser, origin, tunnelCapture),
      await badAddresses(browser, origin),
    ],
    banner_frames: async (browser, origin) => [
      await fixedBannerFrames(browser, origin, bannerCapture),
    ],
    live: async (browser, origin) => [
      await liveTunnel(browser, origin),
      ...(await livePace(browser, origin)),
      ...(await liveBannerRows(browser, origin)),
      ...(await liveBanner(browser, origin)),
    ],
  };
  if (!groups[group] || !bannerCapture) {
    console.error(`usage: node web_e2e.mjs ${Object.keys(groups).join('|')} DIST TUNNELAD_CAPTURE BANNERAD_CAPTURE`);
    process.exit(2);
  }
  const server = await serve(path.resolve(dist));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: kChromium });
  try {
    const pages = await groups[group](browser, origin);
    const problems = pages.flatMap((p) => p.problems);
    check(problems.length === 0, 'no console error and no request to another host' +
          (problems.length ? `: ${problems.join('; ')}` : ''));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failureCount() ? `${failureCount()} check(s) failed` : 'all checks passed');
  process.exit(failureCount() ? 1 : 0);
}

await main();

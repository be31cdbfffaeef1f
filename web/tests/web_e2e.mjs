// End to end: serves the built page on 127.0.0.1, drives it in headless Chromium and checks it
// against the capture tools: tunnelad's canvas and frame buffer after ?passes=N against
// tunnelad-capture --raw, bannerad's cells after ?frames=N against bannerad-capture --cells
// and its canvas against the cells' colours; live, that the keys reach the ad, that Esc and
// Ctrl-C end it; and throughout, no console error and no request to another host.
//
// The checks come in three groups, each a test of its own: tunnel_frames (tunnelad's fixed-frame
// addresses and the refused ones), banner_frames (bannerad's) and live (the running ads, their
// keys and their ends).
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

const waitFor = (page, predicate, arg) => page.waitForFunction(predicate, arg, { timeout: 10000 })
  .then(() => true, () => false);

async function liveTunnel(browser, origin) {
  const page = await openPage(browser, origin);
  await page.goto(`${origin}index.html`);
  check(await waitFor(page, () => window.tunnelad && window.tunnelad.passes >= 10),
        'live tunnelad runs passes');
  // Between the browser's frames the canvas shows the screen as it stands: a present that
  // left out a changed row would leave stale pixels behind.
  const stale = await page.evaluate(async () => {
    const widen = (v) => (v << 2) | (v >> 4);
    const c = document.getElementById('screen');
    let worst = 0;
    for (let n = 0; n < 10; n++) {
      await new Promise((resolve) => setTimeout(resolve, 150));
      const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const pixels = window.tunnelad.pixels(), palette = window.tunnelad.palette();
      let wrong = 0;
      for (let p = 0; p < pixels.length; p++)
        for (let k = 0; k < 3; k++) wrong += shown[4 * p + k] !== widen(palette[3 * pixels[p] + k]);
      worst = Math.max(worst, wrong);
    }
    return worst;
  });
  check(stale === 0, `live tunnelad: the canvas shows the screen as it stands (${stale} bytes off)`);
  const control = () => page.evaluate(() => window.tunnelad.control());
  const start = await control();
  check(start.direction === 'towards',
        `live tunnelad starts with the dots coming towards you (${start.direction}, ` +
        `speed ${start.speed})`);
  // key, the direction and the speed it leads to, what it shows
  const keys = [
    ['ArrowUp', 'away', start.speed, 'Up sends the dots away'],
    ['ArrowDown', 'towards', start.speed, 'Down brings them back'],
    ['+', 'towards', Math.min(start.speed + 1, 15), '+ is faster'],
    ['=', 'towards', Math.min(start.speed + 2, 15), '= is faster too'],
    ['-', 'towards', Math.min(start.speed + 1, 15), '- is slower'],
  ];
  for (const [key, direction, speed, what] of keys) {
    await page.keyboard.press(key);
    const reached = await waitFor(page, ([d, s]) => window.tunnelad.control().direction === d &&
                                  window.tunnelad.control().speed === s, [direction, speed]);
    check(reached, `live tunnelad: ${what}`);
  }
  const lit = (await canvasPixels(page)).some((v, i) => i % 4 !== 3 && v !== 0);
  check(lit, 'live tunnelad: the canvas shows the ad');
  // A stalled page (the main thread held for a second, as a background tab is) resynchronises
  // instead of running the 23 passes it missed in a burst.
  const burst = await page.evaluate(async () => {
    const before = window.tunnelad.passes;
    const stallStart = performance.now();
    while (performance.now() - stallStart < 1000) { /* the stall */ }
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return window.tunnelad.passes - before;
  });
  check(burst <= 2, `live tunnelad: a stall of a second is followed by ${burst} passes, not a burst`);
  await page.keyboard.press('Escape');
  check(await waitFor(page, () => window.tunnelad.state === 'ended'),
        'live tunnelad: Esc ends the ad');
  const passes = await page.evaluate(() => window.tunnelad.passes);
  await page.waitForTimeout(300);
  check(await page.evaluate(() => window.tunnelad.passes) === passes,
        'live tunnelad: no pass runs after Esc');
  check((await canvasPixels(page)).every((v) => v === 0),
        'live tunnelad: Esc takes the picture away, as the display goes back to its start mode');
  check(/ended/.test(await page.textContent('#status')) && await page.isVisible('#again'),
        'live tunnelad: the page says it ended and offers to start it again');
  return page;
}

// The live tunnel ad on displays of a table of rates: each page's animation frames come from a
// stand-in for requestAnimationFrame at that rate, which counts the frames the page asks for
// and those that put pixels on the canvas. A display slower than the VGA's 70.086 Hz retrace
// is shown each pass once, whole, and the page sleeps in between; a faster one is shown every
// retrace's step.
async function livePace(browser, origin) {
  // frames a second; the fewest and the most frames shown per pass run; the most asked for
  const displays = [[30, 0.5, 1, 1.75], [60, 0.5, 1, 1.75], [144, 1.5, 3, 7]];
  const pages = [];
  for (const [hz, fewest, most, asked] of displays) {
    const page = await openPage(browser, origin);
    pages.push(page);
    await page.addInitScript((frameMs) => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      let drawn = false;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        drawn = true;
        return put.apply(this, args);
      };
      window.framesShown = 0;
      window.framesAsked = 0;
      let callbacks = [];
      window.requestAnimationFrame = (callback) => callbacks.push(callback);
      const startMs = performance.now();
      let frames = 0;
      const tick = () => {
        const now = performance.now();
        const due = callbacks;
        callbacks = [];
        drawn = false;
        if (due.length > 0) window.framesAsked++;
        for (const callback of due) callback(now);
        if (drawn) window.framesShown++;
        frames++;
        setTimeout(tick, Math.max(0, startMs + frames * frameMs - performance.now()));
      };
      setTimeout(tick, frameMs);
    }, 1000 / hz);
    await page.goto(`${origin}index.html`);
    await waitFor(page, () => window.tunnelad && window.tunnelad.passes >= 10);
    const counts = () => page.evaluate(
        () => [window.tunnelad.passes, window.framesShown, window.framesAsked]);
    const [p0, s0, a0] = await counts();
    await page.waitForTimeout(2000);
    const [p1, s1, a1] = await counts();
    // The span's ends may cut a pass's frames: two frames either way.
    const [passes, shown] = [p1 - p0, s1 - s0];
    check(passes >= 10 && shown >= fewest * passes - 2 && shown <= most * passes + 2,
          `live tunnelad at ${hz} frames a second: ${shown} frames shown for ${passes} passes ` +
          `(from ${fewest} to ${most} a pass)`);
    check(a1 - a0 <= asked * passes + 2,
          `live tunnelad at ${hz} frames a second: ${a1 - a0} frames asked for in ${passes} ` +
          `passes (at most ${asked} a pass)`);
  }
  return pages;
}

const cellsText = (page) => page.evaluate(() => {
  const cells = window.bannerad.cells();
  let text = '';
  for (let i = 0; i + 1 < cells.length - 2; i += 2) text += String.fromCharCode(cells[i]);
  return text;
});

// The live banner ad puts on the canvas only the pixel rows that changed: a marquee frame its
// window's row of cells, a turn of the blink on a screen with no blinking cell nothing; and the
// canvas still shows, between frames, what the fixed frame of as many frames shows.
async function liveBannerRows(browser, origin) {
  const page = await openPage(browser, origin);
  await page.addInitScript(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.rowsDrawn = 0;
    CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...dirty) {
      window.rowsDrawn += dirty.length === 4 ? dirty[3] : image.height;
      return put.call(this, image, x, y, ...dirty);
    };
  });
  await page.goto(`${origin}index.html?ad=bannerad`);
  await waitFor(page, () => window.bannerad && window.bannerad.frames >= 2);
  const counts = () => page.evaluate(() => [window.bannerad.frames, window.rowsDrawn]);
  const [f0, r0] = await counts();
  await page.waitForTimeout(2000);
  const [f1, r1] = await counts();
  const rows = (r1 - r0) / Math.max(1, f1 - f0);
  check(f1 - f0 >= 5 && rows <= 16,
        `live bannerad: ${rows.toFixed(1)} pixel rows drawn a marquee frame (at most one row ` +
        'of cells)');
  let frames, shown;
  do {
    frames = await page.evaluate(() => window.bannerad.frames);
    shown = await canvasPixels(page);
  } while (await page.evaluate(() => window.bannerad.frames) !== frames);
  const fixed = await openPage(browser, origin);
  await show(fixed, `${origin}index.html?ad=bannerad&frames=${frames}`, 'bannerad');
  const at = firstDifference(shown, await canvasPixels(fixed));
  check(at === -1, `live bannerad after ${frames} frames: the canvas is the fixed frame's` +
        (at === -1 ? '' : ` (pixel ${at >> 2} differs)`));
  return [page, fixed];
}

async function liveBanner(browser, origin) {
  const pages = [];
  for (const [how, press] of [
    ['Ctrl-C', (page) => page.keyboard.press('Control+c')],
    ['the Ctrl-Break button', (page) => page.click('#break')],
  ]) {
    const page = await openPage(browser, origin);
    pages.push(page);
    await page.goto(`${origin}index.html?ad=bannerad`);
    check(await waitFor(page, () => window.bannerad && window.bannerad.frames >= 3),
          'live bannerad runs its marquee');
    check(!(await cellsText(page)).includes('^C'), 'live bannerad: no ^C before the break');
    await press(page);
    check(await waitFor(page, () => window.bannerad.state === 'ended'),
          `live bannerad: ${how} ends it`);
    check((await cellsText(page)).includes('^C'), `live bannerad: ^C shown after ${how}`);
  }
  return pages;
}

async function measure(dist, seconds) {
  const server = await serve(path.resolve(dist));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: kChromium });
  const files = ['index.html', 'vga.js', 'board.js', 'page.js', 'style.css', 'board.toml',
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

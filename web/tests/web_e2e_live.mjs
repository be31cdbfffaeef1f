// The live ads of the end-to-end page test (web_e2e.mjs's live group): the tunnel's keys, its
// pace on displays of several rates, its stalls and its end; the banner's changed rows, its
// canvas against the fixed frame, and its end by Ctrl-C and by the Ctrl-Break button.
import { canvasPixels, check, firstDifference, openPage, show } from './harness.mjs';

const waitFor = (page, predicate, arg) => page.waitForFunction(predicate, arg, { timeout: 10000 })
  .then(() => true, () => false);

export async function liveTunnel(browser, origin) {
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
export async function livePace(browser, origin) {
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
export async function liveBannerRows(browser, origin) {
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

export async function liveBanner(browser, origin) {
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

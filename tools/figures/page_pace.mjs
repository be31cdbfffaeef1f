// The CPU that pages cost in headless Chromium, each page in a browser of its own, all of them
// at once over the same span, all of each browser's processes together:
//   node page_pace.mjs PLAYWRIGHT_CORE SECONDS WARM_UP_SECONDS PAGE...
// Each PAGE is DIST?QUERY (a built page's folder and the address's query, served on 127.0.0.1),
// "idle", a page that does nothing but ask for animation frames: the floor that any page
// drawing at the display's pace stands on, or "draw", one that also puts a whole 320 x 200
// picture on a canvas of the ad's size, shown at 4:3 as the ad's is, once every three
// retraces: the floor of a page that shows every pass. Prints one line a page, in the order given:
// "CPU_SECONDS SECONDS PASSES_OR_FRAMES" (0 for the idle page and the drawing one).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { kContentTypes, processTable, treeSeconds } from './browser_cpu.mjs';

const [playwrightDir, secondsText, warmUpText, ...pages] = process.argv.slice(2);
const { chromium } = await import(path.join(path.resolve(playwrightDir), 'index.mjs'));
const seconds = Number(secondsText);
const warmUp = Number(warmUpText);

const kFloorPages = {
  idle: '<!doctype html><title>idle</title><script>' +
      'const frame = () => requestAnimationFrame(frame); requestAnimationFrame(frame);</script>',
  draw: '<!doctype html><title>draw</title><body style="margin: 0; background: #000">' +
      '<canvas width="320" height="200" style="display: block; margin: auto; ' +
      'image-rendering: pixelated; aspect-ratio: 4 / 3; height: auto; ' +
      'width: min(960px, 100%, calc((100vh - 6em) * 4 / 3))">' +
      '</canvas><script>' +
      'const context = document.querySelector("canvas").getContext("2d");' +
      'const image = new ImageData(320, 200); const passMs = 3e6 / 70086; let shown = -1;' +
      'const frame = (now) => { const pass = Math.floor(now / passMs);' +
      '  if (pass !== shown) { shown = pass; image.data.fill(pass & 255);' +
      '    context.putImageData(image, 0, 0); }' +
      '  requestAnimationFrame(frame); };' +
      'requestAnimationFrame(frame);</script>',
};

// Serves dist (or a floor page, named) on 127.0.0.1; resolves to its origin and server.
async function serve(dist, floor) {
  const server = http.createServer((request, response) => {
    if (floor) {
      response.writeHead(200, { 'content-type': 'text/html' }).end(kFloorPages[floor]);
      return;
    }
    const name = path.basename(new URL(request.url, 'http://x').pathname) || 'index.html';
    const file = path.join(dist, name);
    if (!fs.existsSync(file)) { response.writeHead(404).end(); return; }
    response.writeHead(200, { 'content-type': kContentTypes[path.extname(name)] ?? 'text/plain' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return [`http://127.0.0.1:${server.address().port}/`, server];
}

const ownChildren = () => new Set(processTable().children.get(process.pid) ?? []);

// Each page in a browser of its own; the browser's main process is the child of this process
// that its launch added.
const runs = [];
for (const wanted of pages) {
  const idle = wanted in kFloorPages;
  const [dist, query] = idle ? [null, ''] : wanted.split('?');
  const [origin, server] = await serve(dist && path.resolve(dist), idle && wanted);
  const before = ownChildren();
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  const pid = [...ownChildren()].find((p) => !before.has(p));
  const page = await browser.newPage();
  await page.goto(idle ? origin : `${origin}index.html?${query}`);
  const ad = query.includes('ad=bannerad') ? 'bannerad' : 'tunnelad';
  const count = idle ? async () => 0
                     : () => page.evaluate((name) => window[name].passes ?? window[name].frames, ad);
  if (!idle) await page.waitForFunction((name) => window[name] && window[name].state, ad);
  runs.push({ browser, server, pid, count });
}
await new Promise((resolve) => setTimeout(resolve, warmUp * 1000));
const table0 = processTable();
const counts0 = await Promise.all(runs.map((r) => r.count()));
const t0 = performance.now();
await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
const table1 = processTable();
const elapsed = (performance.now() - t0) / 1000;
const counts1 = await Promise.all(runs.map((r) => r.count()));
runs.forEach((r, i) => {
  const cpu = treeSeconds(table1, r.pid) - treeSeconds(table0, r.pid);
  console.log(`${cpu.toFixed(2)} ${elapsed.toFixed(2)} ${counts1[i] - counts0[i]}`);
});
for (const r of runs) {
  await r.browser.close();
  r.server.close();
}

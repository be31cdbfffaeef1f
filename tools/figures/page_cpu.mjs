// The CPU that the live tunnelad page costs in headless Chromium, all of the browser's
// processes together, over a span of seconds:
//   node page_cpu.mjs PLAYWRIGHT_CORE DIST SECONDS [WARM_UP_SECONDS]
// Prints one line: "page SECONDS CPU_SECONDS PASSES". Serves DIST on 127.0.0.1 itself.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { kContentTypes, processTable, treeSeconds } from './browser_cpu.mjs';

const [playwrightDir, dist, secondsText] = process.argv.slice(2);
const { chromium } = await import(path.join(path.resolve(playwrightDir), 'index.mjs'));
const seconds = Number(secondsText);
const warmUp = Number(process.argv[5] ?? 0);

const server = http.createServer((request, response) => {
  const name = path.basename(new URL(request.url, 'http://x').pathname) || 'index.html';
  const file = path.join(dist, name);
  if (!fs.existsSync(file)) { response.writeHead(404).end(); return; }
  response.writeHead(200, { 'content-type': kContentTypes[path.extname(name)] ?? 'text/plain' });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}/`;

// The CPU seconds of this process's descendants (the browser's processes).
function browserSeconds() {
  const table = processTable();
  return (table.children.get(process.pid) ?? [])
    .reduce((sum, pid) => sum + treeSeconds(table, pid), 0);
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
const page = await browser.newPage();
await page.goto(`${origin}index.html?ad=tunnelad`);
await page.waitForFunction(() => window.tunnelad && window.tunnelad.passes > 10);
await page.waitForTimeout(warmUp * 1000);
const c0 = browserSeconds();
const p0 = await page.evaluate(() => window.tunnelad.passes);
await page.waitForTimeout(seconds * 1000);
const c1 = browserSeconds();
const p1 = await page.evaluate(() => window.tunnelad.passes);
console.log(`page ${seconds} ${(c1 - c0).toFixed(2)} ${p1 - p0}`);
await browser.close();
server.close();

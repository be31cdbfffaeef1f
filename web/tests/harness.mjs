// What the page's end-to-end tests share: the checks and their count, the capture tools' files,
// and reading a page's canvas and state in headless Chromium.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const kChromium = '/usr/bin/chromium';
export const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-e2e-'));
let failures = 0;

export function check(ok, what) {
  if (!ok) failures++;
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
}
export const failureCount = () => failures;

// Runs a capture tool and returns the file it wrote; bannerad-capture's 255 after a break is
// not a failure.
export function capture(tool, args, name) {
  const file = path.join(work, name);
  try {
    execFileSync(tool, [...args, file]);
  } catch (e) {
    if (e.status !== 255) throw e;
  }
  return fs.readFileSync(file);
}

const widen = (v) => (v << 2) | (v >> 4);

// tunnelad-capture --raw's frame through its palette, as RGBA bytes.
export function rawRgba(raw) {
  const rgba = Buffer.alloc(320 * 200 * 4);
  for (let p = 0; p < 320 * 200; p++) {
    for (let c = 0; c < 3; c++) rgba[p * 4 + c] = widen(raw[64000 + raw[p] * 3 + c]);
    rgba[p * 4 + 3] = 255;
  }
  return rgba;
}

// The canvas's pixels as RGBA bytes.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

export const bytesOf = (page, expression) =>
  page.evaluate((e) => Array.from(eval(e)), expression).then((a) => Buffer.from(a));

// The first index where two byte arrays differ, or -1.
export function firstDifference(a, b) {
  if (a.length !== b.length) return Math.min(a.length, b.length);
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return i;
  return -1;
}

// Opens a page that records console errors (problems), console warnings (warnings) and every
// request that leaves home (the local server's origin, or the page's folder on disk).
export async function openPage(browser, home) {
  const page = await browser.newPage();
  page.problems = [];
  page.warnings = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.problems.push(`console: ${m.text()}`);
    if (m.type() === 'warning') page.warnings.push(m.text());
  });
  page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
  page.on('request', (r) => {
    if (!r.url().startsWith(home) && !r.url().startsWith('data:'))
      page.problems.push(`request to another host: ${r.url()}`);
  });
  return page;
}

// Opens a fixed-frame address and waits until the page has shown its frame or refused it.
export async function show(page, url, ad) {
  await page.goto(url);
  await page.waitForFunction((name) => window[name] && window[name].state !== 'running', ad);
}

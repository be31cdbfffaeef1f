// Replays what the cells and cp437 drawings send into a real terminal engine and checks every
// cell's character and colours against the cells the drawing's rule makes of the frame
// buffer, for a table of passes, sizes, colours and keys: once for the drawing sent frame by
// frame (only what changed each time) and once for the last frame sent whole.
//
// usage: node replay.mjs E2E_FOLDER DRAWING_STREAMS
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const [e2eFolder, streams] = process.argv.slice(2);
const { Terminal } = createRequire(path.join(e2eFolder, 'package.json'))('@xterm/headless');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tunnelad-replay-'));

const cases = [
  ['cells', '80x25', 'true', 0, ''],
  ['cells', '80x25', 'true', 150, '5:Up,40:+,41:+'],
  ['cells', '80x25', '256', 90, '3:-'],
  ['cells', '100x30', '16', 60, ''],
  ['cells', '160x50', 'true', 120, '20:Down'],
  ['cells', '170x52', '256', 40, ''],
  ['cells', '45x14', 'true', 70, '10:+'],
  ['cp437', '80x25', '16', 0, ''],
  ['cp437', '80x25', '16', 120, '5:Up,6:+'],
  ['cp437', '80x25', '16', 230, '30:-,31:-,100:Down'],
];

function colour(cell, which) {
  const fg = which === 'fg';
  if (fg ? cell.isFgDefault() : cell.isBgDefault()) return 'd';
  const n = fg ? cell.getFgColor() : cell.getBgColor();
  if (fg ? cell.isFgRGB() : cell.isBgRGB()) return `rgb:${n.toString(16).padStart(6, '0')}`;
  return `p:${n}`;
}

async function differences(bytes, cols, rows, model) {
  const term = new Terminal({ cols, rows, allowProposedApi: true, scrollback: 0 });
  await new Promise((resolve) => term.write(bytes, resolve));
  const buffer = term.buffer.active;
  const out = [];
  for (let r = 0; r < rows; r++) {
    const line = buffer.getLine(buffer.viewportY + r);
    for (let c = 0; c < cols; c++) {
      const [code, fg, bg] = model[r * cols + c].split(' ');
      const cell = line.getCell(c);
      const ch = cell.getChars() || ' ';
      const want = String.fromCodePoint(Number(code));
      if (ch !== want || (want !== ' ' && colour(cell, 'fg') !== fg) || colour(cell, 'bg') !== bg)
        out.push(`row ${r + 1} column ${c + 1}: ${JSON.stringify(ch)} ${colour(cell, 'fg')} ` +
                 `${colour(cell, 'bg')}, not ${JSON.stringify(want)} ${fg} ${bg}`);
    }
  }
  if (buffer.baseY !== 0) out.push(`the screen scrolled ${buffer.baseY} rows`);
  return out;
}

let failures = 0;
for (const [drawing, size, colours, passes, keys] of cases) {
  const folder = fs.mkdtempSync(path.join(work, 'case-'));
  execFileSync(streams, [drawing, size, colours, String(passes), keys, folder]);
  const [cols, rows] = size.split('x').map(Number);
  const model = fs.readFileSync(path.join(folder, 'model'), 'utf8').trimEnd().split('\n');
  for (const kind of ['diff', 'whole']) {
    const bytes = fs.readFileSync(path.join(folder, kind));
    const found = await differences(bytes, cols, rows, model);
    const what = `${drawing} ${size} ${colours} colours, ${passes} passes, keys '${keys}', ${kind}`;
    if (found.length === 0) {
      console.log(`ok: ${what}`);
    } else {
      failures++;
      console.log(`FAILED: ${what}: ${found.length} cells differ\n  ${found.slice(0, 5).join('\n  ')}`);
    }
  }
}
fs.rmSync(work, { recursive: true, force: true });
process.exit(failures === 0 ? 0 : 1);

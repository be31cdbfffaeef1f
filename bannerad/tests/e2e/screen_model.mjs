// The cell model of bannerad's screen for the end-to-end test (e2e.mjs): bannerad-capture's
// cells after a break, the emulator's screen compared with them cell by cell, and the screen's
// text.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import xtermHeadless from '@xterm/headless';

const { Terminal } = xtermHeadless;
export const W = 80;
export const H = 25;
export const RING = 51;

// Code page 437 as Unicode, for the codes the ad writes (printable ASCII and 0FEh).
export function glyph(code) {
  if (code === 0xfe) return '\u25a0';
  if (code === 0 || code === 0x20) return ' ';
  return String.fromCharCode(code);
}
const ANSI = [0, 4, 2, 6, 1, 5, 3, 7];  // PC colour number to the terminal's

export async function emulate(bytes, cols = W, rows = H) {
  const term = new Terminal({ cols, rows, allowProposedApi: true, scrollback: 0 });
  await new Promise((resolve) => term.write(bytes, resolve));
  return term;
}

// Differences between the emulator's screen and a model, as readable lines.
export function differences(term, cells, W = 80, H = 25) {
  const out = [];
  const buffer = term.buffer.active;
  for (let r = 0; r < H; r++) {
    const line = buffer.getLine(buffer.viewportY + r);
    for (let c = 0; c < W; c++) {
      const code = cells[(r * W + c) * 2];
      const attribute = cells[(r * W + c) * 2 + 1];
      const cell = line.getCell(c);
      const shown = cell.getChars() || ' ';
      const where = `row ${r + 1} column ${c + 1}`;
      if (shown !== glyph(code)) out.push(`${where}: "${shown}" for "${glyph(code)}"`);
      const background = (attribute >> 4) & 7;
      const bgOk = background === 0 ? cell.isBgDefault()
                                     : cell.isBgPalette() && cell.getBgColor() === ANSI[background];
      if (!bgOk) out.push(`${where}: background ${cell.getBgColor()} for ${background}`);
      if (glyph(code) === ' ') continue;  // a blank's foreground does not show
      const fg = attribute & 15;
      const fgOk = cell.isFgPalette() && cell.getFgColor() === (fg & 8) + ANSI[fg & 7];
      if (!fgOk) out.push(`${where}: foreground ${cell.getFgColor()} for ${fg}`);
      if (!!cell.isBlink() !== !!(attribute & 0x80)) out.push(`${where}: blink`);
    }
  }
  const column = cells[W * H * 2];
  const row = cells[W * H * 2 + 1];
  if (buffer.cursorX + 1 !== column || buffer.cursorY + 1 !== row)
    out.push(`cursor at ${buffer.cursorX + 1},${buffer.cursorY + 1} for ${column},${row}`);
  return out;
}

export function screenText(cells) {
  const rows = [];
  for (let r = 0; r < H; r++) {
    let text = '';
    for (let c = 0; c < W; c++) text += glyph(cells[(r * W + c) * 2]);
    rows.push(text.trimEnd());
  }
  return rows;
}

// The capture tool's models, written into work with env and compared with check.
export function captureModels(capture, work, env, check) {
  // The model's screen after a break pressed in delay k, with the password on row 15 or,
  // without one, the mask.
  const models = new Map();
  function model(k, password = null) {
    const key = `${k}-${password ?? 'mask'}`;
    if (!models.has(key)) {
      const file = path.join(work, `cells-${key}`);
      const args = ['--frames', String(k), '--break-after', String(k), '--cells', file];
      if (password) args.push('--password', password);
      try {
        execFileSync(capture, args, { env });
      } catch (e) {
        if (e.status !== 255) throw e;
      }
      models.set(key, fs.readFileSync(file));
    }
    return models.get(key);
  }

  // The model whose screen the emulator shows: the break fell in one of the 51 delays of a
  // cycle.
  function matchModel(term, what, password = null) {
    let best = null;
    for (let k = 1; k <= RING; k++) {
      const diff = differences(term, model(k, password));
      if (best === null || diff.length < best.diff.length) best = { k, diff };
      if (diff.length === 0) break;
    }
    check(best.diff.length === 0,
          `${what}: every cell and the cursor as the model after a break in delay ${best.k}` +
          (best.diff.length ? `\n  ${best.diff.slice(0, 12).join('\n  ')}` : ''));
    return best.k;
  }

  return { model, matchModel };
}

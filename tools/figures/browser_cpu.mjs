// What the page figures share: the content types they serve a built page with, and the CPU of
// a browser's processes, read from /proc (user and system ticks, 100 a second).
import fs from 'node:fs';

export const kContentTypes = { '.html': 'text/html', '.js': 'text/javascript',
                               '.wasm': 'application/wasm', '.css': 'text/css' };

// Every process's parent and CPU ticks.
export function processTable() {
  const children = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const pid = Number(entry), parent = Number(fields[1]);
    ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  return { children, ticks };
}

// The CPU seconds of the process pid and all its descendants, from one process table.
export function treeSeconds(table, pid) {
  let sum = 0;
  const stack = [pid];
  while (stack.length) {
    const next = stack.pop();
    sum += table.ticks.get(next) ?? 0;
    stack.push(...(table.children.get(next) ?? []));
  }
  return sum / 100;
}

// Makes the maker page, one file that loads nothing: maker.html with its style and scripts put
// inline, and, as base64 in <script type="text/plain"> elements, the module (maker.js as text,
// maker.wasm), the ad page's files as scripts/build web left them, the DOS templates and the
// Windows templates (scripts/build windows's templates/ folder), these gzipped.
//   node assemble.mjs OUT.html DIST DOS_TREE DOS_TEXTS MODULE_FOLDER WINDOWS_TEMPLATES
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const [out, dist, dosTree, dosTexts, moduleFolder, windowsTemplates] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const read = (file) => fs.readFileSync(file);
const text = (file) => fs.readFileSync(file, 'utf8');

// A text that goes between <script> or <style> tags must not close them.
function inline(name, body, tag) {
  if (body.toLowerCase().includes(`</${tag}`)) {
    throw new Error(`${name} holds </${tag}, so it cannot be put inline`);
  }
  return body;
}

// The ad page's templates as board make reads them: every file of the folder but the board
// file and the pages made of them, and the table of character names and the modules with the
// whole board parser, which only a served page fetches (the maker's single-file pages carry a
// board already checked).
const left = new Set(['board.toml', 'bbs-ads.html', 'bbs-ads-maker.html', 'unicode-names.txt',
  'tunnelad-whole.js', 'tunnelad-whole.wasm', 'bannerad-whole.js', 'bannerad-whole.wasm']);
const page = {};
for (const name of fs.readdirSync(dist).sort()) {
  if (!left.has(name) && fs.statSync(path.join(dist, name)).isFile()) {
    page[name] = read(path.join(dist, name)).toString('base64');
  }
}
const dos = {};
for (const name of ['TUNNELAD.COM', 'BANNERAD.COM']) dos[name] = read(path.join(dosTree, name)).toString('base64');
for (const name of ['FILE_ID.DIZ', 'README.TXT']) dos[name] = read(path.join(dosTexts, name)).toString('base64');
// Every file of the Windows templates, by its path in the folder, gzipped at the most: the two
// programs are 1.3 MB each, and gzip leaves no time or name in its header, so the page is the
// same bytes each build.
const windows = {};
const walk = (folder) => {
  for (const entry of fs.readdirSync(path.join(windowsTemplates, folder), { withFileTypes: true })
    .sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const name = folder ? `${folder}/${entry.name}` : entry.name;
    if (entry.isDirectory()) walk(name);
    else windows[name] = zlib.gzipSync(read(path.join(windowsTemplates, name)), { level: 9 })
      .toString('base64');
  }
};
walk('');
if (!windows['tunnelad.exe'] || !windows['bannerad.exe']) {
  throw new Error(`${windowsTemplates}: no tunnelad.exe and bannerad.exe`);
}

const carried = (id, body) => `<script type="text/plain" id="${id}">${body}</script>`;
let html = text(path.join(here, 'maker.html'));
const put = (mark, body) => {
  if (!html.includes(mark)) throw new Error(`maker.html: no ${mark}`);
  html = html.replace(mark, () => body);
};
put('<link rel="stylesheet" href="maker.css">',
    `<style>\n${inline('maker.css', text(path.join(here, 'maker.css')), 'style')}</style>`);
put('<!-- carried -->', [
  carried('maker-page-files', JSON.stringify(page)),
  carried('maker-dos-files', JSON.stringify(dos)),
  carried('maker-windows-files', JSON.stringify(windows)),
  carried('maker-module-script',
          Buffer.from(text(path.join(moduleFolder, 'maker.js'))).toString('base64')),
  carried('maker-module', read(path.join(moduleFolder, 'maker.wasm')).toString('base64')),
  carried('maker-worker-script',
          Buffer.from(text(path.join(here, 'maker_worker.js'))).toString('base64')),
].join('\n'));
for (const script of ['maker_jobs.js', 'maker_keys.js', 'maker_page.js']) {
  put(`<script src="${script}"></script>`,
      `<script>\n${inline(script, text(path.join(here, script)), 'script')}</script>`);
}
fs.writeFileSync(out, html);

// The maker page's worker: runs the module (createMaker, from maker.js, which comes before this
// in the worker's script) for the page, one job at a time, each on a fresh instance of the
// module with the board file, the ad page's files and the DOS templates in its memory file
// system (and the Windows templates, for the job that needs them). A job does what board make
// does for one of its files, with the same arguments, so the bytes it answers are board make's.
'use strict';

let compiled = null;  // the module, compiled once
let pageFiles = {};   // the ad page's templates, name -> bytes
let dosFiles = {};    // the DOS templates, name -> bytes
// The Windows templates, name (LICENSES/... for the licences) -> gzip, as base64 until the first
// job that needs them: most of the page's size, which no other job should wait for.
let windowsText = {};
let windowsFiles = null;

const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const decoded = (files) =>
  Object.fromEntries(Object.entries(files).map(([name, text]) => [name, fromBase64(text)]));

// A fresh instance with the board file at /board.toml (the folder the tools run in is /), the
// ad page's files in /web and the DOS templates in /dos; what the module says on its standard
// error is kept for a failure's message.
async function instance(board) {
  const said = [];
  const m = await createMaker({
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
      return {};
    },
    print: () => {},
    printErr: (line) => said.push(line),
  });
  // The tools make their files private (mkstemp) and then open to all; the page reads them.
  m.FS.ignorePermissions = true;
  m.FS.writeFile('/board.toml', board);
  for (const [folder, files] of [['/web', pageFiles], ['/dos', dosFiles]]) {
    m.FS.mkdir(folder);
    for (const [name, bytes] of Object.entries(files)) m.FS.writeFile(`${folder}/${name}`, bytes);
  }
  m.FS.mkdir('/made');
  m.said = said;
  return m;
}

// The files of one run, from the folder board make writes them into.
const readMade = (m, names) =>
  Object.fromEntries(names.map((name) => [name, m.FS.readFile(`/made/${name}`)]));

// The capture tools' runs of board make for the board in the module (maker_plans, from the
// board tool's own list): each file a run makes -> [tool, its arguments, the files it makes].
function captures(m) {
  const runs = {};
  for (const line of m.ccall('maker_plans', 'string', ['string'], ['/board.toml']).split('\n')) {
    if (!line) continue;
    const words = line.split('\t');
    const bar = words.indexOf('|');
    const run = [words[0], words.slice(1, bar), words.slice(bar + 1)];
    for (const name of run[2]) runs[name] = run;
  }
  return runs;
}

// The files a job makes, name -> bytes: the asked-for one and any its run makes too.
async function make(name, board, password) {
  const m = await instance(board);
  const failed = (what) => new Error(`${name}: ${what}${m.said.length ? `: ${m.said.join(' ')}` : ''}`);
  const capture = captures(m)[name];
  if (capture) {
    const [tool, args, names] = capture;
    const lines = ['--board', '/board.toml', ...args.map((a) => (names.includes(a) ? `/made/${a}` : a))];
    const status = m.ccall('maker_capture', 'number', ['string', 'string', 'string'],
                           [tool, lines.join('\n'), password]);
    if (status !== 0) throw failed(`${tool}-capture ended with status ${status}`);
    return readMade(m, names);
  }
  if (name === 'BBSADS.ZIP') {
    const error = m.ccall('maker_zip', 'string', ['string', 'string', 'string', 'string'],
                          ['/board.toml', '/dos', password, '/made/BBSADS.ZIP']);
    if (error) throw failed(error);
    return readMade(m, ['BBSADS.ZIP']);
  }
  if (name === 'bbs-ads.html' || name === 'board.toml' || name === 'index.html') {
    const error = m.ccall('maker_page', 'string', ['string', 'string', 'string', 'string'],
                          ['/board.toml', '/web', password, '/made/web']);
    if (error) throw failed(error);
    const made = readMade(m, ['web/bbs-ads.html', 'web/board.toml', 'web/index.html']);
    return Object.fromEntries(Object.entries(made).map(([n, bytes]) => [n.slice(4), bytes]));
  }
  if (name === 'BBSADS-WIN.ZIP') {
    // Unpacked by the module's zlib into /windows, the folder board make would find installed.
    windowsFiles ??= decoded(windowsText);
    for (const [file, packed] of Object.entries(windowsFiles)) {
      const at = `/windows/${file}`;
      m.FS.mkdirTree(at.slice(0, at.lastIndexOf('/')));
      m.FS.writeFile(`${at}.gz`, packed);
      const error = m.ccall('maker_gunzip', 'string', ['string', 'string'], [`${at}.gz`, at]);
      if (error) throw failed(error);
      m.FS.unlink(`${at}.gz`);
    }
    const error = m.ccall('maker_windows_zip', 'string', ['string', 'string', 'string', 'string'],
                          ['/board.toml', '/windows', password, '/made/BBSADS-WIN.ZIP']);
    if (error) throw failed(error);
    return readMade(m, ['BBSADS-WIN.ZIP']);
  }
  throw new Error(`${name}: not a file the maker makes`);
}

async function answer(job) {
  if (job.kind === 'new') {
    const m = await instance(new Uint8Array(0));
    return m.ccall('maker_new', 'string', [], []);
  }
  if (job.kind === 'check') {
    // As board check board.toml in the board file's folder says it.
    const m = await instance(job.board);
    m.FS.chdir('/');
    return m.ccall('maker_check', 'string', ['string'], ['board.toml']);
  }
  if (job.kind === 'file') return make(job.name, job.board, job.password);
  throw new Error(`no job ${job.kind}`);
}

// One job at a time, in the order they come.
let queue = Promise.resolve();
self.onmessage = (event) => {
  const job = event.data;
  if (job.kind === 'init') {
    pageFiles = decoded(job.page);
    dosFiles = decoded(job.dos);
    windowsText = job.windows;
    compiled = WebAssembly.compile(job.wasm);
    queue = compiled.then((module) => { compiled = module; });
    return;
  }
  queue = queue.then(async () => {
    self.postMessage({ id: job.id, started: true });
    try {
      self.postMessage({ id: job.id, result: await answer(job) });
    } catch (error) {
      self.postMessage({ id: job.id, error: String(error.message || error) });
    }
  });
};

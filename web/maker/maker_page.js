// The maker page: the board file's text and a form over its first keys, the check of the text
// as board check makes it, both ads previewed with the text as the ad page will carry it, and
// every file of board make made on request. The work is the module's (maker.wasm, from the
// board tool's and the capture tools' own sources), in two workers: one for the check and the
// previews, one for the files, so that a long GIF never holds up the check or the page.
//
// For tests, window.maker: await setBoard(text) (its check and preview done), await problem()
// (the check's one line, or ''), await file(name) (a download's bytes as a Uint8Array).
'use strict';

(() => {
  // The files board make writes for a board, by the names the page offers them under.
  const kFiles = ['BBSADS.ZIP', 'BBSADS-WIN.ZIP', 'bbs-ads.html', 'board.toml', 'tunnelad.png',
                  'tunnelad.gif', 'bannerad.png', 'bannerad.gif', 'bannerad.ans'];
  // The quick worker's files: string work on the templates.
  const kPageFiles = new Set(['bbs-ads.html', 'board.toml', 'index.html']);
  // The pause after typing before the check and the preview.
  const kPauseMs = 400;
  // The editor's line height (maker.css), where the fault's mark goes.
  const kLinePx = 18;
  const kPasswordRule = /^[A-Z]{7}$/;

  const $ = (id) => document.getElementById(id);
  const text = $('text');
  const gutter = $('gutter');
  const marker = $('marker');
  const problemLine = $('problem');
  const password = $('password');
  const progress = $('progress');
  const frames = { tunnelad: $('preview-tunnelad'), bannerad: $('preview-bannerad') };

  const fromBase64 = (t) => Uint8Array.from(atob(t), (c) => c.charCodeAt(0));
  const carried = (id) => $(id).textContent;
  const utf8 = new TextEncoder();
  const fromUtf8 = new TextDecoder();

  // The workers run maker.js (the module's script) and then maker_worker.js, from one blob.
  const wasm = fromBase64(carried('maker-module'));
  const workerUrl = URL.createObjectURL(new Blob(
    [fromUtf8.decode(fromBase64(carried('maker-module-script'))), '\n',
     fromUtf8.decode(fromBase64(carried('maker-worker-script')))],
    { type: 'text/javascript' }));
  const pageFiles = JSON.parse(carried('maker-page-files'));
  const dosFiles = JSON.parse(carried('maker-dos-files'));
  const windowsFiles = JSON.parse(carried('maker-windows-files'));

  const startWorker = () => window.makerJobs.startWorker(
      workerUrl, { kind: 'init', wasm: wasm.slice(), page: pageFiles, dos: dosFiles,
                   windows: windowsFiles });
  const quick = startWorker();
  const slow = startWorker();

  // ---- The board: its text as the sysop gave it (a CRLF file stays CRLF until it is edited).
  let boardText = '';
  const checks = new Map();  // text -> its check's promise
  const made = new Map();    // password + text -> name -> the file's promise

  function check(board) {
    if (!checks.has(board)) {
      checks.set(board, quick({ kind: 'check', board: utf8.encode(board) }));
    }
    return checks.get(board);
  }

  const shownPassword = () => (kPasswordRule.test(password.value) ? password.value : '');

  // The file name for the board and password, with the other files its run makes.
  function file(name, board = boardText, pass = shownPassword()) {
    if (!kFiles.includes(name) && name !== 'bannerad.cast' && name !== 'index.html') {
      return Promise.reject(new Error(`${name}: not one of ${kFiles.join(', ')}`));
    }
    const key = `${pass}\n${board}`;
    if (!made.has(key)) made.set(key, new Map());
    const files = made.get(key);
    if (!files.has(name)) {
      const job = { kind: 'file', name, board: utf8.encode(board), password: pass };
      const run = check(board).then((line) => {
        if (line) throw new Error(line);
        const pageFile = kPageFiles.has(name);
        return (pageFile ? quick : slow)(job, pageFile ? undefined : () => working(name, +1));
      });
      const own = run.then((all) => all[name]);
      files.set(name, own);
      // The run's other files wait for it, not for one of their own.
      run.then((all) => {
        if (!kPageFiles.has(name)) working(name, -1);
        for (const [other, bytes] of Object.entries(all)) {
          if (!files.has(other)) files.set(other, Promise.resolve(bytes));
        }
      }, () => { if (!kPageFiles.has(name)) working(name, -1); files.delete(name); });
    }
    return files.get(name);
  }

  // ---- Progress of the long files, in the workers: what is being made.
  const inHand = new Map();
  function working(name, step) {
    inHand.set(name, (inHand.get(name) || 0) + step);
    if (inHand.get(name) <= 0) inHand.delete(name);
    const bar = progress.querySelector('progress');
    bar.hidden = inHand.size === 0;
    progress.querySelector('span').textContent =
      inHand.size ? `Making ${[...inHand.keys()].join(', ')}…` : '';
  }

  // ---- The editor: line numbers, and the fault's line marked.
  function layOut() {
    const lines = text.value.split('\n');
    gutter.textContent = lines.map((_, i) => i + 1).join('\n');
    text.rows = lines.length + 1;
    text.cols = Math.max(60, ...lines.map((l) => l.length + 2));
  }

  function showProblem(line) {
    problemLine.textContent = line;
    const at = /^[^:]*:(\d+):(\d+): /.exec(line);
    marker.hidden = !at;
    layOut();
    if (at) {
      const row = Number(at[1]);
      marker.style.top = `${(row - 1) * kLinePx}px`;
      marker.title = line;
      const numbers = gutter.textContent.split('\n');
      gutter.innerHTML = '';
      numbers.forEach((n, i) => {
        const span = document.createElement('span');
        span.textContent = `${n}\n`;
        if (i + 1 === row) span.className = 'fault';
        gutter.append(span);
      });
    }
  }

  // ---- The form: a few keys of the text, read from it and written back into it. A key the
  // form cannot find in the shape board new writes is left to the text (its field disabled).
  const { findKey, quote } = window.makerKeys;

  const fields = [...document.querySelectorAll('[data-key]')];
  function fillForm() {
    const lines = boardText.split(/\r?\n/);
    for (const field of fields) {
      const found = findKey(lines, field.dataset.key);
      const fits = found !== null && found.array === (field.tagName === 'TEXTAREA');
      field.disabled = !fits;
      field.title = fits ? '' : 'not in the form board new writes: edit it in the text';
      if (fits && field !== document.activeElement) field.value = found.values.join('\n');
    }
  }

  function fromForm(field) {
    const newline = boardText.includes('\r\n') ? '\r\n' : '\n';
    const lines = boardText.split(/\r?\n/);
    const found = findKey(lines, field.dataset.key);
    if (found === null) return;
    const key = field.dataset.key.split('.')[1];
    const indent = /^\s*/.exec(lines[found.first])[0];
    let written;
    if (found.array) {
      const items = field.value.split('\n');
      if (items.length > 1 && items[items.length - 1] === '') items.pop();
      written = [`${indent}${key} = [`, ...items.map((v) => `${indent}  ${quote(v)},`), `${indent}]`];
    } else {
      written = [`${indent}${key} = ${quote(field.value.replace(/\n/g, ' '))}`];
    }
    lines.splice(found.first, found.last - found.first + 1, ...written);
    boardText = lines.join(newline);
    text.value = boardText;
    later();
  }
  for (const field of fields) field.addEventListener('input', () => fromForm(field));

  // ---- The previews: the ad page as bbs-ads.html will be, one for each ad.
  let shown = null;  // the text whose check and preview are on the page
  let firstPreview = null;
  async function refresh() {
    const board = boardText;
    const pass = shownPassword();
    const line = await check(board);
    if (board !== boardText) return;
    showProblem(line);
    $('previews').classList.toggle('fault', line !== '');
    $('no-preview').hidden = line === '';
    if (line !== '') {
      for (const frame of Object.values(frames)) frame.srcdoc = '';
      shown = board;
      return;
    }
    if (shown === `${pass}\n${board}`) return;
    const page = fromUtf8.decode(await file('bbs-ads.html', board, pass));
    if (board !== boardText || pass !== shownPassword()) return;
    // The page takes its ad from its address; a preview has none, so it is told its ad.
    const address = 'new URLSearchParams(location.search)';
    if (!page.includes(address)) throw new Error('bbs-ads.html: no address to choose its ad by');
    const loaded = Object.entries(frames).map(([ad, frame]) => new Promise((resolve) => {
      frame.addEventListener('load', resolve, { once: true });
      frame.srcdoc = page.replace(address, `new URLSearchParams('ad=${ad}')`);
    }));
    shown = `${pass}\n${board}`;
    await Promise.all(loaded);
    if (firstPreview === null) {
      firstPreview = performance.now();
      window.maker.firstPreviewMs = firstPreview;
    }
  }

  let timer = 0;
  let pending = Promise.resolve();
  function later() {
    clearTimeout(timer);
    timer = setTimeout(() => { pending = refresh().catch(showFailure); }, kPauseMs);
  }
  const showFailure = (error) => { problemLine.textContent = `The page failed: ${error.message}`; };

  text.addEventListener('input', () => {
    boardText = text.value;
    layOut();
    fillForm();
    later();
  });
  password.addEventListener('input', () => {
    password.setCustomValidity(password.value === '' || kPasswordRule.test(password.value)
      ? '' : 'seven capital letters A-Z, or nothing for the mask');
    if (password.value === '' || kPasswordRule.test(password.value)) later();
  });

  async function setBoard(board) {
    clearTimeout(timer);
    boardText = String(board);
    text.value = boardText;
    layOut();
    fillForm();
    pending = refresh();
    await pending;
  }

  // ---- Opening, saving and the downloads.
  function save(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  $('open').addEventListener('change', async (event) => {
    const chosen = event.target.files[0];
    if (chosen) await setBoard(await chosen.text());
  });
  $('save').addEventListener('click', () => save('board.toml', utf8.encode(boardText)));
  const list = $('downloads');
  for (const name of kFiles) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = name;
    button.addEventListener('click', async () => {
      try {
        save(name, await file(name));
      } catch (error) {
        progress.querySelector('span').textContent = `${name}: ${error.message}`;
      }
    });
    item.append(button);
    list.append(item);
  }

  const builtIn = quick({ kind: 'new' });
  $('start-again').addEventListener('click', async () => setBoard(await builtIn));

  window.maker = {
    setBoard,
    problem: async () => { await pending; return check(boardText); },
    file: async (name) => file(name),
    firstPreviewMs: undefined,
  };
  builtIn.then(setBoard).catch(showFailure);
})();

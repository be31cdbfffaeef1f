// The board the ads show, for page.js (window.board). It comes from the board file beside the
// page, board.toml, or from the one a single-file page carries (base64 in <script
// id="board-file">), and the ads' own board-file readers in the wasm read it, as the programs'
// --board does. A board.toml the server does not have (404) leaves the built-in board, with
// the reason on the console. One that has a fault, or that cannot be read whole (any other
// HTTP failure, more bytes than a board file has, no answer in time), is no board: the page
// shows its one line, FILE:LINE:COLUMN: what is wrong, in place of the ad, never half a board
// or another board's.
//
// The new-user password that bannerad shows on row 15 is the page's own setting,
// <meta name="bannerad-password">, never the board file's.
'use strict';

window.board = (() => {
  const kBoardFile = 'board.toml';
  // The board-file readers' own bound (boardfile::kMaxBoardFileBytes): reading stops past it,
  // so a huge file, or a small one that the server's gzip makes huge, never fills the memory.
  const kMaxBoardFileBytes = 64 * 1024;
  // A server that takes longer than this for the whole file is not going to answer.
  const kAnswerSeconds = 5;

  // The bytes a single-file page carries in <script id=ID> as base64, or null.
  function inlineBytes(id) {
    const element = document.getElementById(id);
    return element ? Uint8Array.from(atob(element.text), (c) => c.charCodeAt(0)) : null;
  }

  // A fault of the file as a whole, in the readers' form: the file's first place.
  const fault = (name, message) => ({ name, fault: `${name}:1:1: ${message}` });

  // The response's body, at most kMaxBoardFileBytes of it, as the bytes the browser decoded:
  // {bytes}, or {tooLong: true} once more arrive (the rest is never read).
  async function readBounded(response) {
    const parts = [];
    let length = 0;
    if (response.body === null) return { bytes: new Uint8Array(0) };
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > kMaxBoardFileBytes) {
        reader.cancel().catch(() => {});
        return { tooLong: true };
      }
      parts.push(value);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return { bytes };
  }

  // The board file as {name, bytes}, {name, fault} when it cannot be read whole, or null,
  // said on the console, when the server has none.
  async function read() {
    const carried = inlineBytes('board-file');
    const name = document.getElementById('board-file')?.dataset.name || kBoardFile;
    if (carried) return { name, bytes: carried };
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), kAnswerSeconds * 1000);
    try {
      const response = await fetch(kBoardFile, { cache: 'no-cache', signal: abort.signal });
      if (response.status === 404) {
        console.warn(`${kBoardFile}: cannot be read (HTTP 404); the ad shows its built-in board`);
        return null;
      }
      if (!response.ok) return fault(name, `cannot be read: HTTP ${response.status}`);
      const body = await readBounded(response);
      if (body.tooLong) {
        return fault(name, `longer than ${kMaxBoardFileBytes} bytes: not a board file`);
      }
      return { name, bytes: body.bytes };
    } catch (error) {
      const why = abort.signal.aborted ? `no answer in ${kAnswerSeconds} s` : error.message;
      return fault(name, `cannot be read: ${why}`);
    } finally {
      clearTimeout(timer);
    }
  }
  // Asked for at once, while the module loads.
  const file = read();

  // The module's answers to a board file: taken, a fault, a fault that quotes a character
  // whose name is in the table the module holds only once it is handed over, or a value (a
  // float, a date, a time) that the page's modules leave to the ones with the whole parser.
  const kTaken = 0;
  const kWantsNames = 2;
  const kWantsWholeParser = 3;
  // What take answers for such a board: the page is to load the module with the whole parser.
  const kWholeParser = Symbol('whole parser');
  // The table of character names beside the page, fetched once, only for a fault that quotes
  // a character (a good board never needs it), or null when it cannot be had: the line then
  // gives the character's code point alone.
  const kNamesFile = 'unicode-names.txt';
  let names = null;
  function namesTable() {
    names ??= fetch(kNamesFile)
      .then((response) => response.ok ? response.arrayBuffer() : null)
      .then((body) => body && new Uint8Array(body))
      .catch(() => null);
    return names;
  }

  // Calls use(address, length) with bytes copied into the module's memory, and frees them.
  function withBytes(m, bytes, use) {
    const address = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, address);
    try {
      return use(address, bytes.length);
    } finally {
      m._free(address);
    }
  }

  // Hands the board file to an ad's module (ad: its functions' prefix). Null when the ad may
  // run, with the file's board or, without a file, its built-in one; kWholeParser when only the
  // module with the whole parser can read it; else the fault's one line, also on the console,
  // and the ad is not to run.
  async function take(m, ad) {
    const board = await file;
    if (board === null) return null;
    if (board.fault !== undefined) {
      console.warn(board.fault);
      return board.fault;
    }
    const give = () => withBytes(m, board.bytes, (address, length) =>
      m.ccall(`${ad}_board`, 'number', ['string', 'number', 'number'],
              [board.name, address, length]));
    let answer = give();
    if (answer === kWantsWholeParser) return kWholeParser;
    if (answer === kWantsNames) {
      const table = await namesTable();
      if (table) {
        withBytes(m, table, (address, length) => m[`_${ad}_names`](address, length));
        answer = give();
      }
    }
    if (answer === kTaken) return null;
    const problem = m.UTF8ToString(m[`_${ad}_problem`]());
    console.warn(problem);
    return problem;
  }

  // Gives bannerad's module the page's new-user password, when it has one.
  function takePassword(m) {
    const password = document.querySelector('meta[name="bannerad-password"]')?.content ?? '';
    if (password && !m.ccall('bannerad_password', 'boolean', ['string'], [password]))
      console.warn('bannerad-password: not 7 capital letters A-Z; row 15 shows the mask');
  }

  return Object.freeze({ inlineBytes, take, takePassword, kWholeParser });
})();

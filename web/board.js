// The board the ads show, for page.js (window.board). It comes from the board file beside the
// page, board.toml, or from the one a single-file page carries (base64 in <script
// id="board-file">), and the ads' own board-file readers in the wasm read it, as the programs'
// --board does. A board file that is missing or has a fault leaves the built-in board, with the
// reason on the console: the page never shows half a board.
//
// The new-user password that bannerad shows on row 15 is the page's own setting,
// <meta name="bannerad-password">, never the board file's.
'use strict';

window.board = (() => {
  const kBoardFile = 'board.toml';

  // The bytes a single-file page carries in <script id=ID> as base64, or null.
  function inlineBytes(id) {
    const element = document.getElementById(id);
    return element ? Uint8Array.from(atob(element.text), (c) => c.charCodeAt(0)) : null;
  }

  // The board file as {name, bytes}, or null, said on the console, when there is none to read.
  async function read() {
    const carried = inlineBytes('board-file');
    const name = document.getElementById('board-file')?.dataset.name || kBoardFile;
    if (carried) return { name, bytes: carried };
    let why;
    try {
      const response = await fetch(kBoardFile, { cache: 'no-cache' });
      if (response.ok) return { name, bytes: new Uint8Array(await response.arrayBuffer()) };
      why = `HTTP ${response.status}`;
    } catch (error) {
      why = error.message;
    }
    console.warn(`${kBoardFile}: cannot be read (${why}); the ad shows its built-in board`);
    return null;
  }
  // Asked for at once, while the module loads.
  const file = read();

  // Hands the board file to an ad's module (ad: its functions' prefix). One with a fault leaves
  // the built-in board and its one line, FILE:LINE:COLUMN: what is wrong, on the console.
  async function take(m, ad) {
    const board = await file;
    if (board === null) return;
    const address = m._malloc(board.bytes.length + 1);
    m.HEAPU8.set(board.bytes, address);
    const ok = m.ccall(`${ad}_board`, 'boolean', ['string', 'number', 'number'],
                       [board.name, address, board.bytes.length]);
    m._free(address);
    if (!ok) console.warn(m.UTF8ToString(m[`_${ad}_problem`]()));
  }

  // Gives bannerad's module the page's new-user password, when it has one.
  function takePassword(m) {
    const password = document.querySelector('meta[name="bannerad-password"]')?.content ?? '';
    if (password && !m.ccall('bannerad_password', 'boolean', ['string'], [password]))
      console.warn('bannerad-password: not 7 capital letters A-Z; row 15 shows the mask');
  }

  return Object.freeze({ inlineBytes, take, takePassword });
})();

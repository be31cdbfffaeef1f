// The board.toml answers of web_board.mjs's faults group that no file on a disk gives: HTTP
// failures, 50 MB sent as fast as the page takes it, a gzip bomb, and a server that never
// answers.
import { once } from 'node:events';
import zlib from 'node:zlib';

// 50 MB of board file, sent as fast as the page takes it; done tells whether all of it went.
export const kHugeBytes = 50 * 1024 * 1024;
function sendHuge(response, record) {
  const chunk = Buffer.alloc(64 * 1024, '#');
  let left = kHugeBytes;
  response.on('error', () => {});
  response.on('close', () => { record.done = response.writableFinished; });
  response.writeHead(200, { 'Content-Type': 'application/toml' });
  const more = () => {
    for (; left > 0 && !response.destroyed; left -= chunk.length) {
      if (!response.write(chunk)) {
        left -= chunk.length;
        response.once('drain', more);
        return;
      }
    }
    if (!response.destroyed) response.end();
  };
  more();
}

// mib MiB of zero bytes, gzipped: the browser decodes them, the server sends a thousandth.
async function gzipBomb(mib) {
  const gzip = zlib.createGzip({ level: 9 });
  const parts = [];
  gzip.on('data', (part) => parts.push(part));
  const zeros = Buffer.alloc(1024 * 1024);
  for (let i = 0; i < mib; i++) if (!gzip.write(zeros)) await once(gzip, 'drain');
  gzip.end();
  await once(gzip, 'end');
  return Buffer.concat(parts);
}

// A board.toml that no file on a disk gives, each in a folder of its own: HTTP failures, 50 MB,
// a gzip bomb (256 MiB that the browser itself decodes from a quarter of a megabyte), and a
// server that never answers: folder, ad, the line the page is to show ('too long': board
// check's for a file too big to be one), the answer. huge.done tells whether all of the 50 MB
// went; stalled holds the answers never given.
export const kAnswerSeconds = 5;
export async function unreadableBoards(huge, stalled) {
  const bomb = await gzipBomb(256);
  return [
    ['http-403', 'tunnelad', 'board.toml:1:1: cannot be read: HTTP 403',
     (response) => response.writeHead(403).end('forbidden')],
    ['http-500', 'bannerad', 'board.toml:1:1: cannot be read: HTTP 500',
     (response) => response.writeHead(500).end('broken')],
    ['huge', 'tunnelad', 'too long', (response) => sendHuge(response, huge)],
    ['gzip-bomb', 'bannerad', 'too long', (response) => {
      response.writeHead(200, { 'Content-Type': 'application/toml', 'Content-Encoding': 'gzip' });
      response.end(bomb);
    }],
    ['no-answer', 'tunnelad', `board.toml:1:1: cannot be read: no answer in ${kAnswerSeconds} s`,
     (response) => stalled.push(response)],
  ];
}

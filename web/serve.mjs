// A static file server for the page's dist folder on 127.0.0.1, for trying the page and for
// the tests: node serve.mjs DIST [PORT]; port 0 takes a free one. Prints the address once it
// listens.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
};

// Serves root; resolves with the server once it listens. answer(name, request, response), when
// given, is asked first for each path name and returns true where it has answered itself (the
// tests' servers that fail, stall or send too much).
export function serve(root, port = 0, answer = null) {
  // A key list as long as tunnelad-capture takes (tens of kilobytes) fits in the address.
  const server = http.createServer({ maxHeaderSize: 1024 * 1024 }, (request, response) => {
    let name = '';
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      // A malformed address is answered like a missing file.
    }
    if (name && answer?.(name, request, response)) return;
    const file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
    if (!name || !file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    const type = kTypes[path.extname(file)] ?? 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type });
    // A reader that goes away mid-file (the page stops reading a board file too big to be one)
    // closes the file too.
    pipeline(fs.createReadStream(file), response, () => {});
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, port] = process.argv.slice(2);
  const server = await serve(path.resolve(root), Number(port ?? 8070));
  console.log(`http://127.0.0.1:${server.address().port}/`);
}

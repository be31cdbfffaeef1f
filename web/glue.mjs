// Writes an ad's module script, the few lines the page needs to start the ad's wasm, in place
// of emscripten's general loader (most of which the page never runs: the file system's hooks,
// the run dependencies, the fallbacks for old browsers). Emscripten names the wasm's imports and
// exports in a letter or two; this reads which letter is which from the loader it wrote, and
// stops the build on anything it does not know, so that a module is never served half started.
//   node glue.mjs EMSCRIPTEN_JS AD FACTORY >AD.js
//
// The script defines FACTORY(options) as emscripten's MODULARIZE does: a promise of the module,
// which carries the exported functions (_name), HEAPU8, ccall, UTF8ToString, stringToUTF8 and
// lengthBytesUTF8; options.wasmBinary, when given, is the wasm (the single-file page carries it
// inline), else AD.wasm is fetched from beside the page.
import fs from 'node:fs';

const [source, ad, factory] = process.argv.slice(2);
const fail = (why) => {
  process.stderr.write(`glue.mjs: ${source}: ${why}\n`);
  process.exit(1);
};
const text = fs.readFileSync(source, 'utf8');
const one = (pattern, what) => text.match(pattern)?.[1] ?? fail(`no ${what}`);

// The library functions the wasm may import, as the page gives them. The memory never grows
// (emscripten's resize aborts), so one view of it holds for the module's life.
if (!text.includes('function abortOnCannotGrowMemory')) fail('its memory may grow');
const kLibrary = {
  JS_cos: 'Math.cos',
  JS_sin: 'Math.sin',
  _abort: '() => abort("")',
  _emscripten_resize_heap: '() => abort("OOM")',
};
const imports = [...one(/var asmLibraryArg=\{([^}]*)\}/, 'import list').matchAll(/"(\w+)":(\w+)/g)]
  .map(([, letter, name]) => `${letter}: ${kLibrary[name] ?? fail(`imports ${name}`)}`);

const memory = one(/wasmMemory=Module\["asm"\]\["(\w+)"\]/, 'memory');
const constructors = one(/addOnInit\(Module\["asm"\]\["(\w+)"\]\)/, 'constructors');
const exported = [...text.matchAll(/Module\["(_\w+)"\]=Module\["asm"\]\["(\w+)"\]/g)]
  .filter(([, name]) => name !== '___wasm_call_ctors')
  .map(([, name, letter]) => `${name}: x.${letter}`);
if (!exported.some((entry) => entry.startsWith('_malloc:'))) fail('no _malloc');

process.stdout.write(`'use strict';
var ${factory} = async (m = {}) => {
  const abort = (what) => { throw new WebAssembly.RuntimeError(\`Aborted(\${what})\`); };
  const bytes = m.wasmBinary || await fetch('${ad}.wasm').then((response) => {
    if (!response.ok) throw new Error("failed to load wasm binary file at '${ad}.wasm'");
    return response.arrayBuffer();
  });
  const x = (await WebAssembly.instantiate(bytes, { a: { ${imports.join(', ')} } })).instance.exports;
  const heap = new Uint8Array(x.${memory}.buffer);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  Object.assign(m, { ${exported.join(', ')} });
  m.HEAPU8 = heap;
  m.UTF8ToString = (at) => at ? decoder.decode(heap.subarray(at, heap.indexOf(0, at))) : '';
  m.lengthBytesUTF8 = (string) => encoder.encode(string).length;
  m.stringToUTF8 = (string, at, room) => {
    const { written } = encoder.encodeInto(string, heap.subarray(at, at + room - 1));
    heap[at + written] = 0;
    return written;
  };
  // Strings go in the heap for the call (null as a null pointer); the rest as they are.
  m.ccall = (name, returns, types, args) => {
    const held = [];
    try {
      const answer = m['_' + name](...args.map((arg, i) => {
        if (types[i] !== 'string') return arg;
        if (arg == null) return 0;
        const room = m.lengthBytesUTF8(arg) + 1;
        held.push(m._malloc(room));
        m.stringToUTF8(arg, held.at(-1), room);
        return held.at(-1);
      }));
      return returns === 'boolean' ? !!answer : answer;
    } finally {
      for (const at of held) m._free(at);
    }
  };
  x.${constructors}();
  return m;
};
`);

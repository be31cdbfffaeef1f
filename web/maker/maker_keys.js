// The board text's keys as the maker page's form reads and writes them (window.makerKeys):
// where a key of a section stands in the text's lines, in the shape board new writes it, and a
// value quoted as a TOML basic string.
'use strict';

(() => {
  const kQuoted = String.raw`"((?:[^"\\]|\\.)*)"`;
  const escapes = { b: '\b', t: '\t', n: '\n', f: '\f', r: '\r', '"': '"', '\\': '\\' };
  const unquote = (s) => s.replace(/\\(u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)/g, (_, e) =>
    (e.length > 1 ? String.fromCodePoint(parseInt(e.slice(1), 16)) : escapes[e] ?? e));
  const quote = (s) => `"${s.replace(/[\\"]/g, (c) => `\\${c}`)
    .replace(/[\u0000-\u001f\u007f]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`)}"`;

  // Where key stands in the text's lines: {first, last, values, array} or null.
  function findKey(lines, dotted) {
    const [section, key] = dotted.split('.');
    let inSection = false;
    for (let i = 0; i < lines.length; i++) {
      const header = /^\s*\[([A-Za-z0-9_-]+)\]\s*(#.*)?$/.exec(lines[i]);
      if (header) {
        inSection = header[1] === section;
        continue;
      }
      if (!inSection) continue;
      const single = new RegExp(`^\\s*${key}\\s*=\\s*${kQuoted}\\s*(#.*)?$`).exec(lines[i]);
      if (single) return { first: i, last: i, values: [unquote(single[1])], array: false };
      if (new RegExp(`^\\s*${key}\\s*=\\s*\\[\\s*(#.*)?$`).test(lines[i])) {
        const values = [];
        for (let j = i + 1; j < lines.length; j++) {
          if (/^\s*\]\s*(#.*)?$/.test(lines[j])) return { first: i, last: j, values, array: true };
          const item = new RegExp(`^\\s*${kQuoted}\\s*,?\\s*(#.*)?$`).exec(lines[j]);
          if (!item) return null;
          values.push(unquote(item[1]));
        }
        return null;
      }
      if (new RegExp(`^\\s*${key}\\s*=`).test(lines[i])) return null;
    }
    return null;
  }

  window.makerKeys = Object.freeze({ findKey, quote });
})();

// The ad page's screen, shared by both ads' drivers in page.js (window.adScreen) and served at
// the head of page.js: the address's parameters, the canvas and the status line, loading an
// ad's module and putting its pixels on the canvas, the fixed frame's options as the capture
// tools take them, and the ad's time of day.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const breakButton = document.getElementById('break');
  const again = document.getElementById('again');
  // A low-latency canvas: what a pass puts on it may be shown without being composited with
  // the page first, which saves the browser a copy at each of the 23.36 passes a second.
  const context = canvas.getContext('2d', { desynchronized: true });

  document.getElementById('fullscreen').addEventListener('click', () => {
    document.getElementById('stage').requestFullscreen().then(() => canvas.focus(), () => {});
  });

  function say(text) { status.textContent = text; }

  function load(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} could not be loaded`));
      document.head.append(script);
    });
  }

  // A board file that cannot be the ad's board: its one line where the picture would be, and
  // no ad.
  function showBoardFault(ad, line) {
    window[ad] = Object.freeze({ state: 'failed', problem: line });
    canvas.hidden = true;
    document.getElementById('controls').hidden = true;
    const shown = document.getElementById('fault');
    shown.textContent = line;
    shown.hidden = false;
    say('');
  }

  // Loads an ad's module (its script, or the one the page carries, with its wasm inline) and
  // its board; null, with the board's fault shown, when the board file cannot be the ad's.
  // Otherwise gives the module a canvas of its screen's size and a presenter that puts
  // width x height RGBA pixels of the module's memory on it: all of them, or the bands of rows
  // a list in the module's memory names (its count, then each band's top and end row). The
  // canvas reads the module's memory where it is, without a copy.
  async function start(name, factory) {
    if (window[factory] === undefined) await load(`${name}.js`);
    const wasm = window.board.inlineBytes(`${name}.wasm`);
    return window[factory](wasm ? { wasmBinary: wasm } : {});
  }
  async function openAd(ad, factory, width, height) {
    let module = await start(ad, factory);
    let fault = await window.board.take(module, ad);
    if (fault === window.board.kWholeParser) {
      // A board with a float, a date or a time, which no key takes: the module with the whole
      // parser words its fault, and runs the ad in this one's place.
      module = await start(`${ad}-whole`, `${factory}Whole`);
      fault = await window.board.take(module, ad);
    }
    if (fault !== null) {
      showBoardFault(ad, fault);
      return null;
    }
    canvas.width = width;
    canvas.height = height;
    let image = null;
    const present = (address, bands = 0) => {
      // A view of the module's memory; made again should the memory have grown.
      if (image === null || image.data.buffer !== module.HEAPU8.buffer ||
          image.data.byteOffset !== address) {
        image = new ImageData(
            new Uint8ClampedArray(module.HEAPU8.buffer, address, width * height * 4), width, height);
      }
      if (bands === 0) {
        context.putImageData(image, 0, 0);
      } else {
        const count = new Uint32Array(module.HEAPU8.buffer, bands, 1)[0];
        const list = new Uint32Array(module.HEAPU8.buffer, bands, 1 + 2 * count);
        for (let i = 1; i < list.length; i += 2) {
          context.putImageData(image, 0, 0, 0, list[i], width, list[i + 1] - list[i]);
        }
      }
      // Milliseconds from navigation to the first frame shown, for the page's figures.
      window.firstFrameMs ??= performance.now();
    };
    return [module, present];
  }

  const bytes = (m, address, count) => m.HEAPU8.slice(address, address + count);

  // The fixed frame's parameters as the capture tool's options: each at most once, with no
  // byte a command line cannot hold, and none without the one that asks for a fixed frame.
  // The value of each, or null where it is not given; throws the tool's complaint otherwise.
  function fixedParameters(main, others) {
    const values = {};
    for (const name of [main, ...others]) {
      const all = params.getAll(name);
      if (all.length > 1) throw new Error(`${name}: given twice`);
      if (all.length === 1 && all[0].includes('\0')) {
        throw new Error(`${name}: '${all[0].replaceAll('\0', '\\x00')}' holds a NUL, ` +
                        'which no command line can');
      }
      values[name] = all.length === 1 ? all[0] : null;
    }
    if (values[main] === null) {
      const stray = others.find((name) => values[name] !== null);
      if (stray !== undefined) throw new Error(`${stray}: only with ${main}`);
    }
    return values;
  }

  // A whole number from low to high as the capture tools take it, or null.
  function ended(state, text) {
    state.state = 'ended';
    say(text);
    breakButton.hidden = true;
    again.hidden = false;
  }

  // Hundredths since local midnight, the ad's time of day.
  function timeOfDay() {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 +
        Math.floor(d.getMilliseconds() / 10);
  }

  window.adScreen = Object.freeze({
    params, canvas, context, breakButton, say, openAd, bytes, fixedParameters, ended, timeOfDay,
  });
})();

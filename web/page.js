// The page of both ads: loads the one the address names (?ad=tunnelad, the default, or
// ?ad=bannerad), drives it from the page's clock and draws it on the canvas. The ads' logic is
// all in the wasm modules; this file holds the clock and the keys, ad_screen.js the canvas and
// the address.
//
// With ?passes=N (tunnelad) or ?frames=N (bannerad) the page runs that fixed frame on the
// capture tools' virtual clock, shows it and stops; without, the ad runs live. Scripts read the
// state through window.tunnelad and window.bannerad. The build puts before this file, in the
// served page.js, the VGA's numbers (window.vga, from vga/vga.h), board.js, each module's board
// (window.board), and ad_screen.js, the screen (window.adScreen); a single-file page carries
// the modules' scripts and wasm inline.
'use strict';

(() => {
  // The VGA's vertical refresh in the ads' screen modes (70.086 Hz), from vga/vga.h.
  const kRetraceMs = 1e6 / window.vga.kRefreshesPerKilosecond;
  // A pass of tunnelad is three retraces: the tunnel moves, then the letters, then the
  // credit line.
  const kStepsPerPass = 3;
  // A browser frame with more retraces due than a pass has means the page stalled (a
  // background tab): the lost retraces are dropped instead of run in a burst.
  const kMaxRetracesPerFrame = kStepsPerPass;
  // The display's frame time is the median of this many of the latest animation frames' gaps.
  const kFrameGaps = 16;
  // How often a page that sleeps between passes measures the display's rate again.
  const kMeasureEveryMs = 5000;
  // The VGA turns blinking characters on and off every 16 retraces.
  const kBlinkPhaseMs = window.vga.kBlinkRefreshes * kRetraceMs;
  // Page keys as tunnelad-capture's key list names them.
  const kTunnelKeys = {
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Escape: 'Esc',
    '+': '+', '=': '=', '-': '-',
  };

  const {
    params, canvas, context, breakButton, say, openAd, bytes, fixedParameters, ended, timeOfDay,
  } = window.adScreen;

  // Whether the display, by the median of the latest gaps between animation frames, shows
  // fewer frames a second than the VGA has retraces; so it is taken until the gaps are known.
  function slowerThanRetrace(gaps) {
    if (gaps.length < kFrameGaps) return true;
    return [...gaps].sort((a, b) => a - b)[kFrameGaps >> 1] > kRetraceMs;
  }

  async function runTunnelAd() {
    const opened = await openAd('tunnelad', 'createTunnelAd', 320, 200);
    if (opened === null) return;
    const [m, present] = opened;
    const state = {
      state: 'running', passes: 0,
      pixels: () => bytes(m, m._tunnelad_pixels(), 320 * 200),
      palette: () => bytes(m, m._tunnelad_palette(), 768),
      control: () => {
        const control = m._tunnelad_control();
        return { direction: (control & 0xff) === 2 ? 'away' : 'towards', speed: control >> 8 };
      },
    };
    window.tunnelad = state;
    canvas.className = 'tunnelad';

    let fixed;
    try {
      fixed = fixedParameters('passes', ['clock', 'keys']);
    } catch (problem) {
      state.state = 'failed';
      say(`Not a frame to show: ${problem.message}`);
      return;
    }
    if (fixed.passes !== null) {
      // A key list may be tens of kilobytes, more than the module's stack that ccall copies
      // strings onto: it goes through the module's heap.
      const keys = fixed.keys === null ? 0 : m._malloc(m.lengthBytesUTF8(fixed.keys) + 1);
      if (keys !== 0) m.stringToUTF8(fixed.keys, keys, m.lengthBytesUTF8(fixed.keys) + 1);
      const args = [fixed.passes, fixed.clock, keys];
      const ok = m.ccall('tunnelad_run_fixed', 'boolean', ['string', 'string', 'number'], args);
      if (keys !== 0) m._free(keys);
      state.passes = m._tunnelad_passes();
      if (!ok) {
        state.state = 'failed';
        say(`Not a frame to show: ${m.UTF8ToString(m._tunnelad_problem())}`);
        return;
      }
      present(m._tunnelad_present());
      state.state = 'stopped';
      say(`tunnelad after ${state.passes} passes`);
      return;
    }

    m._tunnelad_start_live(timeOfDay());
    present(m._tunnelad_present());
    say('Arrows: direction, + and -: speed, Esc: end');
    canvas.addEventListener('keydown', (event) => {
      const name = kTunnelKeys[event.key];
      if (name === undefined || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      if (state.state === 'running') m.ccall('tunnelad_key', 'boolean', ['string'], [name]);
    });
    canvas.focus();

    const startMs = performance.now();
    let retracesRun = 0;
    // The latest gaps between animation frames asked for back to back, and the time of the
    // last frame when the next one is asked for at once.
    const gaps = [];
    let lastFrameMs = null;
    // Frames still to ask for back to back, so that the display's rate is measured: at the
    // start, and again now and then while the page sleeps between passes (the window may have
    // gone to another screen).
    let backToBack = kFrameGaps + 1;
    let measuredMs = startMs;
    const frame = (frameMs) => {
      if (lastFrameMs !== null) {
        gaps.push(frameMs - lastFrameMs);
        if (gaps.length > kFrameGaps) gaps.shift();
      }
      const slow = slowerThanRetrace(gaps);
      // A frame woken by the timer below may be stamped before the pass it woke for was due:
      // whole passes go by the clock as it is.
      const nowMs = slow ? performance.now() : frameMs;
      let due = Math.floor((nowMs - startMs) / kRetraceMs) - retracesRun;
      if (slow) {
        // The display cannot show every retrace, so it shows every pass whole: the steps run
        // to a pass's end and wait there until its last retrace is due. A frame that also has
        // the whole next pass due has stalled, and ends the pass it is in without a burst.
        const toPassEnd = kStepsPerPass - m._tunnelad_step_of_pass();
        if (due >= toPassEnd + kStepsPerPass) retracesRun += due - toPassEnd;
        due = due >= toPassEnd ? toPassEnd : 0;
      } else if (due > kMaxRetracesPerFrame) {
        retracesRun += due - 1;
        due = 1;
      }
      if (due > 0) {
        retracesRun += due;
        const running = m._tunnelad_steps(due, timeOfDay());
        state.passes = m._tunnelad_passes();
        if (!running) {
          // Ending puts the display back as it was before the ad: the page's empty canvas.
          context.clearRect(0, 0, canvas.width, canvas.height);
          ended(state, 'The ad has ended (Esc).');
          return;
        }
        // Only a frame that ran retraces puts on the canvas what they changed.
        present(m._tunnelad_present(), m._tunnelad_present_bands());
      }
      if (backToBack > 0) backToBack--;
      if (!slow || backToBack > 0 || due === 0) {
        lastFrameMs = frameMs;
        requestAnimationFrame(frame);
        return;
      }
      // Shown whole passes wait for the next one asleep: the page asks for the animation frame
      // that shows it once its last retrace is due, not for every frame of the display.
      lastFrameMs = null;
      if (nowMs - measuredMs > kMeasureEveryMs) {
        measuredMs = nowMs;
        backToBack = kFrameGaps + 1;
        gaps.length = 0;
      }
      const toPassEnd = kStepsPerPass - m._tunnelad_step_of_pass();
      const wakeMs = startMs + (retracesRun + toPassEnd) * kRetraceMs;
      setTimeout(() => requestAnimationFrame(frame), Math.max(0, wakeMs - performance.now()));
    };
    requestAnimationFrame(frame);
  }

  async function runBannerAd() {
    const opened = await openAd('bannerad', 'createBannerAd', 720, 400);
    if (opened === null) return;
    const [m, present] = opened;
    window.board.takePassword(m);
    const state = {
      state: 'running', frames: 0,
      cells: () => bytes(m, m._bannerad_cells(), m._bannerad_cells_size()),
    };
    window.bannerad = state;
    canvas.className = 'bannerad';

    let fixed;
    try {
      fixed = fixedParameters('frames', ['break-after']);
    } catch (problem) {
      state.state = 'failed';
      say(`Not a frame to show: ${problem.message}`);
      return;
    }
    if (fixed.frames !== null) {
      const args = [fixed.frames, fixed['break-after']];
      const exitStatus = m.ccall('bannerad_run_fixed', 'number', ['string', 'string'], args);
      if (exitStatus < 0) {
        state.state = 'failed';
        say(`Not a frame to show: ${m.UTF8ToString(m._bannerad_problem())}`);
        return;
      }
      state.frames = m._bannerad_frames();
      state.exitStatus = exitStatus;
      present(m._bannerad_present(true));
      state.state = 'stopped';
      const how = m._bannerad_ended() ? ', ended by Ctrl-Break' : '';
      say(`bannerad after ${state.frames} frames${how}`);
      return;
    }

    m._bannerad_start();
    breakButton.hidden = false;
    say('Ctrl-C or Ctrl-Break: end');
    const pressBreak = () => { if (state.state === 'running') m._bannerad_press_break(); };
    breakButton.addEventListener('click', pressBreak);
    canvas.addEventListener('keydown', (event) => {
      if (event.ctrlKey && (event.key === 'c' || event.key === 'C' || event.key === 'Pause')) {
        event.preventDefault();
        pressBreak();
      }
    });
    canvas.focus();

    const startMs = performance.now();
    let shownFrames = -1;
    let shownBlink = null;
    const frame = (nowMs) => {
      const running = m._bannerad_on_clock(nowMs - startMs);
      state.frames = m._bannerad_frames();
      const blinkShown = Math.floor((nowMs - startMs) / kBlinkPhaseMs) % 2 === 0;
      // Drawn only when a frame ran or the blink turned, and then only the rows that changed.
      if (state.frames !== shownFrames || blinkShown !== shownBlink || !running) {
        present(m._bannerad_present(blinkShown || !running), m._bannerad_present_bands());
        shownFrames = state.frames;
        shownBlink = blinkShown;
      }
      if (!running) {
        ended(state, 'The ad has ended (Ctrl-Break).');
        return;
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }

  const ads = { tunnelad: runTunnelAd, bannerad: runBannerAd };
  const name = params.get('ad') ?? 'tunnelad';
  if (!(name in ads)) {
    say(`There is no ad '${name}' here: ?ad=tunnelad or ?ad=bannerad.`);
    return;
  }
  ads[name]().catch((error) => say(`The ad could not start: ${error.message}`));
})();

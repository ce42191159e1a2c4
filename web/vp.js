// The page script: starts the program (vpdemo.js, the WebAssembly module) and
// is the web machine's page: the clock and sleeping, the canvas, the speaker
// (Web Audio), the printer panel and the downloads; the keys, paste, mouse
// and touch are web/input.js's.
// window.vpTest is the test hook that make test-web reads the page through.
'use strict';
(() => {
  const COLUMNS = 80, ROWS = 25, WIDTH = 720, HEIGHT = 400;
  // The VGA blinks the cursor every 8 frames and blinking characters every
  // 16, at 70 frames a second.
  const FRAME_MS = 1000 / 70.086;
  const CURSOR_HALF_MS = 8 * FRAME_MS;
  const CHARACTERS_HALF_MS = 16 * FRAME_MS;

  const canvas = document.getElementById('screen');
  const ctx = canvas.getContext('2d', { alpha: false });
  const statusLine = document.getElementById('status');
  const endBox = document.getElementById('end');
  const params = new URLSearchParams(location.search);

  let mod = null;
  let running = false;
  let exitCode = null;
  let runs = 0;
  let firstFrameMs = null;
  let runMode = 'live';

  // ---- sleeping: the machine's waits, ended early by input when it asks so
  let wakeSleep = null;
  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const f = yielded.shift(); if (f) f(); };

  function sleep(us, wakeOnInput) {
    return new Promise((resolve) => {
      let done = false, timer = 0;
      const finish = () => {
        if (done) return;
        done = true;
        if (timer) clearTimeout(timer);
        if (wakeSleep === finish) wakeSleep = null;
        resolve();
      };
      if (wakeOnInput) wakeSleep = finish;
      if (us === 0) {
        yielded.push(finish);
        channel.port2.postMessage(0);
      } else if (us > 0) {
        timer = setTimeout(finish, us / 1000);
      }
    });
  }
  function wake() { if (wakeSleep) wakeSleep(); }

  // ---- the screen
  let imageData = null, imageBuffer = null;
  let frozen = null;  // the blink phase the test hook froze
  let blinkTimer = 0;
  // Blinking characters: the canvas shows them on; over the blinking cells'
  // rectangle an animated image (#blink, blink.js) shows them off in every
  // other half period. The browser runs the animation by itself: at rest
  // nothing is drawn anew and no script runs.
  const overlay = document.getElementById('blink');
  let overlayRect = null, overlayUrl = null;

  const cursorPhase = () => (frozen ? frozen.cursor : Math.floor(performance.now() / CURSOR_HALF_MS) % 2 === 0);

  // Draws what changed for the phase given; the rectangle drawn (or null) and
  // the reply's blink bits.
  function paintPhase(characters, cursor) {
    const r = mod._vp_web_paint(characters ? 1 : 0, cursor ? 1 : 0) >> 2;
    const h = mod.HEAP32;
    const rect = h[r + 2] > 0 && h[r + 3] > 0 ? { x: h[r], y: h[r + 1], w: h[r + 2], h: h[r + 3] } : null;
    if (rect && (!imageData || imageBuffer !== mod.HEAPU8.buffer)) {
      imageBuffer = mod.HEAPU8.buffer;
      imageData = new ImageData(new Uint8ClampedArray(imageBuffer, mod._vp_web_pixels(), WIDTH * HEIGHT * 4),
        WIDTH, HEIGHT);
    }
    return { rect, blinking: h[r + 4] };
  }

  // changed: the screen may have changed (false: only the cursor blinks).
  function paint(changed = true) {
    if (!mod) return;
    const cursor = cursorPhase();
    const shown = paintPhase(frozen ? frozen.characters : true, cursor);
    const r = shown.rect;
    if (r) {
      ctx.putImageData(imageData, 0, 0, r.x, r.y, r.w, r.h);
      if (firstFrameMs === null) firstFrameMs = performance.now();
    }
    // Frozen, the canvas alone shows the phase asked for.
    const blinks = !frozen && (shown.blinking & 1) !== 0;
    if (blinks && (changed || !overlayRect)) {
      // The blinking cells off: only they differ from what was just drawn;
      // then on again, as the canvas shows them.
      const off = paintPhase(false, cursor).rect;
      if (off) {
        const rgba = new Uint8Array(off.w * off.h * 4);
        const px = mod.HEAPU8, base = mod._vp_web_pixels();
        for (let y = 0; y < off.h; ++y) {
          const from = base + ((off.y + y) * WIDTH + off.x) * 4;
          rgba.set(px.subarray(from, from + off.w * 4), y * off.w * 4);
        }
        if (overlayUrl) URL.revokeObjectURL(overlayUrl);
        overlayUrl = URL.createObjectURL(vpBlink.image(rgba, off.w, off.h));
        overlay.src = overlayUrl;
        overlayRect = off;
        placeOverlay();
        paintPhase(true, cursor);
      }
    }
    if (!blinks) overlayRect = null;
    overlay.hidden = !blinks || overlayRect === null;
    armBlink(shown.blinking & 2);
  }

  // Over its cells, wherever and however large the screen is (view.js fires
  // 'vp-fit' when it sizes the screen anew).
  function placeOverlay() {
    if (!overlayRect) return;
    const sx = canvas.clientWidth / WIDTH, sy = canvas.clientHeight / HEIGHT;
    overlay.style.left = (canvas.offsetLeft + overlayRect.x * sx) + 'px';
    overlay.style.top = (canvas.offsetTop + overlayRect.y * sy) + 'px';
    overlay.style.width = (overlayRect.w * sx) + 'px';
    overlay.style.height = (overlayRect.h * sy) + 'px';
    overlay.style.imageRendering = canvas.style.imageRendering;
  }
  canvas.addEventListener('vp-fit', placeOverlay);

  // A timer only while the cursor blinks: at rest in a menu, none.
  function armBlink(cursorBlinks) {
    if (blinkTimer || frozen || !cursorBlinks) return;
    const next = CURSOR_HALF_MS - (performance.now() % CURSOR_HALF_MS);
    blinkTimer = setTimeout(() => { blinkTimer = 0; paint(false); }, next + 1);
  }

  // The program changed the screen: the text mirror (mirror.js) reads it.
  const screenChanged = new CustomEvent('vp-screen', {
    detail: { text: () => (mod ? textOf(mod._vp_web_screen_text()) : '') } });
  // (The canvas's size on the page is view.js's.)

  // ---- the speaker: a square wave whose frequency changes at the tones'
  // emulated times, mapped onto the AudioContext's clock
  const audio = {
    ctx: null, osc: null, gain: null, master: null, emuBase: 0, audioBase: 0,
    muted: false,
    start() {
      // A context the browser closed (or one that failed) is made again.
      if (this.ctx && this.ctx.state === 'closed') this.ctx = null;
      if (this.ctx) { if (this.ctx.state === 'suspended') this.ctx.resume(); return; }
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      this.ctx = new AC();
      this.master = this.ctx.createGain();
      this.master.gain.value = this.muted ? 0 : 1;
      this.master.connect(this.ctx.destination);
      this.gain = this.ctx.createGain();
      this.gain.gain.value = 0;
      this.gain.connect(this.master);
      this.osc = this.ctx.createOscillator();
      this.osc.type = 'square';
      this.osc.connect(this.gain);
      this.osc.start();
    },
    // The audio time of an emulated time; the two clocks are tied again when
    // the tone would fall in the past or too far ahead.
    when(atUs) {
      const now = this.ctx.currentTime;
      let t = this.audioBase + (atUs - this.emuBase) / 1e6;
      if (t < now || t > now + 0.5) {
        this.emuBase = atUs;
        this.audioBase = now + 0.03;
        t = this.audioBase;
      }
      return t;
    },
    tone(hz, atUs) {
      if (!this.ctx || this.ctx.state !== 'running') return;
      const t = this.when(atUs);
      if (hz > 0) {
        this.osc.frequency.setValueAtTime(hz, t);
        this.gain.gain.setValueAtTime(0.06, t);
      } else {
        this.gain.gain.setValueAtTime(0, t);
      }
    },
    bell(atUs) {
      if (!this.ctx || this.ctx.state !== 'running') return;
      const t = this.when(atUs);
      const o = this.ctx.createOscillator(), g = this.ctx.createGain();
      o.type = 'square';
      o.frequency.value = 800;
      g.gain.value = 0.06;
      o.connect(g);
      g.connect(this.master);
      o.start(t);
      o.stop(t + 0.12);
    },
    mute(on) {
      this.muted = on;
      if (this.master) this.master.gain.setValueAtTime(on ? 0 : 1, this.ctx.currentTime);
    },
  };
  // The mute setting is remembered from visit to visit.
  const muteBox = document.getElementById('mute');
  const remembered = (key) => { try { return localStorage.getItem(key); } catch (e) { return null; } };
  const remember = (key, value) => { try { localStorage.setItem(key, value); } catch (e) { /* private mode */ } };
  muteBox.checked = remembered('vp.mute') === '1';
  audio.muted = muteBox.checked;
  muteBox.addEventListener('change', () => { audio.mute(muteBox.checked); remember('vp.mute', muteBox.checked ? '1' : '0'); });

  // ---- keyboard, paste and mouse

  // Calls fn with the strings copied into the module's memory as UTF-8. (Not
  // ccall: while the program sleeps, ccall takes every call for an
  // asynchronous one and would take over the running program's completion.)
  const encoder = new TextEncoder();
  function withStrings(strings, fn) {
    const ptrs = strings.map((str) => {
      const bytes = encoder.encode(str);
      const ptr = mod._malloc(bytes.length + 1);
      mod.HEAPU8.set(bytes, ptr);
      mod.HEAPU8[ptr + bytes.length] = 0;
      return ptr;
    });
    try {
      return fn(...ptrs);
    } finally {
      for (const ptr of ptrs) mod._free(ptr);
    }
  }
  // The keys, paste, mouse and touch (web/input.js).
  const input = VpInput.attach({
    canvas,
    box: document.getElementById('screen-box'),
    panel: document.getElementById('panel'),
    module: () => mod,
    running: () => running,
    wake,
    activate: () => audio.start(),
    withStrings,
    // A paste longer than the program takes is cut; the status line says so
    // (the emulated screen stays the program's).
    pasteCut: (total, typed) => {
      statusLine.textContent = 'Вставка обрезана, введено знаков: ' + typed + ' из ' + total + '.';
    },
  });

  // ---- printer panel and downloads
  const printerState = () => Number(document.querySelector('input[name=printer]:checked').value);
  for (const r of document.querySelectorAll('input[name=printer]')) {
    r.addEventListener('change', () => { if (mod) { mod._vp_web_printer_state(printerState()); wake(); } });
  }
  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  function bytesOf(ptr) {
    const len = mod.HEAP32[mod._vp_web_reply() >> 2];
    return mod.HEAPU8.slice(ptr, ptr + len);
  }
  const textOf = (ptr) => new TextDecoder().decode(bytesOf(ptr));
  const printed = (utf8) => bytesOf(mod._vp_web_printed(utf8 ? 1 : 0));
  document.getElementById('download-printer').addEventListener('click', () => {
    if (mod) download('LPT1.TXT', printed(document.getElementById('encoding').value === '1'));
  });
  const recordButton = document.getElementById('download-record');
  recordButton.addEventListener('click', () => {
    try { download('RECORD.DEM', mod.FS.readFile('/tmp/RECORD.DEM')); } catch (err) { /* nothing recorded */ }
  });

  // ---- runs
  function chosenMode() { return document.querySelector('input[name=mode]:checked').value; }

  async function start() {
    endBox.hidden = true;
    frozen = null;
    runMode = chosenMode();
    const fast = document.getElementById('fast').checked;
    const flags = (fast ? 1 : 0) | (runMode === 'play' ? 2 : 0) | (runMode === 'record' ? 4 : 0);
    // A delay that is not a whole number of ms (0..65535) keeps the default.
    const delayText = params.get('playback-delay');
    const delay = /^\d{1,5}$/.test(delayText || '') && Number(delayText) <= 65535 ? Number(delayText) : -1;
    mod._vp_web_printer_state(printerState());
    running = true;
    exitCode = null;
    ++runs;
    statusLine.textContent = runMode === 'play' ? 'Показ идёт сам; Ctrl-C прервёт его.' : 'Работает. Щёлкните по экрану, чтобы вводить.';
    input.focus();
    const code = await mod.ccall('vp_web_run', 'number', ['number', 'number'], [flags, delay], { async: true });
    running = false;
    exitCode = code;
    input.refreshPointer();
    paint();
    document.getElementById('end-text').textContent = 'Программа завершилась, код выхода ' + code + '.';
    document.getElementById('transcript').textContent = textOf(mod._vp_web_transcript());
    statusLine.textContent = 'Завершилась (код ' + code + ').';
    recordButton.disabled = runMode !== 'record';
    endBox.hidden = false;
    document.getElementById('restart').focus();
  }
  document.getElementById('restart').addEventListener('click', () => { start(); });

  // The page's query may preset the options (the tests use it): fast=1, mode=play|record|live.
  if (params.get('fast') === '1') document.getElementById('fast').checked = true;
  for (const r of document.querySelectorAll('input[name=mode]')) {
    if (r.value === params.get('mode')) r.checked = true;
  }

  // ---- the test hook
  window.vpTest = {
    state: () => ({ loaded: !!mod, running, exitCode, runs, firstFrameMs }),
    screenText: () => (mod ? textOf(mod._vp_web_screen_text()) : ''),
    cells: () => { const p = mod._vp_web_video(); return p ? Array.from(mod.HEAPU8.subarray(p, p + 4000)) : []; },
    cursor: () => { const r = mod._vp_web_cursor() >> 2; const h = mod.HEAP32; return { col: h[r], row: h[r + 1], visible: !!h[r + 2] }; },
    tones: () => {
      const p = mod._vp_web_tones() >> 2;
      const n = mod.HEAP32[mod._vp_web_reply() >> 2];
      const out = [];
      for (let i = 0; i < n; ++i) out.push([mod.HEAP32[p + 2 * i], mod.HEAP32[p + 2 * i + 1]]);
      return out;
    },
    printed: (utf8) => Array.from(printed(utf8)),
    stats: () => {
      const r = mod._vp_web_stats() >> 2; const h = mod.HEAP32;
      return { emulatedMs: h[r], naps: h[r + 1], bells: h[r + 2], keysWaiting: h[r + 3], running: !!h[r + 4] };
    },
    // Freezes the blink (characters and cursor shown or not) and draws the
    // screen anew; freezeBlink(null) lets it run again.
    freezeBlink: (characters, cursor) => {
      frozen = characters === null ? null : { characters: !!characters, cursor: !!cursor };
      mod._vp_web_repaint_all();
      paint();
    },
    // The mean time of drawing the whole screen anew, over n draws.
    fullFrameMs: (n) => {
      const t0 = performance.now();
      for (let i = 0; i < n; ++i) { mod._vp_web_repaint_all(); paint(); }
      return (performance.now() - t0) / n;
    },
    audioContext: () => audio.ctx,
    recordingBytes: () => { try { return Array.from(mod.FS.readFile('/tmp/RECORD.DEM')); } catch (e) { return null; } },
    start,
  };

  // ---- loading
  createVpdemo({
    vpPage: {
      nowUs: () => performance.now() * 1000,
      sleep,
      present: () => { paint(); canvas.dispatchEvent(screenChanged); },
      tone: (hz, atUs) => audio.tone(hz, atUs),
      bell: (atUs) => audio.bell(atUs),
    },
    locateFile: (path) => path,
  }).then((m) => {
    mod = m;
    start();
  }).catch((err) => {
    statusLine.textContent = 'Не удалось загрузить программу: ' + err;
  });
})();

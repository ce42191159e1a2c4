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

  function blinkPhase() {
    if (frozen) return frozen;
    const t = performance.now();
    return {
      characters: Math.floor(t / CHARACTERS_HALF_MS) % 2 === 0,
      cursor: Math.floor(t / CURSOR_HALF_MS) % 2 === 0,
    };
  }

  function paint() {
    if (!mod) return;
    const p = blinkPhase();
    const r = mod._vp_web_paint(p.characters ? 1 : 0, p.cursor ? 1 : 0) >> 2;
    const h = mod.HEAP32;
    const x = h[r], y = h[r + 1], w = h[r + 2], hh = h[r + 3], blinking = h[r + 4];
    if (w > 0 && hh > 0) {
      const ptr = mod._vp_web_pixels();
      if (!imageData || imageBuffer !== mod.HEAPU8.buffer) {
        imageBuffer = mod.HEAPU8.buffer;
        imageData = new ImageData(new Uint8ClampedArray(imageBuffer, ptr, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
      }
      ctx.putImageData(imageData, 0, 0, x, y, w, hh);
      if (firstFrameMs === null) firstFrameMs = performance.now();
    }
    armBlink(blinking);
  }

  // A timer only while something on the screen blinks: at rest, none.
  function armBlink(blinking) {
    if (blinkTimer || frozen || !blinking) return;
    const t = performance.now();
    let next = Infinity;
    if (blinking & 1) next = Math.min(next, CHARACTERS_HALF_MS - (t % CHARACTERS_HALF_MS));
    if (blinking & 2) next = Math.min(next, CURSOR_HALF_MS - (t % CURSOR_HALF_MS));
    blinkTimer = setTimeout(() => { blinkTimer = 0; paint(); }, next + 1);
  }

  // Whole multiples of 720x400 device pixels, as large as the window allows,
  // drawn sharp; in a window narrower than one (a phone), the width of the
  // window, drawn smooth. The panel goes beside the screen where it fits,
  // else under it.
  function fitScreen() {
    const dpr = window.devicePixelRatio || 1;
    // The layout's width, not the visual viewport's: a phone's browser zooms
    // out to show content wider than the window.
    const width = Math.min(window.innerWidth, document.documentElement.clientWidth);
    const beside = (width - 300) * dpr >= WIDTH;
    const room = (width - (beside ? 300 : 24)) * dpr;
    const roomY = Math.max(HEIGHT, (window.innerHeight - 24) * dpr);
    let scale = Math.max(1, Math.floor(Math.min(room / WIDTH, roomY / HEIGHT)));
    if (room < WIDTH) scale = Math.max(room, 1) / WIDTH;
    canvas.style.width = (WIDTH * scale / dpr) + 'px';
    canvas.style.height = (HEIGHT * scale / dpr) + 'px';
    canvas.classList.toggle('smooth', scale < 1);
  }
  window.addEventListener('resize', fitScreen);
  fitScreen();

  // ---- the speaker: a square wave whose frequency changes at the tones'
  // emulated times, mapped onto the AudioContext's clock
  const audio = {
    ctx: null, osc: null, gain: null, master: null, emuBase: 0, audioBase: 0,
    muted: false,
    start() {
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
  const muteBox = document.getElementById('mute');
  muteBox.addEventListener('change', () => audio.mute(muteBox.checked));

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
    const delay = params.has('playback-delay') ? Number(params.get('playback-delay')) : -1;
    mod._vp_web_printer_state(printerState());
    running = true;
    exitCode = null;
    ++runs;
    statusLine.textContent = runMode === 'play' ? 'Показ идёт сам; любая клавиша прервёт его.' : 'Работает. Щёлкните по экрану, чтобы вводить.';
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
    recordingBytes: () => { try { return Array.from(mod.FS.readFile('/tmp/RECORD.DEM')); } catch (e) { return null; } },
    start,
  };

  // ---- loading
  createVpdemo({
    vpPage: {
      nowUs: () => performance.now() * 1000,
      sleep,
      present: paint,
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

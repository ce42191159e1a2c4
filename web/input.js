// The page's input: the keyboard, paste, text from input methods and phone
// keyboards, the mouse and touch over the PC's screen, and the way the focus
// leaves the screen.
//
// Keys and text arrive at a hidden text area laid over the screen, as browser
// terminals take them: a focused, editable element is what every browser
// pastes into (Shift-Insert, Ctrl-Shift-V, the context menu), what an input
// method composes into and what opens a phone's on-screen keyboard. The PC's
// keys are still read from the key events (the web machine's key map decides
// which are the PC's; Ctrl-V stays the PC's 16h); text that comes without a
// key the PC reads (a composition, an on-screen keyboard) is typed a key per
// character. A paste goes to the machine whole, which types it by the paste
// rules it shares with the terminal (cut at its limit, ended by a key typed).
//
// Tab and Shift-Tab are the PC's; Alt-P moves the focus to the panel, and the
// status line says so while the screen has the focus. A click on the panel
// gives the focus back to the screen, so that the next arrow keys are the
// PC's again and not a radio button's.
//
// The program reads the mouse as motion (the driver's thresholds around its
// rest point make keys of it) and the PC shows no pointer, so while the
// program reads the mouse the browser's pointer is hidden over the screen.
// On touch devices a row of PC keys sits under the screen, a tap is a click
// of the left button, a swipe an arrow key, and a keyboard button opens the
// on-screen keyboard.
'use strict';
window.VpInput = (() => {
  const COLUMNS = 80, ROWS = 25;
  const SWIPE_PX = 30;  // a touch that moves this far is a swipe, not a tap
  const LONG_PRESS_MS = 500;  // a touch held this long is the browser's (its menu: Paste)
  const FOCUS_OUT_HINT = 'Alt-P — к панели (Tab и Shift-Tab — клавиши PC).';

  // opts: canvas, box (the screen's box), panel, module() (the running
  // module or null), running(), wake(), activate() (a user's gesture: the
  // speaker may start), withStrings(strings, fn), pasteCut(total, typed).
  function attach(opts) {
    const { canvas, box, panel } = opts;
    const mod = () => opts.module();
    const live = () => mod() && opts.running();

    const area = document.createElement('textarea');
    area.id = 'screen-input';
    area.setAttribute('aria-label', canvas.getAttribute('aria-label') || '');
    area.setAttribute('autocomplete', 'off');
    area.setAttribute('autocorrect', 'off');
    area.setAttribute('autocapitalize', 'off');
    area.setAttribute('spellcheck', 'false');
    area.setAttribute('enterkeyhint', 'enter');
    box.insertBefore(area, canvas);
    // Scripts (and the tests) that focus the canvas mean the screen.
    canvas.addEventListener('focus', () => area.focus());

    const hint = document.createElement('p');
    hint.id = 'focus-hint';
    hint.textContent = FOCUS_OUT_HINT;
    hint.hidden = true;
    const status = document.getElementById('status');
    if (status) status.after(hint);

    function fit() {
      area.style.width = canvas.offsetWidth + 'px';
      area.style.height = canvas.offsetHeight + 'px';
    }
    new ResizeObserver(fit).observe(canvas);
    fit();

    function sendKey(key, code, mods) {
      if (!live()) return false;
      const taken = opts.withStrings([key, code], (k, c) => mod()._vp_web_key(k, c, mods));
      if (taken) opts.wake();
      return !!taken;
    }
    function type(text) {
      if (!live() || !text) return;
      opts.withStrings([text], (t) => mod()._vp_web_type(t));
      opts.wake();
    }
    function paste(text) {
      if (!live() || !text) return;
      if (opts.withStrings([text], (t) => mod()._vp_web_paste(t))) {
        const r = mod()._vp_web_reply() >> 2;
        opts.pasteCut(mod().HEAP32[r], mod().HEAP32[r + 1]);
      }
      opts.wake();
    }

    // ---- keys
    function firstPanelControl() {
      return panel.querySelector('input:not([disabled]), button:not([disabled]), select, summary');
    }
    area.addEventListener('keydown', (e) => {
      opts.activate();
      if (e.altKey && !e.ctrlKey && !e.metaKey && e.code === 'KeyP') {
        e.preventDefault();
        const to = firstPanelControl();
        if (to) to.focus();
        return;
      }
      // Keys that an input method or an on-screen keyboard is composing
      // with: their text comes as input.
      if (e.isComposing || e.keyCode === 229) return;
      const mods = (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.shiftKey ? 4 : 0) | (e.metaKey ? 8 : 0);
      if (sendKey(e.key, e.code, mods)) e.preventDefault();
    });
    area.addEventListener('input', (e) => {
      if (e.isComposing || e.inputType === 'insertCompositionText') return;
      if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
        type('\n');
      } else if (e.inputType === 'deleteContentBackward') {
        sendKey('Backspace', 'Backspace', 0);
      } else if (e.data) {
        type(e.data);
      }
      area.value = '';
    });
    area.addEventListener('compositionend', (e) => {
      type(e.data);
      area.value = '';
    });
    area.addEventListener('paste', (e) => {
      e.preventDefault();
      opts.activate();
      const data = e.clipboardData || window.clipboardData;
      paste(data ? data.getData('text/plain') || data.getData('text') : '');
    });
    area.addEventListener('focus', () => { hint.hidden = false; });
    area.addEventListener('blur', () => { hint.hidden = true; });

    // ---- the mouse
    function refreshPointer() {
      area.style.cursor = live() && mod()._vp_web_mouse_read() ? 'none' : 'default';
    }
    function cellOf(e) {
      const r = canvas.getBoundingClientRect();
      return [
        Math.min(COLUMNS - 1, Math.max(0, Math.floor((e.clientX - r.left) * COLUMNS / r.width))),
        Math.min(ROWS - 1, Math.max(0, Math.floor((e.clientY - r.top) * ROWS / r.height))),
      ];
    }
    function feed(col, row, buttons) {
      if (!live()) return;
      mod()._vp_web_pointer(col, row, buttons);
      opts.wake();
    }
    function pointer(e) {
      refreshPointer();
      // Shift with the right button is the browser's own menu (Paste).
      if (e.shiftKey && (e.button === 2 || (e.buttons & 2))) return;
      const [col, row] = cellOf(e);
      feed(col, row, e.buttons & 3);
    }
    area.addEventListener('mousemove', pointer);
    area.addEventListener('mouseenter', refreshPointer);
    area.addEventListener('mousedown', (e) => {
      opts.activate();
      area.focus({ preventScroll: true });
      pointer(e);
      if (!(e.shiftKey && e.button === 2)) e.preventDefault();
    });
    area.addEventListener('mouseup', pointer);
    area.addEventListener('mouseleave', () => feed(-1, 0, 0));
    let lastPointer = 'mouse';
    area.addEventListener('contextmenu', (e) => {
      if (!e.shiftKey && lastPointer !== 'touch') e.preventDefault();
    });

    // ---- touch: a tap is a click of the left button where it is; a swipe
    // is an arrow key; a long press is left to the browser. The tap starts a
    // new track, so it moves nothing.
    let touchStart = null;
    area.addEventListener('pointerdown', (e) => {
      lastPointer = e.pointerType;
      if (e.pointerType !== 'touch') return;
      opts.activate();
      touchStart = { x: e.clientX, y: e.clientY, id: e.pointerId, at: performance.now() };
      e.preventDefault();  // no mouse events made of the touch
    });
    area.addEventListener('pointerup', (e) => {
      if (e.pointerType !== 'touch' || !touchStart || touchStart.id !== e.pointerId) return;
      const start = touchStart;
      touchStart = null;
      const dx = e.clientX - start.x, dy = e.clientY - start.y;
      if (Math.max(Math.abs(dx), Math.abs(dy)) >= SWIPE_PX) {
        const key = Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? 'ArrowRight' : 'ArrowLeft')
          : (dy > 0 ? 'ArrowDown' : 'ArrowUp');
        sendKey(key, key, 0);
        return;
      }
      if (performance.now() - start.at > LONG_PRESS_MS) return;  // the browser's menu
      const [col, row] = cellOf(e);
      feed(-1, 0, 0);
      feed(col, row, 1);
      feed(col, row, 0);
      feed(-1, 0, 0);
    });
    area.addEventListener('pointercancel', () => { touchStart = null; });

    // ---- the row of PC keys on touch devices
    const touchDevice = (window.matchMedia && matchMedia('(pointer: coarse)').matches)
      || navigator.maxTouchPoints > 0;
    let row = null;
    if (touchDevice) {
      row = document.createElement('div');
      row.id = 'key-row';
      const fkeys = document.createElement('div');
      fkeys.id = 'function-keys';
      fkeys.hidden = true;
      const button = (label, title, action) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.title = title;
        // The focus stays where it is: an open on-screen keyboard stays open.
        b.addEventListener('mousedown', (e) => e.preventDefault());
        // A touch acts when the finger lifts, at once: the click a browser
        // makes of a tap comes late or, right after a swipe, not at all.
        let touchedAt = -Infinity;
        b.addEventListener('pointerup', (e) => {
          if (e.pointerType !== 'touch') return;
          touchedAt = performance.now();
          opts.activate();
          action();
        });
        b.addEventListener('click', () => {
          if (performance.now() - touchedAt < 1000) return;  // the tap's own click
          opts.activate();
          action();
        });
        return b;
      };
      const pcKey = (label, title, key) => button(label, title, () => sendKey(key, key, 0));
      for (const [label, title, key] of [
        ['Esc', 'Esc', 'Escape'], ['←', 'Влево', 'ArrowLeft'], ['↑', 'Вверх', 'ArrowUp'],
        ['↓', 'Вниз', 'ArrowDown'], ['→', 'Вправо', 'ArrowRight'], ['Enter', 'Enter', 'Enter'],
        ['Ins', 'Insert', 'Insert'], ['Del', 'Delete', 'Delete'], ['PgUp', 'Page Up', 'PageUp'],
        ['PgDn', 'Page Down', 'PageDown'], ['Tab', 'Tab', 'Tab'],
      ]) row.append(pcKey(label, title, key));
      const fToggle = button('F1–F10', 'Функциональные клавиши', () => {
        fkeys.hidden = !fkeys.hidden;
        fToggle.setAttribute('aria-expanded', String(!fkeys.hidden));
      });
      fToggle.setAttribute('aria-expanded', 'false');
      row.append(fToggle);
      row.append(button('⌨', 'Клавиатура телефона', () => area.focus()));
      for (let f = 1; f <= 10; ++f) fkeys.append(pcKey('F' + f, 'F' + f, 'F' + f));
      row.append(fkeys);
      canvas.after(row);
    }

    // ---- the panel: a click there gives the focus back to the screen
    let pointerInPanel = false;
    panel.addEventListener('pointerdown', () => { pointerInPanel = true; });
    panel.addEventListener('keydown', () => { pointerInPanel = false; });
    const back = () => { if (pointerInPanel && opts.running()) area.focus({ preventScroll: true }); };
    panel.addEventListener('click', (e) => {
      if (e.target.closest('select')) return;  // a list stays open to choose from
      if (e.detail > 0) back();
    });
    panel.addEventListener('change', (e) => { if (e.target.tagName === 'SELECT') back(); });

    return {
      area,
      focus: () => area.focus({ preventScroll: true }),
      touchDevice,
      refreshPointer,
    };
  }
  return { attach };
})();

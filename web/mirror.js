// The screen as text, for screen readers and for copying: the 25 rows of the
// PC's screen mirrored in a region that assistive technology reads (#mirror,
// one element a row, UTF-8 from code page 866), the rows that changed
// announced politely (#mirror-news, at most one announcement a second), and
// the panel's button that copies the 25 rows to the clipboard.
//
// The page script (vp.js) fires 'vp-screen' on the canvas when the program
// has changed the screen, with detail.text(): the 25 rows joined by '\n'.
'use strict';
(() => {
  const ROWS = 25;
  const ANNOUNCE_MS = 1000;
  const canvas = document.getElementById('screen');
  const mirror = document.getElementById('mirror');
  const news = document.getElementById('mirror-news');
  const copyButton = document.getElementById('copy-text');
  const copyNote = document.getElementById('copy-note');

  const rowsOf = (text) => {
    const rows = text.split('\n').slice(0, ROWS).map((r) => r.replace(/\s+$/u, ''));
    while (rows.length < ROWS) rows.push('');
    return rows;
  };

  const rowElements = [];
  for (let i = 0; i < ROWS; ++i) {
    const row = document.createElement('div');
    mirror.appendChild(row);
    rowElements.push(row);
  }

  let readText = null;  // the latest detail.text
  let shown = new Array(ROWS).fill('');
  let changed = new Set();  // rows changed since the last announcement
  let updateTimer = 0, announceTimer = 0, lastAnnounce = -Infinity;

  // The rows are read again at most every 200 ms: a burst of changes (a
  // window exploding open) costs one read.
  function update() {
    updateTimer = 0;
    if (!readText) return;
    const rows = rowsOf(readText());
    rows.forEach((r, i) => {
      if (r === shown[i]) return;
      rowElements[i].textContent = r;
      changed.add(i);
    });
    shown = rows;
    if (changed.size && !announceTimer) {
      announceTimer = setTimeout(announce, Math.max(0, lastAnnounce + ANNOUNCE_MS - performance.now()));
    }
  }

  function announce() {
    announceTimer = 0;
    lastAnnounce = performance.now();
    const said = [...changed].sort((a, b) => a - b).map((i) => shown[i]).filter((r) => r.trim());
    changed = new Set();
    news.textContent = said.join('\n');
  }

  canvas.addEventListener('vp-screen', (e) => {
    readText = e.detail.text;
    if (!updateTimer) updateTimer = setTimeout(update, 200);
  });

  // ---- the copy button
  async function copyText() {
    const text = readText ? rowsOf(readText()).join('\n') + '\n' : '';
    try {
      await navigator.clipboard.writeText(text);
    } catch (err) {
      // No clipboard API (an insecure origin) or no permission: the old way.
      const area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      const ok = document.execCommand('copy');
      area.remove();
      if (!ok) {
        copyNote.textContent = 'Не удалось скопировать.';
        return;
      }
    }
    copyNote.textContent = 'Скопировано строк: ' + ROWS + '.';
  }
  copyButton.addEventListener('click', () => {
    copyText();
    canvas.focus();
  });

  window.vpMirror = { rows: () => rowElements.map((r) => r.textContent), update };
})();

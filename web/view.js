// The screen's size on the page. Whole multiples of 720x400 device pixels
// keep every stroke of the font even; "fit" fills the room (smoothed where no
// whole multiple fits). The choice is remembered. The size is worked out
// again when the window's size or its pixel ratio changes (a window moved to
// another monitor changes only the ratio), and in and out of full screen.
'use strict';
(() => {
  const WIDTH = 720, HEIGHT = 400;
  const canvas = document.getElementById('screen');
  const box = document.getElementById('screen-box');
  const fitChoice = document.getElementById('fit');
  const fullButton = document.getElementById('full-screen');

  const remembered = (() => { try { return localStorage.getItem('vp.fit'); } catch (e) { return null; } })();
  if (remembered === 'fit' || remembered === 'whole') fitChoice.value = remembered;

  const fullScreen = () => document.fullscreenElement === box || document.webkitFullscreenElement === box;

  function fitScreen() {
    const dpr = window.devicePixelRatio || 1;
    let roomX, roomY;
    if (fullScreen()) {
      [roomX, roomY] = [window.innerWidth, window.innerHeight];
    } else {
      // The layout's width, not the visual viewport's: a phone's browser
      // zooms out to show content wider than the window. The panel goes
      // beside the screen where it fits, else under it.
      const width = Math.min(window.innerWidth, document.documentElement.clientWidth);
      roomX = (width - 300) * dpr >= WIDTH ? width - 300 : width - 24;
      roomY = window.innerHeight - 24;
    }
    const most = Math.min(roomX * dpr / WIDTH, roomY * dpr / HEIGHT);
    const whole = Math.max(1, Math.floor(most));
    let scale = fitChoice.value === 'fit' && most > 0 ? most : whole;
    // Narrower than one whole multiple (a phone): the width of the window.
    if (roomX * dpr < WIDTH) scale = Math.max(roomX * dpr, 1) / WIDTH;
    canvas.style.width = (WIDTH * scale / dpr) + 'px';
    canvas.style.height = (HEIGHT * scale / dpr) + 'px';
    const smooth = !Number.isInteger(scale);
    canvas.style.imageRendering = smooth ? 'auto' : '';
    canvas.classList.toggle('smooth', smooth);
    canvas.dispatchEvent(new Event('vp-fit'));  // the blink's overlay follows (vp.js)
  }

  // A media query on the present ratio fires once when it changes; then a
  // new one watches the new ratio. The refit waits for the next frame: when
  // the query (or a resize) fires, devicePixelRatio may still be the old one.
  let resolution = null, refit = 0;
  function watchResolution() {
    if (resolution) resolution.removeEventListener('change', later);
    resolution = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    resolution.addEventListener('change', later);
  }
  function later() {
    if (!refit) refit = requestAnimationFrame(() => { refit = 0; fitScreen(); watchResolution(); });
  }

  window.addEventListener('resize', later);
  watchResolution();
  // The screen's size in device pixels changes with the ratio too: where the
  // browser reports it, that is seen even when no resize and no query fires.
  if (window.ResizeObserver) {
    try {
      new ResizeObserver(later).observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) { /* not reported here: the query and resizes remain */ }
  }
  fitChoice.addEventListener('change', () => {
    try { localStorage.setItem('vp.fit', fitChoice.value); } catch (e) { /* private mode */ }
    fitScreen();
    canvas.focus();
  });

  // Full screen: the screen's box alone; in Chromium ESC stays the PC's
  // (keyboard lock: holding ESC leaves full screen), elsewhere ESC leaves it.
  fullButton.addEventListener('click', () => {
    const enter = box.requestFullscreen || box.webkitRequestFullscreen;
    if (!enter) return;
    Promise.resolve(enter.call(box)).then(() => {
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
    }).catch(() => {});
    canvas.focus();
  });
  const onFullScreen = () => {
    if (!fullScreen() && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    fitScreen();
    canvas.focus();
  };
  document.addEventListener('fullscreenchange', onFullScreen);
  document.addEventListener('webkitfullscreenchange', onFullScreen);
  if (!(box.requestFullscreen || box.webkitRequestFullscreen)) fullButton.hidden = true;

  fitScreen();
})();

// The blink of the screen's blinking characters as an animated PNG: two
// frames, the first transparent (the characters shown, on the canvas below),
// the second the characters' cells as the VGA shows them off, each for half
// of the VGA's blink period (16 frames at 70 Hz). The browser runs an
// animated image by itself, with no script and no redraw of the page, so the
// blink costs nearly nothing at rest. vpBlink.image(rgba, width, height)
// gives the image's bytes.
'use strict';
window.vpBlink = (() => {
  // 16 VGA frames (228.3 ms) as a fraction of a second: 14961 / 65535.
  const DELAY_NUM = 14961, DELAY_DEN = 65535;

  const crcTable = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }
  function crc32(bytes, start, end) {
    let c = 0xffffffff;
    for (let i = start; i < end; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  // The zlib stream of the rows (filter 0 before each), in stored blocks:
  // the image is small and made once for each change of the screen.
  function zlibStored(raw) {
    const blocks = Math.max(1, Math.ceil(raw.length / 65535));
    const out = new Uint8Array(2 + raw.length + 5 * blocks + 4);
    out[0] = 0x78; out[1] = 0x01;
    let o = 2;
    for (let b = 0; b < blocks; ++b) {
      const start = b * 65535, len = Math.min(65535, raw.length - start);
      out[o++] = b === blocks - 1 ? 1 : 0;
      out[o++] = len & 0xff; out[o++] = len >> 8;
      out[o++] = ~len & 0xff; out[o++] = (~len >> 8) & 0xff;
      out.set(raw.subarray(start, start + len), o);
      o += len;
    }
    let a = 1, d = 0;
    for (let i = 0; i < raw.length; ++i) { a = (a + raw[i]) % 65521; d = (d + a) % 65521; }
    const adler = ((d << 16) | a) >>> 0;
    out[o++] = adler >>> 24; out[o++] = (adler >>> 16) & 0xff; out[o++] = (adler >>> 8) & 0xff; out[o++] = adler & 0xff;
    return out;
  }

  function image(rgba, width, height) {
    const rowBytes = width * 4 + 1;
    const empty = new Uint8Array(rowBytes * height);  // transparent black, filter 0
    const off = new Uint8Array(rowBytes * height);
    for (let y = 0; y < height; ++y) off.set(rgba.subarray(y * width * 4, (y + 1) * width * 4), y * rowBytes + 1);
    const chunks = [];
    let seq = 0;
    const u32 = (v) => [v >>> 24, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff];
    const chunk = (type, ...parts) => {
      const body = [];
      for (const p of parts) body.push(...(p instanceof Uint8Array ? [p] : [Uint8Array.from(p)]));
      const len = body.reduce((n, p) => n + p.length, 0);
      const c = new Uint8Array(12 + len);
      c.set(u32(len), 0);
      for (let i = 0; i < 4; ++i) c[4 + i] = type.charCodeAt(i);
      let o = 8;
      for (const p of body) { c.set(p, o); o += p.length; }
      c.set(u32(crc32(c, 4, 8 + len)), 8 + len);
      chunks.push(c);
    };
    const frameControl = () => chunk('fcTL', u32(seq++), u32(width), u32(height), u32(0), u32(0),
      [DELAY_NUM >> 8, DELAY_NUM & 0xff, DELAY_DEN >> 8, DELAY_DEN & 0xff, 0, 0]);
    chunks.push(Uint8Array.from([137, 80, 78, 71, 13, 10, 26, 10]));
    chunk('IHDR', u32(width), u32(height), [8, 6, 0, 0, 0]);
    chunk('acTL', u32(2), u32(0));  // two frames, shown for ever
    frameControl();
    chunk('IDAT', zlibStored(empty));
    frameControl();
    chunk('fdAT', u32(seq++), zlibStored(off));
    chunk('IEND');
    return new Blob(chunks, { type: 'image/png' });
  }

  return { image };
})();

// The service worker (sw.js): after one visit the page opens without a
// network, and the browser may offer to install it as an app. Browsers allow
// service workers only on HTTPS or on localhost; elsewhere the page works as
// before, online only.
'use strict';
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page works without it */ });
  });
}

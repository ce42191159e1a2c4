// The page's service worker: after one visit the page opens without a
// network. Network first: while the server answers, every file comes from it
// (a new build is what the next visit shows) and the answer is kept; without
// one, the kept copy is used. Each build has a cache of its own (VERSION, and
// the list of files kept at install, are written by make web); a new worker
// takes over at once and drops the older caches.
'use strict';
const VERSION = 'dev';
const FILES = [];
const CACHE = 'vendaris-page-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('vendaris-page-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// A file is kept under its address without the query (?mode=play and the
// like name no other file).
async function fromNetwork(request) {
  const url = new URL(request.url);
  url.search = '';
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    if (response.status === 200) await cache.put(url.href, response.clone());
    return response;
  } catch (err) {
    const kept = await cache.match(url.href);
    if (kept) return kept;
    throw err;
  }
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(fromNetwork(event.request));
});

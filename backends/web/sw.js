// The page's service worker: it keeps the page's files, so that after one visit
// the game loads and plays with no network. Each build writes this file with
// the hash of its files (backends/web/ServiceWorker.cmake): a new build is a
// new worker with a cache of its own, which takes over at once and drops the
// caches of the builds before it; the page says so, and its next load is the
// new build.
'use strict';

const kCache = 'zoklad-@ZOKLAD_PAGE_VERSION@';
const kFiles = [@ZOKLAD_PAGE_FILES@];

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, which may still hold the build before.
  event.waitUntil(caches.open(kCache)
      .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, {cache: 'reload'}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('zoklad-') && name !== kCache)
          .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The page's own files from the cache, whatever the address's query; anything
// else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((kept) => kept || fetch(request)));
});

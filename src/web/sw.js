// The page's service worker: it keeps the page, the program and the data
// packed into it in a cache of the browser's, so the menu runs offline once
// the page has been opened.
//
// The build names the cache by a digest of the files it keeps (cmake/
// web-worker.cmake writes it into this file): any change of the page, the
// program or the data makes a new worker, which the browser installs on the
// next visit; it fetches the new files into a cache of its own, takes over
// at once and removes the caches of older pages when it becomes active. The
// page open meanwhile runs on as it was loaded; the next visit gets the new
// one.
'use strict';

var kCachePrefix = 'vorne-menu-';
var kCache = kCachePrefix + '@VORNE_PAGE_VERSION@';
var kFiles = ['./', @VORNE_PAGE_FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(
    caches
      .open(kCache)
      .then(function (cache) {
        // From the server, not from the browser's HTTP cache, which may
        // hold the older page's files.
        return cache.addAll(kFiles.map(function (file) {
          return new Request(file, { cache: 'reload' });
        }));
      })
      .then(function () {
        return self.skipWaiting();
      }),
  );
});

self.addEventListener('activate', function (event) {
  event.waitUntil(
    caches
      .keys()
      .then(function (names) {
        return Promise.all(names
          .filter(function (name) {
            return name.indexOf(kCachePrefix) === 0 && name !== kCache;
          })
          .map(function (name) {
            return caches.delete(name);
          }));
      })
      .then(function () {
        return self.clients.claim();
      }),
  );
});

// The kept files from the cache (the page's address may carry settings:
// they are ignored in the match), anything else from the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(kCache).then(function (cache) {
      return cache.match(request, { ignoreSearch: true }).then(function (kept) {
        return kept || fetch(request);
      });
    }),
  );
});

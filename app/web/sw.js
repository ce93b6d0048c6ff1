// SPDX-License-Identifier: MIT
// The served page's service worker: every file of the page is kept at the first visit, so that
// the page opens and works without a network; nothing else is fetched or kept. The cache is named
// by a hash of the files (build.mjs), so a rebuilt page is a changed worker: the browser installs
// it when the page is next opened, it fetches the new files past the HTTP cache and takes over,
// and the page loaded after that is the new one.
const kCache = "__CACHE__";
const kFiles = __FILES__;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

// Drops the caches of the page's earlier builds (not another application's on the same host).
self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names
        .filter((name) => name.startsWith("tavrel-") && name !== kCache)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// Answers from this worker's own cache only, never from another build's.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept ?? fetch(event.request)));
});

// The site's service worker: it keeps the app's files (the page, the
// manifest, the icons) so that the app opens and draws with the network off.
//
// Each is answered from the kept copy first; the network is asked only for
// one not kept yet. The build (web/make_site.py) writes in the list of files
// and the version, a hash of their contents: a new version makes this script
// differ byte for byte, which is what makes the browser install it when it
// next checks (at a start of the app). The new worker keeps the new files in
// a cache of its own, takes over at once and drops the older caches of this
// scope; the page, told of the change, says that a new version is ready.
//
// The caches are named after the scope as well, so that two copies of the
// site in two folders of one server keep apart.
"use strict";

const kVersion = "@SITE_VERSION@";
const kFiles = @SITE_FILES@;

const kScope = self.registration.scope;
const kCachePrefix = "examdraw " + kScope + " ";
const kCacheName = kCachePrefix + kVersion;
const kKeptUrls = new Set(kFiles.map((file) => new URL(file, kScope).href));
const kPageUrl = new URL("index.html", kScope).href;

self.addEventListener("install", (event) => {
  // "reload": the files from the server itself, not from the HTTP cache,
  // which may still hold the older version's.
  event.waitUntil(caches.open(kCacheName)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(new URL(file, kScope).href, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(kCachePrefix) && name !== kCacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  url.search = "";
  url.hash = "";
  // The folder's own address is the page (the manifest's start_url).
  const key = url.href === kScope ? kPageUrl : url.href;
  if (!kKeptUrls.has(key)) return;
  event.respondWith(caches.open(kCacheName)
    .then((cache) => cache.match(key))
    .then((kept) => kept || fetch(request)));
});

// The game's service worker: the page and its files are kept, so a practice
// game starts without the network. Content-hashed files never change and are
// served from the cache; the page itself is asked of the network first. The
// backend (/v1) is never cached: a timed game needs the server.
var CACHE = "vantorel-{{{ VANTOREL_VERSION }}}";
var FILES = {{{ VANTOREL_PRECACHE }}};

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf("vantorel-") === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== location.origin || url.pathname.indexOf("/v1/") === 0) return;
  var hashed = /\.[0-9a-f]{12}\./.test(url.pathname);
  if (hashed || url.pathname.indexOf("/decks/") >= 0 || url.pathname.indexOf(".pictures/") >= 0) {
    // Kept for good once fetched (deck pictures are fetched as a deck is first shown).
    event.respondWith(caches.match(request).then(function (hit) {
      return hit || fetch(request).then(function (response) {
        if (response.ok) { var copy = response.clone(); caches.open(CACHE).then(function (c) { c.put(request, copy); }); }
        return response;
      });
    }));
    return;
  }
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) { var copy = response.clone(); caches.open(CACHE).then(function (c) { c.put(request, copy); }); }
    return response;
  }).catch(function () {
    return caches.match(request, {ignoreSearch: true}).then(function (hit) {
      return hit || (request.mode === "navigate" ? caches.match("./") : Response.error());
    });
  }));
});

// The service worker of the browser build: keeps the game (page, program, package) and the files it
// downloaded from the game's server, so a player who has loaded it once plays on without a network.
// The game's own files are asked of the network first (a conditional request, cheap when nothing
// changed) and taken from the copy when the network fails; downloaded packs are kept as fetched.
'use strict';

var APP = 'kelvane-app-1';
var FILES = 'kelvane-files-1';
var SHELL = ['./', 'index.html', 'host.js', 'kelvane.js', 'kelvane.wasm', 'kelvane.data',
             'kelvane-rest.js', 'kelvane-rest.data', 'manifest.webmanifest', 'icon-192.png',
             'icon-512.png'];

var scope = new URL(self.registration.scope);

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(APP).then(function (cache) {
    // One at a time, each its own: a file missing from a site (no icon) does not stop the rest.
    return SHELL.reduce(function (chain, name) {
      return chain.then(function () {
        return cache.add(new Request(name, { cache: 'no-cache' })).catch(function () {});
      });
    }, Promise.resolve());
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== APP && n !== FILES; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// Static files of the game's server that may be kept: its content tree (packs, lists, the version
// file). Its services (dates, activity, countdowns, rankings) always go to the network.
var keepable = function (url) {
  if (url.origin !== scope.origin || url.search) return false;
  var p = url.pathname;
  return !/\.php$/.test(p) && p.indexOf('/activity/') !== 0 && p !== '/rank' && p !== '/metrics' &&
         p !== '/healthz';
};

var sameCopy = function (a, b) {
  var ta = a && a.headers.get('ETag');
  return ta && b && ta === b.headers.get('ETag');
};

// The network's answer, kept when it is a whole file and new; the copy when the network fails.
var networkThenCopy = function (request, cacheName, key) {
  return caches.open(cacheName).then(function (cache) {
    return cache.match(key, { ignoreVary: true }).then(function (kept) {
      return fetch(request).then(function (reply) {
        if (reply.status === 200 && !sameCopy(reply, kept)) {
          cache.put(key, reply.clone()).catch(function () {});
        }
        return reply;
      }, function (err) {
        if (kept) return kept;
        throw err;
      });
    });
  });
};

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== scope.origin) return;

  if (url.href.indexOf(scope.href) === 0) {
    // The page with any options is the one page: its copy is kept without them.
    var key = url.origin + url.pathname;
    if (request.mode === 'navigate' || key === scope.href) key = scope.href;
    event.respondWith(networkThenCopy(request, APP, key));
    return;
  }
  if (!keepable(url)) return;
  if (request.headers.has('Range')) {
    // A resumed download: the network, or the part of a whole copy when there is no network.
    event.respondWith(fetch(request).catch(function (err) {
      return caches.open(FILES).then(function (cache) { return cache.match(url.href); }).then(function (kept) {
        if (!kept) throw err;
        return slice(kept, request.headers.get('Range'));
      });
    }));
    return;
  }
  event.respondWith(networkThenCopy(request, FILES, url.href));
});

// One range "bytes=a-b", "a-" or "-n" of a kept whole file, as the server would answer it.
function slice(reply, range) {
  return reply.arrayBuffer().then(function (bytes) {
    var size = bytes.byteLength;
    var m = /^bytes=(\d*)-(\d*)$/.exec(range || '');
    var first = 0;
    var last = size - 1;
    if (m && m[1] !== '') {
      first = parseInt(m[1], 10);
      if (m[2] !== '') last = Math.min(parseInt(m[2], 10), size - 1);
    } else if (m && m[2] !== '') {
      first = Math.max(0, size - parseInt(m[2], 10));
    }
    if (!m || first >= size || first > last) {
      return new Response('', { status: 416, headers: { 'Content-Range': 'bytes */' + size } });
    }
    var headers = new Headers(reply.headers);
    headers.set('Content-Range', 'bytes ' + first + '-' + last + '/' + size);
    headers.set('Content-Length', String(last - first + 1));
    return new Response(bytes.slice(first, last + 1), { status: 206, headers: headers });
  });
}

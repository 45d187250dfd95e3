// The page's host: what the game asks of its host application, done as a browser can (docs/web.md,
// docs/host.md). Loaded by index.html before the game; the game calls window.KelvaneHost through
// host/WebHost.cpp. Also installs the page as an app (manifest, service worker) for offline play.
(function () {
  'use strict';

  // The store's page the rating prompt opens.
  var storePage = 'https://play.google.com/store/apps/details?id=cn.tarvex.game.kelvanehd';

  // The address a share hands on: the page itself, without the options of this visit.
  var gameLink = function () { return location.origin + location.pathname; };

  // Where a copy of the link goes when the browser cannot share; also a fallback the tests read.
  var copyLink = function (link) {
    window.kelvaneLastShare = { how: 'copy', link: link };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      return navigator.clipboard.writeText(link).then(function () {
        console.info('kelvane: link copied: ' + link);
      }, function (err) {
        console.info('kelvane: cannot copy the link (' + err + '): ' + link);
      });
    }
    console.info('kelvane: link to share: ' + link);
    return Promise.resolve();
  };

  var host = window.KelvaneHost || {};

  host.share = function (origin) {
    var link = gameLink();
    var data = { title: 'Kelvane', text: 'Kelvane: spot the differences', url: link };
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
      window.kelvaneLastShare = { how: 'share', link: link, origin: origin };
      // Refused or cancelled by the player, or not allowed without a tap: the link is copied.
      navigator.share(data).catch(function () { copyLink(link); });
      return;
    }
    copyLink(link);
  };

  host.openUrl = function (url) {
    window.kelvaneLastOpened = url;
    var tab = window.open(url, '_blank', 'noopener');
    if (!tab) console.info('kelvane: the browser kept a new tab from opening: ' + url);
  };

  host.openStore = function () { host.openUrl(storePage); };

  host.online = function () { return navigator.onLine !== false; };

  window.KelvaneHost = host;

  // Installable and playable offline: the manifest, then the service worker once the page is up
  // (its copies of the game are made after the game's own start, never in its way).
  var manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.appendChild(manifest);
  if (!document.querySelector('link[rel="icon"]')) {
    var icon = document.createElement('link');
    icon.rel = 'icon';
    icon.href = 'icon-192.png';
    document.head.appendChild(icon);
  }

  // The worker copies the whole game when it installs: only once the game runs, so those copies
  // never compete with the start (they are answered from the browser's cache by then).
  window.kelvaneOffline = 'none';
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.kelvaneOffline = 'waiting';
    var register = function () {
      window.kelvaneOffline = 'installing';
      navigator.serviceWorker.register('sw.js').then(function () {
        return navigator.serviceWorker.ready;
      }).then(function () {
        window.kelvaneOffline = 'ready';
      }).catch(function (err) {
        window.kelvaneOffline = 'failed';
        console.info('kelvane: no offline copy (' + err + ')');
      });
    };
    var started = function () {
      return typeof Module !== 'undefined' && (Module.calledRun || window.kelvaneStatus !== undefined);
    };
    var poll = setInterval(function () {
      if (!started()) return;
      clearInterval(poll);
      setTimeout(register, 1000);
    }, 250);
  }
})();

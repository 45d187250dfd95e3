// The page's side of the game, run inside the module before the game starts (docs/web.md): the
// options from the page's address, the writable folder kept in IndexedDB, the script of ?script=URL,
// the console lines, the back button and the end status.
(function () {
  var params = new URLSearchParams(location.search);
  var switches = { classic: true, headless: true };
  var given = {};
  var args = [];
  var scriptUrl = null;
  var reset = false;
  var truthy = function (v) { return v === '' || v === '1' || v === 'true'; };
  params.forEach(function (value, name) {
    if (name === 'reset') { reset = truthy(value); return; }
    given[name] = true;
    if (name === 'script') {
      scriptUrl = value;
      args.push('--script', '/tmp/script.kvs');
    } else if (switches[name]) {
      if (truthy(value)) args.push('--' + name);
    } else {
      args.push('--' + name, value);
    }
  });
  if (!given['package']) args.push('--package', '/package');
  if (!given['data-dir']) args.push('--data-dir', '/data');
  if (!given.server) args.push('--server', location.origin);
  Module.arguments = args;

  var host = function () { return typeof window !== 'undefined' ? window.KelvaneHost : undefined; };
  Module.print = function (text) {
    console.log(text);
    var h = host();
    if (h && h.onLine) h.onLine(text, false);
  };
  Module.printErr = function (text) {
    console.warn(text);
    var h = host();
    if (h && h.onLine) h.onLine(text, true);
  };

  // The writable folder: copied to IndexedDB after the frames that wrote to it, one copy at a time.
  var syncing = false;
  var again = false;
  var waiting = [];
  var persist = function (done) {
    if (done) waiting.push(done);
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      if (err) console.warn('kelvane: cannot keep the data folder in IndexedDB: ' + err);
      syncing = false;
      if (again) { again = false; persist(); return; }
      var callbacks = waiting; waiting = [];
      callbacks.forEach(function (cb) { cb(); });
    });
  };
  Module.kelvanePersist = function () { persist(); };

  var ended = false;
  var finish = function (status) {
    if (ended) return;
    ended = true;
    persist(function () {
      console.log('script status ' + status);
      window.kelvaneStatus = status;
      var h = host();
      if (h && h.onStatus) h.onStatus(status);
    });
  };
  Module.onExit = function (status) { finish(status); };
  Module.onAbort = function () { finish(1); };

  var wipe = function (dir) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) { wipe(path); FS.rmdir(path); } else { FS.unlink(path); }
    });
  };

  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('kelvane-data');
    FS.syncfs(true, function (err) {
      if (err) console.warn('kelvane: cannot read the data folder from IndexedDB: ' + err);
      if (reset) { wipe('/data'); }
      removeRunDependency('kelvane-data');
    });
    if (scriptUrl) {
      addRunDependency('kelvane-script');
      fetch(scriptUrl).then(function (reply) {
        if (!reply.ok) throw new Error('HTTP status ' + reply.status);
        return reply.text();
      }).then(function (text) {
        FS.writeFile('/tmp/script.kvs', text);
      }).catch(function (err) {
        // The game then reports the unreadable script itself (status 2).
        console.warn('kelvane: cannot fetch the script ' + scriptUrl + ': ' + err);
      }).then(function () { removeRunDependency('kelvane-script'); });
    }
  }]);

  // The browser's back button is the back key: the page keeps one history entry of its own.
  if (typeof window !== 'undefined' && window.history && window.history.pushState) {
    window.history.pushState({ kelvane: true }, '');
    window.addEventListener('popstate', function () {
      window.history.pushState({ kelvane: true }, '');
      if (!ended && Module._kelvane_web_back) Module._kelvane_web_back();
    });
  }
})();

// What the browser tests and the browser benchmark share: the real kelvane-server serving a site
// folder under /play/, Debian's Chromium (found on PATH or named by KELVANE_CHROMIUM) driven by
// Playwright, a game run from a script given as the page's options, and screenshots as pixels.
'use strict';

const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { chromium } = require('playwright-core');
const { PNG } = require('pngjs');

// Where the build put things; the CTest entry passes them, a person running by hand may too.
const config = {
  site: process.env.KELVANE_SITE_DIR,
  server: process.env.KELVANE_SERVER_BIN,
  content: process.env.KELVANE_SERVER_CONTENT,
  game: process.env.KELVANE_GAME_BIN,       // the desktop program, for comparing screenshots
  packageDir: process.env.KELVANE_PACKAGE_DIR,
};

function findChromium() {
  if (process.env.KELVANE_CHROMIUM) return process.env.KELVANE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (_) { /* next */ }
    }
  }
  return null;
}

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// One kelvane-server on a free loopback port; `activity` (an object) becomes its activity file.
async function startServer({ activity, dataDir } = {}) {
  const data = dataDir || tempDir('kelvane-web-server-');
  if (activity) fs.writeFileSync(path.join(data, 'activity.json'), JSON.stringify(activity) + '\n');
  const log = fs.openSync(path.join(data, 'server.log'), 'a');
  const child = spawn(config.server, ['--port', '0', '--host', '127.0.0.1', '--data', data,
    '--content', config.content, '--web', config.site,
    '--posts-per-address', '0', '--ids-per-address', '0', '--connections-per-address', '0'],
  { stdio: ['ignore', 'pipe', log], env: { ...process.env, TZ: 'UTC' } });
  const port = await new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.once('line', (line) => resolve(Number(line)));
    child.once('exit', (code) => reject(new Error('kelvane-server exited with ' + code + ', see ' + data + '/server.log')));
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  return {
    port,
    data,
    origin: 'http://127.0.0.1:' + port,
    log: () => fs.readFileSync(path.join(data, 'server.log'), 'utf8'),
    stop: async () => { child.kill('SIGTERM'); await exited; },
  };
}

// The flags Chromium needs on a machine with a closed network; Playwright adds --no-sandbox itself.
function launchOptions() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (set KELVANE_CHROMIUM)');
  return {
    executablePath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  };
}

async function launchBrowser() {
  return chromium.launch(launchOptions());
}

// A browser with a profile kept on disk in `dir`, as a player's own: closed and started again on the
// same folder, it has the same storage.
async function launchProfile(dir, contextOptions = {}) {
  return chromium.launchPersistentContext(dir, { ...launchOptions(), ...contextOptions });
}

// The page's address for these options; a script is handed over inline, as a data: address.
function pageUrl(origin, options = {}, script) {
  const params = new URLSearchParams();
  for (const [k, v] of Object.entries(options)) params.append(k, String(v));
  if (script !== undefined) params.append('script', 'data:text/plain;charset=utf-8,' + encodeURIComponent(script));
  const query = params.toString();
  return origin + '/play/' + (query ? '?' + query : '');
}

// Records the game's console lines on `page`; `waitFor(re)` resolves with the first line matching
// (already seen or still to come), and `status()` with the N of the `script status N` line.
function consoleOf(page) {
  const lines = [];
  const waiters = [];
  page.on('console', (msg) => {
    const text = msg.text();
    lines.push(text);
    for (const w of waiters.slice()) {
      if (w.re.test(text)) {
        waiters.splice(waiters.indexOf(w), 1);
        clearTimeout(w.timer);
        w.resolve(text);
      }
    }
  });
  page.on('pageerror', (err) => lines.push('pageerror: ' + err.message));
  const waitFor = (re, ms = 120000) => {
    const seen = lines.find((l) => re.test(l));
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      // The timer goes with its line: a pending one would keep the test process alive for its span.
      const w = { re, resolve };
      waiters.push(w);
      w.timer = setTimeout(() => {
        const i = waiters.indexOf(w);
        if (i >= 0) {
          waiters.splice(i, 1);
          reject(new Error('no console line like ' + re + ' within ' + ms + ' ms; the last lines:\n' +
            lines.slice(-30).join('\n')));
        }
      }, ms);
    });
  };
  const status = async (ms) => Number((await waitFor(/^script status \d+$/, ms)).split(' ')[2]);
  return { lines, waitFor, status };
}

// Loads the game with `options` and `script` and waits for its end: { status, lines }.
async function runGame(page, origin, options, script, ms = 180000) {
  const con = consoleOf(page);
  await page.goto(pageUrl(origin, options, script));
  const status = await con.status(ms);
  return { status, lines: con.lines, console: con };
}

// Keeps a screenshot in KELVANE_WEB_SHOTS (a folder), when set, to look at after the run.
function keepShot(name, png) {
  const dir = process.env.KELVANE_WEB_SHOTS;
  if (!dir) return;
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, name + '.png'), png);
}

function readPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

function decodePng(buffer) {
  return PNG.sync.read(buffer);
}

// How far two pictures of the same size are apart: the mean difference of their channels (0-255)
// and the share of pixels differing by more than 48 in some channel.
function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return { mean: 255, far: 1, size: a.width + 'x' + a.height + ' vs ' + b.width + 'x' + b.height };
  }
  let sum = 0;
  let far = 0;
  const n = a.width * a.height;
  for (let i = 0; i < n; ++i) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.data[i * 4 + c] - b.data[i * 4 + c]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 48) ++far;
  }
  return { mean: sum / (n * 3), far: far / n };
}

// A picture of where two pictures of the same size differ: the first, faded to grey, with the
// pixels far apart (more than 48 in some channel) in red and those a little apart in yellow.
function diffPicture(a, b) {
  const out = new PNG({ width: a.width, height: a.height });
  for (let i = 0; i < a.width * a.height; ++i) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(a.data[i * 4 + c] - b.data[i * 4 + c]));
    const grey = (a.data[i * 4] + a.data[i * 4 + 1] + a.data[i * 4 + 2]) / 12 + 160;
    const [r, g, bl] = worst > 48 ? [255, 0, 0] : worst > 16 ? [255, 220, 0] : [grey, grey, grey];
    out.data[i * 4] = r;
    out.data[i * 4 + 1] = g;
    out.data[i * 4 + 2] = bl;
    out.data[i * 4 + 3] = 255;
  }
  return PNG.sync.write(out);
}

// The number of different colours (quantised to 4 bits a channel) in a part of a picture: a
// drawn picture has hundreds, an empty or single-coloured area a handful.
function colours(png, x0, y0, w, h) {
  const seen = new Set();
  for (let y = y0; y < y0 + h; ++y) {
    for (let x = x0; x < x0 + w; ++x) {
      const i = (y * png.width + x) * 4;
      seen.add((png.data[i] >> 4) << 8 | (png.data[i + 1] >> 4) << 4 | (png.data[i + 2] >> 4));
    }
  }
  return seen.size;
}

// Runs the desktop program headless with `script` (its `shot` files land in `cwd`).
function runDesktop(script, { cwd, dataDir, args = [] }) {
  const file = path.join(cwd, 'desktop.kvs');
  fs.writeFileSync(file, script);
  const r = spawnSync(config.game, ['--headless', '--package', config.packageDir, '--data-dir', dataDir,
    '--script', file, ...args], { cwd, encoding: 'utf8', timeout: 180000 });
  return { status: r.status, output: (r.stdout || '') + (r.stderr || '') };
}

module.exports = { config, findChromium, tempDir, startServer, launchBrowser, launchProfile, pageUrl, consoleOf, runGame,
  keepShot, readPng, decodePng, compare, diffPicture, colours, runDesktop };

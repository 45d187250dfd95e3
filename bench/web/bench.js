// The browser build's budgets in headless Chromium (software rendering) over a loopback
// kelvane-server: the compressed bytes loaded before the menu (level packs excluded), the time from a
// cold start (empty profile) to the menu's first frame, and frame times (p95) during a round and on
// the menu and the race screen. Uses the browser tests' harness and packages (cd tests/web && npm ci).
//
//   KELVANE_SITE_DIR=... KELVANE_SERVER_BIN=... KELVANE_SERVER_CONTENT=... node bench/web/bench.js [--runs N]
//
// The rest of the package (kelvane-rest.*) is fetched as soon as the game runs, beside the menu; on
// loopback it would arrive before the menu all the same. So the bytes are those of a start whose
// rest is held back until the menu shows (a menu that needed the rest would wait for it: that run
// says so), and the times are those of ordinary starts. Frame times are the intervals between
// animation frames (what a player sees; 16.7 ms at 60 Hz, 33.3 ms for a frame missed) and the time
// the game's own frame took (the headroom left).
'use strict';

const h = require('../../tests/web/harness');

const runs = Number((process.argv.indexOf('--runs') > 0 && process.argv[process.argv.indexOf('--runs') + 1]) || 3);

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(p * s.length))];
};

// Before the page's own scripts: the game's frame timed, from the animation frame that wakes its
// loop to the loop's next request for one (the loop awaits each animation frame). The bench's own
// frame counting uses the browser's function as it was.
function timeFrameCallbacks() {
  const raf = window.requestAnimationFrame.bind(window);
  let started = null;
  window.kelvaneRaf = raf;
  window.kelvaneFrameWork = [];
  window.requestAnimationFrame = (cb) => {
    if (started !== null) window.kelvaneFrameWork.push(performance.now() - started);
    started = null;
    return raf((now) => {
      started = performance.now();
      cb(now);
    });
  };
}

// Frame intervals of the page over `ms`, from requestAnimationFrame, and the work of the frame
// callbacks in the same span.
async function frameTimes(page, ms) {
  return page.evaluate((span) => new Promise((resolve) => {
    const times = [];
    const workFrom = window.kelvaneFrameWork.length;
    let last = performance.now();
    const end = last + span;
    const step = (now) => {
      times.push(now - last);
      last = now;
      if (now < end) {
        window.kelvaneRaf(step);
      } else {
        resolve({ intervals: times.slice(1), work: window.kelvaneFrameWork.slice(workFrom) });
      }
    };
    window.kelvaneRaf(step);
  }), ms);
}

async function coldStart(browser, server, { holdRest = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 480 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.addInitScript(timeFrameCallbacks);
  let bytes = 0;
  let menu = false;
  let menuShown;
  const shown = new Promise((resolve) => { menuShown = resolve; });
  const files = [];
  if (holdRest) {
    await page.route(/\/kelvane-rest\.(js|data)$/, async (route) => {
      await Promise.race([shown, new Promise((resolve) => setTimeout(resolve, 30000))]);
      await route.continue();
    });
  }
  page.on('requestfinished', async (request) => {
    if (menu || /\.zip$/.test(new URL(request.url()).pathname)) return;
    const sizes = await request.sizes().catch(() => null);
    if (sizes) {
      bytes += sizes.responseBodySize + sizes.responseHeadersSize;
      files.push(new URL(request.url()).pathname + ' ' + sizes.responseBodySize);
    }
  });
  const con = h.consoleOf(page);
  const t0 = Date.now();
  await page.goto(h.pageUrl(server.origin, { lang: 'en', classic: 1 }, [
    'wait until scene StartScene 60', 'print scene', 'wait 4',
    'press Start/btn_race.png', 'wait until scene WeekRaceScene 30', 'print scene', 'wait 4', 'back',
    'wait until scene StartScene 30', 'press btn_start_play.png', 'wait until scene LevelScene 10',
    'tap 400 200', 'wait until round 1 20', 'print round', 'wait 6',
  ].join('\n')));
  await con.waitFor(/^scene StartScene$/, 120000);
  const toMenu = Date.now() - t0;
  menu = true;
  menuShown();
  const waited = con.lines.find((l) => /is in the part still arriving/.test(l));
  if (holdRest) {
    await context.close();
    return { toMenu, bytes, files, waited };
  }
  const menuFrames = await frameTimes(page, 3000);
  await con.waitFor(/^scene WeekRaceScene$/, 60000);
  const raceFrames = await frameTimes(page, 3000);
  await con.waitFor(/^round level=/, 60000);
  const roundFrames = await frameTimes(page, 5000);
  await context.close();
  return { toMenu, bytes, files, waited, menuFrames, raceFrames, roundFrames };
}

(async () => {
  const server = await h.startServer({ activity: { modes: [0, 1, 5], packages: { qq: 0, tq: 1, qsg: 2 } } });
  const browser = await h.launchBrowser();
  const results = [];
  let held;
  try {
    held = await coldStart(browser, server, { holdRest: true });
    for (let i = 0; i < runs; ++i) results.push(await coldStart(browser, server));
  } finally {
    await browser.close();
    await server.stop();
  }
  const mb = (b) => (b / 1e6).toFixed(2) + ' MB';
  const ms = (x) => x.toFixed(1) + ' ms';
  console.log('web bench: ' + runs + ' cold starts, Chromium headless, software rendering, loopback');
  console.log('loaded before the menu (compressed, packs excluded, the rest held back): ' + mb(held.bytes) +
    '   (budget 8 MB)' + (held.waited ? '\n  the menu waited for the rest of the package: ' + held.waited : ''));
  for (const f of held.files) console.log('  ' + f);
  console.log('cold start to the menu: ' + median(results.map((r) => r.toMenu)) + ' ms (runs: ' +
    results.map((r) => r.toMenu).join(', ') + ')   (budget 3000 ms)');
  for (const r of results.filter((x) => x.waited)) console.log('  a start waited for the rest of the package: ' + r.waited);
  for (const [name, key] of [['menu', 'menuFrames'], ['race screen', 'raceFrames'], ['round', 'roundFrames']]) {
    const intervals = [].concat(...results.map((r) => r[key].intervals));
    const work = [].concat(...results.map((r) => r[key].work));
    const missed = intervals.filter((x) => x > 25).length;
    console.log('frame time p95 on the ' + name + ': ' + ms(percentile(intervals, 0.95)) + ' between frames (median ' +
      ms(median(intervals)) + ', ' + intervals.length + ' frames, ' + missed + ' longer than 25 ms); the frame\'s work p95 ' +
      ms(percentile(work, 0.95)) + ', median ' + ms(median(work)) + '   (budget 16.7 ms)');
  }
})().catch((err) => { console.error(err); process.exit(1); });

// The browser build's budgets in headless Chromium (software rendering) over a loopback
// kelvane-server: the compressed bytes loaded before the menu (level packs excluded), the time from a
// cold start (empty profile) to the menu's first frame, and frame times (p95) during a round and on
// the menu and the race screen. Uses the browser tests' harness and packages (cd tests/web && npm ci).
//
//   KELVANE_SITE_DIR=... KELVANE_SERVER_BIN=... KELVANE_SERVER_CONTENT=... node bench/web/bench.js [--runs N]
'use strict';

const h = require('../../tests/web/harness');

const runs = Number((process.argv.indexOf('--runs') > 0 && process.argv[process.argv.indexOf('--runs') + 1]) || 3);

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(p * s.length))];
};

// Frame intervals of the page over `ms`, from requestAnimationFrame.
async function frameTimes(page, ms) {
  return page.evaluate((span) => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    const end = last + span;
    const step = (now) => {
      times.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(step); else resolve(times.slice(1));
    };
    requestAnimationFrame(step);
  }), ms);
}

async function coldStart(browser, server) {
  const context = await browser.newContext({ viewport: { width: 800, height: 480 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  let bytes = 0;
  let menu = false;
  const files = [];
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
  const menuFrames = await frameTimes(page, 3000);
  await con.waitFor(/^scene WeekRaceScene$/, 60000);
  const raceFrames = await frameTimes(page, 3000);
  await con.waitFor(/^round level=/, 60000);
  const roundFrames = await frameTimes(page, 5000);
  await context.close();
  return { toMenu, bytes, files, menuFrames, raceFrames, roundFrames };
}

(async () => {
  const server = await h.startServer({ activity: { modes: [0, 1, 5], packages: { qq: 0, tq: 1, qsg: 2 } } });
  const browser = await h.launchBrowser();
  const results = [];
  try {
    for (let i = 0; i < runs; ++i) results.push(await coldStart(browser, server));
  } finally {
    await browser.close();
    await server.stop();
  }
  const mb = (b) => (b / 1e6).toFixed(2) + ' MB';
  const ms = (x) => x.toFixed(1) + ' ms';
  const last = results[results.length - 1];
  console.log('web bench: ' + runs + ' cold starts, Chromium headless, software rendering, loopback');
  console.log('loaded before the menu (compressed, packs excluded): ' + mb(median(results.map((r) => r.bytes))) + '   (budget 8 MB)');
  for (const f of last.files) console.log('  ' + f);
  console.log('cold start to the menu: ' + median(results.map((r) => r.toMenu)) + ' ms   (budget 3000 ms)');
  for (const [name, key] of [['menu', 'menuFrames'], ['race screen', 'raceFrames'], ['round', 'roundFrames']]) {
    const all = [].concat(...results.map((r) => r[key]));
    console.log('frame time p95 on the ' + name + ': ' + ms(percentile(all, 0.95)) + ' (median ' + ms(median(all)) +
      ', ' + all.length + ' frames)   (budget 16.7 ms)');
  }
})().catch((err) => { console.error(err); process.exit(1); });

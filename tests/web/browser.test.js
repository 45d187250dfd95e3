// The browser build in Debian's Chromium over the real kelvane-server: the menu, level 1 won through
// level select, progress kept across a reload, a level pack downloaded after level 100 and drawn,
// the race and a special mode, screenshots against the desktop's, a phone's touch, offline play.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

let browser;
test.before(async () => { browser = await h.launchBrowser(); });
test.after(async () => { if (browser) await browser.close(); });

// A fresh player (empty browser profile) at the desktop's window size, service workers kept out
// unless a test is about them.
async function freshPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 480 }, serviceWorkers: 'block', ...options });
  return { context, page: await context.newPage() };
}

function failureText(run) {
  return 'status ' + run.status + '; console:\n' + run.lines.slice(-40).join('\n');
}

test('the menu is reached and the site is served as a browser needs it', async () => {
  const server = await h.startServer();
  const { context, page } = await freshPage();
  try {
    const replies = new Map();
    page.on('response', (r) => replies.set(new URL(r.url()).pathname, r));
    const run = await h.runGame(page, server.origin, { lang: 'en', reset: 1 },
      'wait until scene StartScene 30\nprint scene\n');
    assert.equal(run.status, 0, failureText(run));
    assert.ok(run.lines.includes('scene StartScene'), failureText(run));
    const wasm = replies.get('/play/kelvane.wasm');
    assert.ok(wasm, 'the game was not fetched');
    const headers = await wasm.allHeaders();
    assert.equal(headers['content-type'], 'application/wasm');
    assert.equal(headers['content-encoding'], 'gzip');
  } finally {
    await context.close();
    await server.stop();
  }
});

test('level 1 is won through level select, and the progress is there after the browser starts again', async () => {
  const server = await h.startServer();
  const profile = h.tempDir('kelvane-web-profile-');
  const options = { viewport: { width: 800, height: 480 }, serviceWorkers: 'block' };
  let context = await h.launchProfile(profile, options);
  try {
    const won = await h.runGame(context.pages()[0] || await context.newPage(), server.origin,
      { lang: 'en', reset: 1, classic: 1, seed: 4 }, [
        'wait until scene StartScene 30',
        'get highest_level_1',
        'press btn_start_play.png',
        'wait until scene LevelScene 5',
        'tap 400 200',
        'wait until scene GameScene 5',
        'wait until round 1 10',
        'solve',
        'wait until scene ResultScene 15',
        'print result',
      ].join('\n'));
    assert.equal(won.status, 0, failureText(won));
    assert.ok(won.lines.includes('highest_level_1='), 'not a fresh player: ' + failureText(won));
    assert.ok(won.lines.some((l) => /^result won=1 /.test(l)), failureText(won));
    // The browser closed and started again on the same profile, the page loaded anew: the level
    // won is there, as on a desktop after a restart.
    await context.close();
    context = await h.launchProfile(profile, options);
    const again = await h.runGame(context.pages()[0] || await context.newPage(), server.origin,
      { lang: 'en', classic: 1 }, 'wait until scene StartScene 30\nget highest_level_1\nget score_1\n');
    assert.equal(again.status, 0, failureText(again));
    assert.ok(again.lines.includes('highest_level_1=1'), 'no progress kept: ' + failureText(again));
    assert.ok(again.lines.some((l) => /^score_1=[1-9]\d*$/.test(l)), 'no score kept: ' + failureText(again));
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('a level pack is downloaded after level 100 and its pictures are drawn', async () => {
  const server = await h.startServer();
  const { context, page } = await freshPage();
  try {
    const con = h.consoleOf(page);
    await page.goto(h.pageUrl(server.origin, { lang: 'en', reset: 1, classic: 1 }, [
      // The menu reads the slot's chapter when it opens: set while the welcome screen shows.
      'wait 0.5',
      'set iStart_1 11',
      'wait until scene StartScene 30',
      'press btn_start_play.png',
      'wait until shown savedata/btn_cundang_share.png 5',
      'press savedata/btn_cundang_share.png',
      'wait until gone savedata/btn_cundang_share.png 120',
      'press btn_start_play.png',
      'wait until scene LevelScene 5',
      'tap 400 200',
      'wait until scene GameScene 10',
      'wait until round 1 10',
      'print round',
      // The round's pictures fade in: the shot is taken once they are there (a missing setting
      // prints a line of its own), while the game holds still.
      'wait 1',
      'get web_mark_round',
      'wait 3',
    ].join('\n')));
    const round = await con.waitFor(/^round level=/, 200000);
    // Chapter 11 begins at level 101 (index 100).
    assert.match(round, /^round level=10\d /);
    await con.waitFor(/^web_mark_round=$/, 30000);
    const png = await page.screenshot();
    h.keepShot('pack-round', png);
    const shot = h.decodePng(png);
    // Both pictures show a photograph's worth of colours, not an empty frame.
    const left = h.colours(shot, 60, 120, 260, 220);
    const right = h.colours(shot, 480, 120, 260, 220);
    if (left <= 150 || right <= 150) {
      const file = path.join(h.tempDir('kelvane-web-pack-'), 'round.png');
      fs.writeFileSync(file, png);
      assert.fail('the pictures show ' + left + ' and ' + right + ' colours (screenshot: ' + file + ')');
    }
    assert.equal(await con.status(60000), 0, con.lines.slice(-30).join('\n'));
    assert.match(server.log(), /GET \/\S+\.zip 200/);
  } finally {
    await context.close();
    await server.stop();
  }
});

test('the race opens and a special mode is played', async () => {
  // This week's race with the balloons first, open now.
  const server = await h.startServer({ activity: { modes: [0, 1, 5], packages: { qq: 0, tq: 1, qsg: 2 }, lock_seconds: 600 } });
  const { context, page } = await freshPage();
  try {
    const run = await h.runGame(page, server.origin, { lang: 'en', reset: 1, classic: 1, seed: 4 }, [
      'wait until scene StartScene 30',
      'press Start/btn_race.png',
      'wait until scene WeekRaceScene 30',
      'wait until shown sp_dot1.png 10',
      'wait 1',
      'press race/sp_type_0.png',
      'wait until scene LevelScene 120',
      'wait 0.5',
      'tap 400 200',
      'wait until scene GameScene 10',
      'wait until shown race/sp_type_0.png 10',
      'tap 400 240',
      'wait until round 1 10',
      'print round',
      'solve',
      'wait until scene ResultScene 30',
      'print result',
    ].join('\n'), 300000);
    assert.equal(run.status, 0, failureText(run));
    assert.ok(run.lines.some((l) => /^result won=1 /.test(l)), failureText(run));
  } finally {
    await context.close();
    await server.stop();
  }
});

// The menu and a round in the browser against the desktop program's at the same size and seed.
test('the menu and a round look as on the desktop', async (t) => {
  if (!h.config.game || !h.config.packageDir) {
    t.skip('no desktop program given (KELVANE_GAME_BIN, KELVANE_PACKAGE_DIR)');
    return;
  }
  const work = h.tempDir('kelvane-web-shots-');
  const steps = (mark) => [
    'wait until scene StartScene 30',
    'wait 2',
    mark('menu'),
    'press btn_start_play.png',
    'wait until scene LevelScene 5',
    'tap 400 200',
    'wait until scene GameScene 5',
    'wait until round 1 10',
    'wait 1',
    mark('round'),
  ];
  // Both hold still as long after each mark, so the game's random draws (the menu's shine, the
  // round's picture variant) come out the same in both.
  const desktop = h.runDesktop(steps((name) => 'shot ' + name + '.png\nwait 2').join('\n') + '\nprint round\n',
    { cwd: work, dataDir: path.join(work, 'data'), args: ['--classic', '--lang', 'en', '--seed', '4', '--size', '800x480'] });
  assert.equal(desktop.status, 0, desktop.output);

  const server = await h.startServer();
  const { context, page } = await freshPage();
  try {
    const con = h.consoleOf(page);
    // In the page a mark prints a line of its own (a missing setting) and holds still for the shot.
    const shots = {};
    page.on('console', (msg) => {
      const m = /^web_mark_(\w+)=$/.exec(msg.text());
      if (m) shots[m[1]] = page.screenshot();
    });
    await page.goto(h.pageUrl(server.origin, { lang: 'en', reset: 1, classic: 1, seed: 4 },
      steps((name) => 'get web_mark_' + name + '\nwait 2').join('\n') + '\nprint round\n'));
    assert.equal(await con.status(180000), 0, con.lines.slice(-30).join('\n'));
    // The same round: level, picture variant, state.
    const roundOf = (lines) => (lines.find((l) => l.startsWith('round ')) || '').split(' ').slice(0, 4).join(' ');
    assert.equal(roundOf(con.lines), roundOf(desktop.output.split('\n')), 'not the same round as on the desktop');
    for (const name of ['menu', 'round']) {
      assert.ok(shots[name], 'no screenshot of the ' + name);
      const browserShot = h.decodePng(await shots[name]);
      fs.writeFileSync(path.join(work, name + '-browser.png'), await shots[name]);
      h.keepShot(name + '-browser', await shots[name]);
      h.keepShot(name + '-desktop', fs.readFileSync(path.join(work, name + '.png')));
      const desktopShot = h.readPng(path.join(work, name + '.png'));
      const d = h.compare(desktopShot, browserShot);
      // Animations run on their own clocks in each, and the two renderers round differently.
      if (!(d.mean < 10 && d.far < 0.08)) {
        if (!d.size) fs.writeFileSync(path.join(work, name + '-diff.png'), h.diffPicture(desktopShot, browserShot));
        assert.fail(name + ': mean difference ' + d.mean.toFixed(2) + ', ' + (100 * d.far).toFixed(1) +
          '% of pixels far apart' + (d.size ? ' (sizes ' + d.size + ')' : '') + '; the desktop\'s, the browser\'s and ' +
          'their difference are ' + name + '.png, ' + name + '-browser.png and ' + name + '-diff.png in ' + work);
      }
    }
    // Kept only when they differ.
    fs.rmSync(work, { recursive: true, force: true });
  } finally {
    await context.close();
    await server.stop();
  }
});

test('a phone: the page fills the window, and touch plays', async () => {
  const server = await h.startServer();
  const { context, page } = await freshPage({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  try {
    const con = h.consoleOf(page);
    await page.goto(h.pageUrl(server.origin, { lang: 'en', reset: 1 },
      'wait until scene StartScene 30\nprint scene\nprint nodes btn_start_play.png\nwait until scene LevelScene 30\nprint scene\n'));
    await con.waitFor(/^scene StartScene$/);
    const box = await page.locator('canvas').boundingBox();
    assert.deepEqual([box.width, box.height], [390, 844]);
    const size = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
    assert.deepEqual(size, [390, 844]);
    // The play button where the game shows it in this shape: the design picture (800x480 units)
    // fitted into the window, the design's y counted either way.
    const scale = Math.min(390 / 800, 844 / 480);
    const left = (390 - 800 * scale) / 2;
    const top = (844 - 480 * scale) / 2;
    const node = await con.waitFor(/^node btn_start_play\.png /);
    const x = Number(/ x=([\d.]+)/.exec(node)[1]);
    const y = Number(/ y=([\d.]+)/.exec(node)[1]);
    for (const cy of [top + y * scale, top + (480 - y) * scale]) {
      if (con.lines.includes('scene LevelScene')) break;
      await page.touchscreen.tap(left + x * scale, cy);
      await page.waitForTimeout(1500);
    }
    assert.equal(await con.status(60000), 0, con.lines.slice(-30).join('\n'));
  } finally {
    await context.close();
    await server.stop();
  }
});

test('after one visit the game plays with the server stopped', async () => {
  const server = await h.startServer();
  const context = await browser.newContext({ viewport: { width: 800, height: 480 } });
  const page = await context.newPage();
  try {
    const first = await h.runGame(page, server.origin, { lang: 'en', reset: 1 }, 'wait until scene StartScene 30\nwait 1\n');
    assert.equal(first.status, 0, failureText(first));
    await page.waitForFunction(() => window.kelvaneOffline === 'ready', null, { timeout: 60000 });
    // The copies are made after the start: wait for every file of the game to be kept.
    await page.waitForFunction(async () => {
      const cache = await caches.open('kelvane-app-1');
      const keys = (await cache.keys()).map((r) => new URL(r.url).pathname);
      return ['kelvane.js', 'kelvane.wasm', 'kelvane.data', 'kelvane-rest.js', 'kelvane-rest.data'].every((f) => keys.some((k) => k.endsWith('/' + f)));
    }, null, { timeout: 120000, polling: 500 });
    await server.stop();

    const offline = await h.runGame(page, server.origin, { lang: 'en' }, [
      'wait until scene StartScene 30',
      'press btn_start_play.png',
      'wait until scene LevelScene 10',
      'tap 400 200',
      'wait until scene GameScene 10',
      'wait until round 1 10',
      'solve',
      'wait until scene ResultScene 15',
    ].join('\n'));
    assert.equal(offline.status, 0, failureText(offline));
  } finally {
    await context.close();
    await server.stop().catch(() => {});
  }
});

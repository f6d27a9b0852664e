// A phone in headless Chromium for the web build's tests and benchmark: serves the site on
// 127.0.0.1, opens it in a touch-enabled landscape viewport and touches it through the
// browser's own input (CDP Input.dispatchTouchEvent, the path a finger takes). The game is only
// asked where things are (keepline_query). Console errors, page errors and WebGL warnings are
// collected as failures.
import {createRequire} from 'node:module';

const require = createRequire(process.env.KL_PLAYWRIGHT_DIR + '/');
const {chromium} = require('playwright-core');
const {serve} = await import(new URL('../../tools/web/serve.mjs', import.meta.url));

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const menuPlay = 'Menu/Views/Buttons/PlayButton';
const firstLevel = 'LevelMap/Worlds/World0/Levels/Level0';

export async function openPhone(site, {width = 915, height = 412, dpr = 1} = {}) {
  const server = await serve(site, '127.0.0.1', 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.KL_CHROMIUM,
    // WebGL 2 in software; the sandbox needs a user that is not root.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  const context = await browser.newContext({viewport: {width, height}, deviceScaleFactor: dpr, hasTouch: true,
                                            isMobile: true});
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const phone = {page, consoleLines: [], failures: []};

  phone.fail = (what) => {
    phone.failures.push(what);
    console.log('FAIL: ' + what);
  };
  page.on('console', (m) => {
    const line = `${m.type()}: ${m.text()}`;
    phone.consoleLines.push(line);
    // Saves on a phone must never fail: nor may two write-backs of the store overlap.
    if (m.type() === 'error' || /WebGL|GL_INVALID|GL error|cannot be stored|syncfs operations in flight/.test(m.text()))
      phone.fail('console ' + line);
  });
  page.on('pageerror', (e) => phone.fail('page error: ' + e.message));

  // What the game says about the object a selector names: path, active, text, position, x, y.
  phone.query = (selector) =>
    page.evaluate((s) => JSON.parse(Module.ccall('keepline_query', 'string', ['string'], [JSON.stringify(s)])),
                  selector);
  phone.text = async (selector) => (await phone.query(selector)).text;
  phone.active = async (selector) => (await phone.query(selector)).active === true;
  phone.waitFor = async (what, test, seconds = 20) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100))
      if (await test()) return true;
    phone.fail('timed out waiting for ' + what);
    return false;
  };
  phone.cdp = cdp;
  phone.url = url;
  phone.load = async () => {
    await page.goto(url);
    await phone.waitFor('the game to start',
                        () => page.evaluate(() => typeof Module !== 'undefined' && Module.calledRun === true), 60);
    await phone.waitFor('the menu', async () => (await phone.query(menuPlay)).x !== undefined);
    // Counts the taps whose touch-down and touch-up came between the same two animation
    // frames, that is within one frame of the game.
    await page.evaluate(() => {
      window.klFrame = 0;
      (function count() {
        window.klFrame++;
        requestAnimationFrame(count);
      })();
      window.klOneFrameTaps = 0;
      let downAt = -1;
      const canvas = document.getElementById('canvas');
      canvas.addEventListener('touchstart', (e) => { downAt = e.touches.length === 1 ? window.klFrame : -1; });
      canvas.addEventListener('touchend', () => { if (downAt === window.klFrame) window.klOneFrameTaps++; });
    });
  };
  phone.oneFrameTaps = () => page.evaluate(() => window.klOneFrameTaps);
  const touch = (type, points) =>
    cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points.map(([x, y], id) => ({x, y, id}))});
  // A quick tap: the finger goes down and up in one go, both events sent before the browser
  // answers either, so they reach the game within one frame, as a real quick tap often does.
  phone.tap = async (selector) => {
    const q = await phone.query(selector);
    if (q.x === undefined) {
      phone.fail(`cannot tap ${JSON.stringify(selector)}: ${q.error || 'not on the screen'}`);
      return;
    }
    await Promise.all([touch('touchStart', [[q.x, q.y]]), touch('touchEnd', [])]);
    await sleep(350);  // the game answers in its next frames
  };
  // Fingers moving from the points `from` to `to` in steps over `ms`.
  phone.gesture = async (from, to, ms) => {
    await touch('touchStart', from);
    const steps = Math.max(2, Math.round(ms / 30));
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      await touch('touchMove', from.map(([x, y], k) => [x + (to[k][0] - x) * t, y + (to[k][1] - y) * t]));
      await sleep(ms / steps);
    }
    await touch('touchEnd', []);
    await sleep(300);
  };
  // Where `selector` is once it has stopped moving on the screen (the menu's camera flies).
  phone.still = async (selector) => {
    let last;
    for (const end = Date.now() + 15000; Date.now() < end; await sleep(250)) {
      const q = await phone.query(selector);
      if (q.x !== undefined && last && Math.hypot(q.x - last.x, q.y - last.y) < 0.5) return q;
      last = q.x !== undefined ? q : undefined;
    }
    phone.fail(`${selector} did not come to rest on the screen`);
    return last;
  };
  // From the main menu into level 1: PLAY, the first level on the map, confirm.
  phone.startLevel1 = async () => {
    // A first start asks for the language: English, and the menu comes back in it.
    if (await phone.active('Language/LanguagePanel')) {
      await phone.still('Language/LanguagePanel/Buttons/0');
      await phone.tap('Language/LanguagePanel/Buttons/0');
      await phone.waitFor('the menu after the language choice', async () => !(await phone.active('Language/LanguagePanel')), 10);
    }
    await phone.still(menuPlay);
    await phone.tap(menuPlay);
    // A first visit's tips: NEXT through them, as a new player would.
    for (let i = 0; i < 12 && (await phone.active('Language/Tips/Box')); ++i) {
      await phone.still('Language/Tips/Next');
      await phone.tap('Language/Tips/Next');
      await new Promise((r) => setTimeout(r, 400));
    }
    await phone.still(firstLevel);
    await phone.tap(firstLevel);
    await phone.waitFor('the level confirmation', () => phone.active('Menu/Views/LevelConfirm'), 5);
    await phone.still('Menu/Views/LevelConfirm/Panel/Confirm');
    await phone.tap('Menu/Views/LevelConfirm/Panel/Confirm');
    await phone.waitFor('level 1', async () => (await phone.text('HUD/TopBar/Coins/Amount')) === '220');
  };
  phone.close = async () => {
    await browser.close();
    server.close();
  };
  return phone;
}

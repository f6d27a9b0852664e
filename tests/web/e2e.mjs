// The web build played by touch in headless Chromium emulating a phone held in landscape:
// the page loads, the first tap starts the audio, taps lead through the menu into level 1, a
// turret is built from the build menu, a pinch zooms and a drag pans the camera, the level is
// lost by calling every troop early, and after a reload the stored progress is still there.
// Every touch is a browser touch event (CDP Input.dispatchTouchEvent), so it takes the page's and
// SDL's real path; the game is only asked where things are (keepline_query). Any console error,
// page error or WebGL warning fails the run.
//
// node e2e.mjs SITE_DIR OUT_DIR   (run by tests/web/run.sh, which finds Chromium and playwright-core)
import {createRequire} from 'node:module';
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';

const require = createRequire(process.env.KL_PLAYWRIGHT_DIR + '/');
const {chromium} = require('playwright-core');
const {serve} = await import(new URL('../../tools/web/serve.mjs', import.meta.url));

const [site, out] = process.argv.slice(2);
mkdirSync(out, {recursive: true});
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log('FAIL: ' + what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = await serve(site, '127.0.0.1', 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({
  executablePath: process.env.KL_CHROMIUM,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
// A phone in landscape; device pixel ratio 1 because software GL is too slow at a phone's 2.6.
const context = await browser.newContext({viewport: {width: 915, height: 412}, deviceScaleFactor: 1,
                                          hasTouch: true, isMobile: true});
const page = await context.newPage();
const consoleLines = [];
page.on('console', (m) => {
  const line = `${m.type()}: ${m.text()}`;
  consoleLines.push(line);
  if (m.type() === 'error' || /WebGL|GL_INVALID|GL error/.test(m.text())) fail('console ' + line);
});
page.on('pageerror', (e) => fail('page error: ' + e.message));
const cdp = await context.newCDPSession(page);

// What the game says about the object a selector names (see keepline_query).
const query = (selector) =>
  page.evaluate((s) => JSON.parse(Module.ccall('keepline_query', 'string', ['string'], [JSON.stringify(s)])), selector);
async function waitFor(what, test, seconds = 20) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100))
    if (await test()) return true;
  fail('timed out waiting for ' + what);
  return false;
}
const touch = (type, points) =>
  cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points.map(([x, y], id) => ({x, y, id}))});
// A quick tap: the finger goes down and up at once, as a real tap often lands within one frame.
async function tap(selector) {
  const q = await query(selector);
  if (q.x === undefined) {
    fail(`cannot tap ${JSON.stringify(selector)}: ${q.error || 'not on the screen'}`);
    return;
  }
  await touch('touchStart', [[q.x, q.y]]);
  await touch('touchEnd', []);
  await sleep(350);  // the game answers in its next frames
}
// Fingers moving from `from` to `to` (lists of points) in steps over `ms`.
async function gesture(from, to, ms) {
  await touch('touchStart', from);
  const steps = Math.max(2, Math.round(ms / 30));
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await touch('touchMove', from.map(([x, y], k) => [x + (to[k][0] - x) * t, y + (to[k][1] - y) * t]));
    await sleep(ms / steps);
  }
  await touch('touchEnd', []);
  await sleep(300);
}
const text = async (selector) => (await query(selector)).text;
const active = async (selector) => (await query(selector)).active === true;

async function load() {
  await page.goto(url);
  await waitFor('the game to start', () => page.evaluate(() => typeof Module !== 'undefined' && Module.calledRun === true), 60);
  await waitFor('the menu', async () => (await query('MenuHUD/StartButton')).x !== undefined);
}

// --- The page: the loading cover gone, no scrolling, full-size canvas.
await load();
const layout = await page.evaluate(() => ({
  loading: getComputedStyle(document.getElementById('loading')).display,
  rotate: getComputedStyle(document.getElementById('rotate')).display,
  canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
  audio: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none',
}));
if (layout.loading !== 'none') fail('the loading cover is still shown');
if (layout.rotate !== 'none') fail('the turn-your-phone overlay is shown in landscape');
if (layout.canvas[0] !== 915 || layout.canvas[1] !== 412) fail('the canvas is ' + layout.canvas + ', not the page');
if (layout.audio === 'none') fail('the game opened no audio');
// Headless Chromium lets audio start without a touch, unlike a phone: suspend it as a phone
// would have it, so the first tap must be what starts it.
await page.evaluate(() => Module.SDL2.audioContext.suspend());
await page.screenshot({path: join(out, 'web-menu.png')});

// --- The first tap: PLAY, and the audio starts.
await tap('MenuHUD/StartButton');
await waitFor('level 1', async () => (await text('HUD/TopBar/Coins/Amount')) === '220');
const audio = await page.evaluate(() => Module.SDL2.audioContext.state);
if (audio !== 'running') fail('the audio did not start on the first tap: ' + audio);

// --- Level 1: acknowledge the two prompts (stored as progress), build a gun on spot 1.
for (const prompt of ['PausePrompt', 'NextTroopPrompt']) {
  await waitFor(prompt, () => active(`HUD/Controls/${prompt}`));
  await tap(`HUD/Controls/${prompt}/OkButton`);
  if (await active(`HUD/Controls/${prompt}`)) fail(`the ${prompt} stayed open after its OK button`);
}
await tap('BuildSpots/BuildSpot1/Spot');
await waitFor('the build menu', () => active('HUD/BuildMenu'), 5);
await page.screenshot({path: join(out, 'web-build-menu.png')});
await tap('HUD/BuildMenu/Panel/Buttons/0');
await waitFor('the gun to be paid', async () => (await text('HUD/TopBar/Coins/Amount')) === '120', 5);
if (await active('HUD/BuildMenu')) fail('the build menu stayed open after building');

// --- Pinch to zoom in, then pan: a build spot's place on the screen moves with the camera.
const centre = [915 / 2, 412 / 2];
const spot = async () => {
  const q = await query('BuildSpots/BuildSpot3/Spot');
  return [q.x, q.y];
};
const before = await spot();
await gesture([[centre[0] - 60, centre[1]], [centre[0] + 60, centre[1]]],
              [[centre[0] - 200, centre[1]], [centre[0] + 200, centre[1]]], 600);
const zoomed = await spot();
const away = (p) => Math.hypot(p[0] - centre[0], p[1] - centre[1]);
if (!(away(zoomed) > away(before) + 10)) fail(`the pinch did not zoom in: spot at ${before} then ${zoomed}`);
await gesture([[centre[0] + 150, centre[1]]], [[centre[0] - 150, centre[1] + 20]], 600);
const panned = await spot();
if (!(Math.hypot(panned[0] - zoomed[0], panned[1] - zoomed[1]) > 10)) fail(`the drag did not pan: ${zoomed} then ${panned}`);
const zoomState = await page.evaluate(() => ({scale: visualViewport.scale, scroll: [scrollX, scrollY]}));
if (zoomState.scale !== 1 || zoomState.scroll[0] !== 0 || zoomState.scroll[1] !== 0)
  fail('the page itself zoomed or scrolled: ' + JSON.stringify(zoomState));
await page.screenshot({path: join(out, 'web-level.png')});

// --- Lose: top speed, and every troop called early.
await tap('HUD/Controls/SpeedButtons/Faster');
await tap('HUD/Controls/SpeedButtons/Faster');
if ((await text('HUD/Controls/SpeedButtons/Speed')) !== 'x3') fail('the speed buttons did not reach x3');
for (const end = Date.now() + 90000; Date.now() < end && !(await active('HUD/FailPanel'));) {
  if ((await query('HUD/TopBar/Troops/NextTroopButton')).x !== undefined) await tap('HUD/TopBar/Troops/NextTroopButton');
  await sleep(700);
}
if (!(await active('HUD/FailPanel'))) fail('the level was not lost');
if (!consoleLines.includes('log: game over')) fail('no "game over" in the log');
await page.screenshot({path: join(out, 'web-lost.png')});

// --- Reload: the acknowledged prompts stay acknowledged.
await waitFor('the saved files to be stored', () => page.evaluate(() => Module.keeplineStored > 0 && !Module.keeplineStoring()));
const stored = await page.evaluate(() => FS.readdir('/keepline-data').filter((f) => !f.startsWith('.')));
await load();
const reloaded = await page.evaluate(() => FS.readdir('/keepline-data').filter((f) => !f.startsWith('.')));
if (!stored.length || JSON.stringify(reloaded) !== JSON.stringify(stored))
  fail(`the saved files did not survive the reload: ${stored} then ${reloaded}`);
await tap('MenuHUD/StartButton');
await waitFor('level 1 again', async () => (await text('HUD/TopBar/Coins/Amount')) === '220');
await sleep(1500);  // the prompts would open by now
for (const prompt of ['PausePrompt', 'NextTroopPrompt'])
  if (await active(`HUD/Controls/${prompt}`)) fail(`the ${prompt} came back after the reload`);

// --- Held upright, the page asks for landscape.
await page.setViewportSize({width: 412, height: 915});
await sleep(500);
if ((await page.evaluate(() => getComputedStyle(document.getElementById('rotate')).display)) !== 'flex')
  fail('no turn-your-phone overlay in portrait');
await page.screenshot({path: join(out, 'web-portrait.png')});

await browser.close();
server.close();
const warnings = consoleLines.filter((l) => l.startsWith('warning'));
if (warnings.length) console.log('console warnings:\n  ' + warnings.join('\n  '));
console.log(`web e2e: ${failures.length ? 'FAILED' : 'passed'} (${consoleLines.length} console lines, screenshots in ${out})`);
process.exit(failures.length ? 1 : 0);

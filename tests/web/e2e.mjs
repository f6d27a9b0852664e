// The web build played by touch in headless Chromium emulating a phone held in landscape
// (device pixel ratio 1: software GL is too slow at a phone's 2.6): the page loads, the first
// tap starts the audio, taps lead through the menu into level 1, a turret is built from the
// build menu, a pinch zooms and a drag pans the camera, the level is lost by calling every
// troop early, a hidden page makes the game save, after a reload the stored progress is still
// there, and a page closed during the battle offers "Resume battle" when it loads again. Every touch is a browser touch event (see phone.mjs). Any console error, page
// error or WebGL warning fails the run.
//
// node e2e.mjs SITE_DIR OUT_DIR   (run by tests/web/run.sh, which finds Chromium and playwright-core)
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';
import {openPhone, sleep} from './phone.mjs';

const [site, out] = process.argv.slice(2);
mkdirSync(out, {recursive: true});
const phone = await openPhone(site);
const {page, fail, query, text, active, tap, gesture, waitFor} = phone;
const shot = (name) => page.screenshot({path: join(out, name)});

// --- Loading over a slow line (2 MB/s): the bar fills while the wasm and the content arrive.
await phone.cdp.send('Network.enable');
await phone.cdp.send('Network.emulateNetworkConditions',
                     {offline: false, latency: 20, downloadThroughput: 2 << 20, uploadThroughput: 1 << 20});
await page.goto(phone.url, {waitUntil: 'domcontentloaded'});
const bar = () => page.evaluate(() => parseFloat(document.getElementById('fill').style.width) || 0);
if (await waitFor('the loading bar part-way', async () => (await bar()) > 20 && (await bar()) < 80, 15))
  await shot('web-loading.png');
await phone.cdp.send('Network.emulateNetworkConditions',
                     {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});

// --- The page: the loading cover gone, no overlay in landscape, the canvas fills the page.
await phone.load();
// A returning player (language chosen, tips seen), so the level's own prompts are what is
// checked; the first-run panel and the tips have their own tests in the window.
await page.evaluate(() => new Promise((done) => {
  FS.writeFile('/keepline-data/prefs.json', '{"startingLanguage": 1, "lng": 0, "help1": 1, "help2": 1, "help3": 1}');
  FS.syncfs(false, done);
}));
await phone.load();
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
await shot('web-menu.png');

// --- The first tap: PLAY, and the audio starts.
await phone.startLevel1();
const first = await page.evaluate(() => ({audio: Module.SDL2.audioContext.state, full: !!document.fullscreenElement}));
if (first.audio !== 'running') fail('the audio did not start on the first tap: ' + first.audio);
if (!first.full) fail('the first tap did not make the page full screen');

// --- Level 1: acknowledge the two prompts (stored as progress), build a gun on spot 1.
for (const prompt of ['PausePrompt', 'NextTroopPrompt']) {
  await waitFor(prompt, () => active(`HUD/Controls/${prompt}`));
  await tap(`HUD/Controls/${prompt}/OkButton`);
  await waitFor(`the ${prompt} to close on its OK button`, async () => !(await active(`HUD/Controls/${prompt}`)), 5);
}
await tap('BuildSpots/BuildSpot1/Spot');
await waitFor('the build menu', () => active('HUD/BuildMenu'), 5);
await shot('web-build-menu.png');
await tap('HUD/BuildMenu/Panel/Buttons/0');
await waitFor('the gun to be paid', async () => (await text('HUD/TopBar/Coins/Amount')) === '120', 5);
await waitFor('the build menu to close', async () => !(await active('HUD/BuildMenu')), 5);

// Every tap so far sent its finger down and up at once; most reach the game within one frame.
const oneFrame = await phone.oneFrameTaps();
if (oneFrame < 3) fail(`only ${oneFrame} taps came within one frame: the quick-tap path went untested`);
console.log(`${oneFrame} taps reached the game within one frame`);

// --- Pinch to zoom in, then pan: a build spot's place on the screen moves with the camera,
// and the page itself neither zooms nor scrolls.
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
const view = await page.evaluate(() => ({scale: visualViewport.scale, scroll: [scrollX, scrollY]}));
if (view.scale !== 1 || view.scroll[0] !== 0 || view.scroll[1] !== 0)
  fail('the page itself zoomed or scrolled: ' + JSON.stringify(view));
await shot('web-level.png');

// --- Lose: top speed, and every troop called early.
await tap('HUD/Controls/SpeedButtons/Faster');
await waitFor('speed x2', async () => (await text('HUD/Controls/SpeedButtons/Speed')) === 'x2', 5);
await tap('HUD/Controls/SpeedButtons/Faster');
await waitFor('speed x3', async () => (await text('HUD/Controls/SpeedButtons/Speed')) === 'x3', 5);
for (const end = Date.now() + 90000; Date.now() < end && !(await active('HUD/FailPanel'));) {
  if ((await query('HUD/TopBar/Troops/NextTroopButton')).x !== undefined) await tap('HUD/TopBar/Troops/NextTroopButton');
  await sleep(700);
}
if (!(await active('HUD/FailPanel'))) fail('the level was not lost');
if (!phone.consoleLines.includes('log: game over')) fail('no "game over" in the log');
await shot('web-lost.png');

// --- The page hidden (another app in front): no frame runs then, yet the persister saves.
const saves = () => phone.consoleLines.filter((l) => l === 'log: 0').length;
const savesBefore = saves();
await page.evaluate(() => {
  Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
  document.dispatchEvent(new Event('visibilitychange'));
  delete document.visibilityState;
});
await waitFor('the persister to save on the hidden page', async () => saves() > savesBefore, 5);

// --- Reload: the saved files are back before the game starts, and the acknowledged prompts
// stay acknowledged.
const savedFiles = () => page.evaluate(() => FS.readdir('/keepline-data').filter((f) => !f.startsWith('.')).sort());
await waitFor('the saved files to be stored', () => page.evaluate(() => Module.keeplineStored > 0 && !Module.keeplineStoring()));
const stored = await savedFiles();
await phone.load();
const reloaded = await savedFiles();
if (!stored.length || JSON.stringify(reloaded) !== JSON.stringify(stored))
  fail(`the saved files did not survive the reload: [${stored}] then [${reloaded}]`);
console.log(`saved files kept over the reload: ${reloaded.join(', ')}`);
await phone.startLevel1();
await sleep(1500);  // the prompts would be open by now
for (const prompt of ['PausePrompt', 'NextTroopPrompt'])
  if (await active(`HUD/Controls/${prompt}`)) fail(`the ${prompt} came back after the reload`);

// --- The page closed during the battle (as a phone kills a page in the background): loaded
// again, the menu offers "Resume battle", and a touch on RESUME brings the battle back paused,
// with its coins.
await sleep(2500);  // the journal is written at least once a second, and stored after each
await waitFor('the journal to be stored', () => page.evaluate(() => !Module.keeplineStoring()));
const coinsBefore = await text('HUD/TopBar/Coins/Amount');
await phone.load();
const offer = 'Menu/Views/ResumeBattle';
if (!(await active(offer))) {
  fail('no "Resume battle" after the page was closed in a battle');
} else {
  if ((await text(`${offer}/Panel/Title`)) !== 'Resume battle') fail('the offer is not titled "Resume battle"');
  await shot('web-resume.png');
  await phone.still(`${offer}/Panel/Choice/Resume`);
  await tap(`${offer}/Panel/Choice/Resume`);
  await waitFor('the resumed battle, paused', async () => (await text('HUD/Controls/SpeedButtons/Speed')) === 'x0', 20);
  if (!phone.consoleLines.some((l) => l.startsWith('log: battle resumed at frame ')))
    fail('no "battle resumed" in the log');
  const coinsAfter = await text('HUD/TopBar/Coins/Amount');
  if (coinsAfter !== coinsBefore) fail(`the resumed battle has ${coinsAfter} coins, not ${coinsBefore}`);
}

// --- Held upright, the page asks for landscape.
await page.setViewportSize({width: 412, height: 915});
await sleep(500);
if ((await page.evaluate(() => getComputedStyle(document.getElementById('rotate')).display)) !== 'flex')
  fail('no turn-your-phone overlay in portrait');
await shot('web-portrait.png');

await phone.close();
const warnings = phone.consoleLines.filter((l) => l.startsWith('warning'));
if (warnings.length) console.log('console warnings:\n  ' + [...new Set(warnings)].join('\n  '));
console.log(`screenshots in ${out}`);
console.log(`web: ${phone.failures.length ? '0 passed, 1 failed' : '1 passed, 0 failed'}`);
process.exit(phone.failures.length ? 1 : 0);

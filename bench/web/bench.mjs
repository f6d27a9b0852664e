// Frame time of the web build in headless Chromium (WebGL 2 in SwiftShader, so far slower than
// a phone's GPU; the figures compare settings, they do not predict a phone) in level 1 at device
// pixel ratio 1 and at a phone's 2.625, at the default quality level 1 (whose 3D scene is held to
// 1.5 pixels per point) and at level 4 (every pixel), and the sizes of what the page downloads.
//
// node bench.mjs SITE_DIR [SECONDS]   (bench/web/run.sh finds Chromium and playwright-core)
import {statSync} from 'node:fs';
import {join} from 'node:path';
import {openPhone, sleep} from '../../tests/web/phone.mjs';

const [site, seconds = '8'] = process.argv.slice(2);
const kb = (f) => Math.round(statSync(join(site, f)).size / 1024);
console.log(`web bench: wasm ${kb('keepline.wasm')} KB, script ${kb('keepline.js')} KB, content ${kb('keepline.data')} KB`);

for (const [dpr, quality] of [[1, 1], [2.625, 1], [2.625, 4], [2.625, 0]]) {
  const phone = await openPhone(site, {dpr});
  await phone.load();
  // The quality level is a stored preference, read when the game starts: store it and reload.
  await phone.page.evaluate((q) => {
    FS.writeFile('/keepline-data/prefs.json', JSON.stringify({quality: q}));
    Module.keeplineStore();
  }, quality);
  await phone.waitFor('the preferences to be stored', () => phone.page.evaluate(() => !Module.keeplineStoring()));
  await phone.load();
  await phone.startLevel1();
  for (const prompt of ['PausePrompt', 'NextTroopPrompt']) await phone.tap(`HUD/Controls/${prompt}/OkButton`);
  await sleep(1000);
  // The main loop runs once per animation frame: time those frames in the page.
  const frames = await phone.page.evaluate((ms) => new Promise((resolve) => {
    const times = [];
    const end = performance.now() + ms;
    (function frame(t) {
      times.push(t);
      if (t < end) requestAnimationFrame(frame);
      else resolve(times.slice(1).map((x, i) => x - times[i]));
    })(performance.now());
  }), Number(seconds) * 1000);
  frames.sort((a, b) => a - b);
  const mean = frames.reduce((a, b) => a + b, 0) / frames.length;
  const p95 = frames[Math.floor(frames.length * 0.95)];
  const canvas = await phone.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  console.log(`web bench: level 1 at device pixel ratio ${dpr} (canvas ${canvas.join('x')}, quality ${quality}): ` +
              `${mean.toFixed(1)} ms a frame (${(1000 / mean).toFixed(1)} fps), 95th percentile ${p95.toFixed(1)} ms, ` +
              `${frames.length} frames`);
  await phone.close();
}

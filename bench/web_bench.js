// Figures of the browser build in Chromium: pacing, CPU while waiting for a key
// and while animating, the time from navigation to the title page on the canvas.
// web_bench.sh serves build/web and sets ZOKLAD_URL, CHROMIUM and PROFILE.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {chromiumArgs, sleep} = require('../tests/web/common');

const kBase = process.env.ZOKLAD_URL;
const kScripts = ['walk', 'fall', 'blast'];
const kRuns = 3;
const kIdleSeconds = 5;
const kSettleMs = 1000;
const kLoads = 5;
// Each script's title page and briefing are held 1.5 s before its typed-ahead key
// takes them away. That time is no pause of the game's.
const kHeldMs = 2 * 1500;
// Blasts go on for this long once the held screens are gone.
const kAnimatingSeconds = 5;

// The floor for drawing while animating: a page that puts a whole changing
// 640 x 480 picture into a canvas, shown as the game's is, at every animation frame.
const kCanvasFloor = `data:text/html,${encodeURIComponent(`<title>canvas</title>
<style>html, body { margin: 0; height: 100%; } body { display: flex; flex-direction: column; }
#screen { flex: 1 1 auto; min-height: 0; width: 100%; display: block; object-fit: contain;
image-rendering: pixelated; }</style>
<canvas id="screen" width="640" height="480"></canvas>
<script>
const context = document.getElementById('screen').getContext('2d', {alpha: false});
const image = context.createImageData(640, 480);
const words = new Uint32Array(image.data.buffer);
let frame = 0;
function draw() {
  ++frame;
  for (let i = 0; i < words.length; ++i) words[i] = (i + frame) & 1 ? 0xff0000aa : 0xffaaaa00;
  context.putImageData(image, 0, 0);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script>`)}`;

// Installed in the page before its scripts run. The game reads the clock first
// when its first pause starts, so that read is where paced time begins; the
// state is written when the keys are used up or the game ends.
function instrument() {
  const now = performance.now.bind(performance);
  window.bench = {firstClockRead: null, clockReads: 0, stateWritten: null, firstDraw: null, timers: 0, frames: 0};
  performance.now = () => {
    const t = now();
    if (window.bench.firstClockRead === null) window.bench.firstClockRead = t;
    ++window.bench.clockReads;
    return t;
  };
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    if (window.bench.firstDraw === null) window.bench.firstDraw = now();
    return putImageData.apply(this, args);
  };
  const setTimeoutOriginal = window.setTimeout;
  window.setTimeout = (...args) => {
    ++window.bench.timers;
    return setTimeoutOriginal(...args);
  };
  const requestFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = (callback) => {
    ++window.bench.frames;
    return requestFrame(callback);
  };
  document.addEventListener('DOMContentLoaded', () => {
    const state = document.getElementById('state');
    if (!state) return;
    new MutationObserver(() => {
      if (window.bench.stateWritten === null) window.bench.stateWritten = now();
    }).observe(state, {childList: true});
  });
}

async function benchPage(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url);
  return page;
}

async function pacing(browser, name) {
  const script = fs.readFileSync(path.join(__dirname, 'web', `${name}.keys`), 'utf8');
  const ratios = [];
  let nominalMs = 0;
  for (let run = 0; run < kRuns; ++run) {
    const page = await benchPage(browser, `${kBase}#keys=${encodeURIComponent(script)}`);
    await page.waitForFunction(() => window.bench.stateWritten !== null, {timeout: 120000});
    const {firstClockRead, stateWritten} = await page.evaluate(() => window.bench);
    nominalMs = JSON.parse(await page.$eval('#state', (output) => output.value)).delayTotal / 1000;
    ratios.push((stateWritten - firstClockRead - kHeldMs) / nominalMs);
    await page.close();
  }
  const figures = ratios.map((ratio) => ratio.toFixed(4)).join(' ');
  console.log(`pacing ${name}: ${(nominalMs / 1000).toFixed(3)} s nominal; wall (less ${kHeldMs / 1000} s of held ` +
              `text screens) over nominal ${figures}`);
}

// CPU seconds of every renderer process so far, all their threads, to the
// nanosecond: the scheduler's count, as Chromium's own is in 10 ms steps.
async function rendererCpu(session) {
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  let seconds = 0;
  for (const {id} of processInfo.filter((p) => p.type === 'renderer')) {
    const tasks = `/proc/${id}/task`;
    for (const task of fs.readdirSync(tasks)) {
      try {
        seconds += Number(fs.readFileSync(`${tasks}/${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
      } catch {
        // a thread that ended meanwhile
      }
    }
  }
  return seconds;
}

// The renderer's CPU over a few seconds at `url` once it has settled, and the
// timers and animation frames the page asked for meanwhile.
async function idle(browser, url, what) {
  const session = await browser.target().createCDPSession();
  const page = await benchPage(browser, url);
  await page.waitForFunction(() => document.readyState === 'complete');
  await sleep(kSettleMs);
  const before = await page.evaluate(() => ({timers: window.bench.timers, frames: window.bench.frames}));
  const cpuBefore = await rendererCpu(session);
  await sleep(kIdleSeconds * 1000);
  const cpu = await rendererCpu(session) - cpuBefore;
  const after = await page.evaluate(() => ({timers: window.bench.timers, frames: window.bench.frames}));
  console.log(`idle ${what}: renderer CPU ${(100 * cpu / kIdleSeconds).toFixed(3)}% of a core over ` +
              `${kIdleSeconds} s; ${after.timers - before.timers} timers and ` +
              `${after.frames - before.frames} animation frames asked for`);
  await page.close();
  await session.detach();
}

// The renderer's CPU while the game blasts, against the canvas floor.
async function animating(browser) {
  const script = fs.readFileSync(path.join(__dirname, 'web', 'blast.keys'), 'utf8');
  const cpu = {};
  for (const [what, url] of [['the game blasting', `${kBase}#keys=${encodeURIComponent(script)}`],
                             ['a whole picture at every frame', kCanvasFloor]]) {
    const session = await browser.target().createCDPSession();
    const page = await benchPage(browser, url);
    await page.waitForFunction(() => document.readyState === 'complete');
    await sleep(kHeldMs + kSettleMs / 2);
    const before = await rendererCpu(session);
    await sleep(kAnimatingSeconds * 1000);
    cpu[what] = 100 * (await rendererCpu(session) - before) / kAnimatingSeconds;
    await page.close();
    await session.detach();
  }
  const [game, floor] = Object.values(cpu);
  console.log(`animating: renderer CPU ${game.toFixed(2)}% of a core while the game blasts, ${floor.toFixed(2)}% for ` +
              `a page putting a whole 640 x 480 picture into a canvas at every frame; ratio ${(game / floor).toFixed(3)}`);
}

async function titleTime(browser) {
  const times = [];
  for (let load = 0; load < kLoads; ++load) {
    const page = await benchPage(browser, kBase);
    await page.waitForFunction(() => window.bench.firstDraw !== null);
    times.push(await page.evaluate(() => window.bench.firstDraw));
    await page.close();
  }
  console.log(`navigation to the title page drawn on the canvas: ${times.map((t) => t.toFixed(0)).join(' ')} ms ` +
              '(the first with a cold cache)');
}

async function main() {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM,
    headless: true,
    userDataDir: process.env.PROFILE,
    args: chromiumArgs(),
  });
  try {
    await titleTime(browser);
    await idle(browser, kBase, 'at the title page');  // drawn within the settling time
    // For comparison: what Chromium spends on a page that does nothing at all.
    await idle(browser, 'data:text/html,<title>blank</title>', 'on a blank page');
    await animating(browser);
    for (const name of kScripts) await pacing(browser, name);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});

// Figures of the browser build in Chromium: the time from navigation to the
// title page on the canvas beside an older page's, the frames drawn while the
// game blasts beside the display's rate, CPU while waiting for a key and while
// animating, pacing. web_bench.sh serves build/web and the older page and sets
// ZOKLAD_URL, ZOKLAD_OLDER_URL, ZOKLAD_OLDER (its commit), CHROMIUM and PROFILE.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {chromiumArgs, sleep} = require('../tests/web/common');

const kBase = process.env.ZOKLAD_URL;
const kOlderBase = process.env.ZOKLAD_OLDER_URL;
const kOlder = process.env.ZOKLAD_OLDER;
const kScripts = ['walk', 'fall', 'blast'];
const kRuns = 3;
const kIdleSeconds = 5;
const kSettleMs = 1000;
// Loads of each page, taken in turn; the first of each with a cold cache.
const kLoads = 11;
// How long the frames are counted for, on the bare page and while blasting.
const kFrameSeconds = 3;
// Each script's title page and briefing are held 1.5 s before its typed-ahead key
// takes them away. That time is no pause of the game's.
const kHeldMs = 2 * 1500;
// Blasts go on for this long once the held screens are gone.
const kAnimatingSeconds = 5;
// Rounds of the CPU while animating, whose median is the figure.
const kCpuRounds = 3;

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

// The display's rate as the browser offers it: a page that only asks for frames.
const kFramesOnly = `data:text/html,${encodeURIComponent(`<title>frames</title>
<script>
window.framesShown = 0;
requestAnimationFrame(function count() {
  ++window.framesShown;
  requestAnimationFrame(count);
});
</script>`)}`;

// Installed in the page before its scripts run. The game reads the clock first
// when its first pause starts, so that read is where paced time begins; the
// state is written when the keys are used up or the game ends.
function instrument() {
  const now = performance.now.bind(performance);
  window.bench = {firstClockRead: null, clockReads: 0, stateWritten: null, firstDraw: null, draws: 0, timers: 0,
                  frames: 0};
  performance.now = () => {
    const t = now();
    if (window.bench.firstClockRead === null) window.bench.firstClockRead = t;
    ++window.bench.clockReads;
    return t;
  };
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    if (window.bench.firstDraw === null) window.bench.firstDraw = now();
    ++window.bench.draws;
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

// CPU seconds of each renderer process so far, by its id, all their threads, to
// the nanosecond: the scheduler's count, as Chromium's own is in 10 ms steps.
async function rendererCpu(session) {
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  const seconds = new Map();
  for (const {id} of processInfo.filter((p) => p.type === 'renderer')) {
    const tasks = `/proc/${id}/task`;
    let sum = 0;
    try {
      for (const task of fs.readdirSync(tasks)) {
        try {
          sum += Number(fs.readFileSync(`${tasks}/${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
        } catch {
          // a thread that ended meanwhile
        }
      }
    } catch {
      continue;  // a process that ended meanwhile
    }
    seconds.set(id, sum);
  }
  return seconds;
}

// The renderers' CPU seconds since `before`. A renderer that has ended since,
// a closed page's, is left out rather than taken off.
async function rendererCpuSince(session, before) {
  let seconds = 0;
  for (const [id, now] of await rendererCpu(session)) seconds += now - (before.get(id) || 0);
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
  const cpu = await rendererCpuSince(session, cpuBefore);
  const after = await page.evaluate(() => ({timers: window.bench.timers, frames: window.bench.frames}));
  console.log(`idle ${what}: renderer CPU ${(100 * cpu / kIdleSeconds).toFixed(3)}% of a core over ` +
              `${kIdleSeconds} s; ${after.timers - before.timers} timers and ` +
              `${after.frames - before.frames} animation frames asked for`);
  await page.close();
  await session.detach();
}

// The renderer's CPU over kAnimatingSeconds at `url`, once its held screens are gone.
async function animatingCpu(browser, url) {
  const session = await browser.target().createCDPSession();
  const page = await benchPage(browser, url);
  await page.waitForFunction(() => document.readyState === 'complete');
  await sleep(kHeldMs + kSettleMs / 2);
  const before = await rendererCpu(session);
  await sleep(kAnimatingSeconds * 1000);
  const cpu = 100 * await rendererCpuSince(session, before) / kAnimatingSeconds;
  await page.close();
  await session.detach();
  return cpu;
}

const kBlasts = `#keys=${encodeURIComponent(fs.readFileSync(path.join(__dirname, 'web', 'blast.keys'), 'utf8'))}`;

// The renderer's CPU while each page's game blasts, against the canvas floor:
// the median of kCpuRounds, the pages taken in turn in each.
async function animating(browser) {
  const pages = [['floor', kCanvasFloor], ['frames', kFramesOnly], ['game', kBase + kBlasts],
                 ['older', kOlderBase + kBlasts]];
  const rounds = new Map(pages.map(([what]) => [what, []]));
  for (let round = 0; round < kCpuRounds; ++round) {
    for (const [what, url] of pages) rounds.get(what).push(await animatingCpu(browser, url));
  }
  const cpu = (what) => median(rounds.get(what));
  const floor = cpu('floor');
  const told = (what) => `${cpu(what).toFixed(2)}% of a core (${rounds.get(what).map((c) => c.toFixed(2)).join(' ')})`;
  const beside = `${floor.toFixed(2)}% for a page putting a whole 640 x 480 picture into a canvas at every frame`;
  console.log(`animating: renderer CPU ${told('frames')} for a page asking only for animation frames, ` +
              `${beside}; ratio ${(cpu('frames') / floor).toFixed(3)}`);
  console.log(`animating: renderer CPU ${told('game')} while the game blasts, ${beside}; ` +
              `ratio ${(cpu('game') / floor).toFixed(3)}`);
  console.log(`animating: renderer CPU ${told('older')} while the page of ${kOlder} blasts, ${beside}; ` +
              `ratio ${(cpu('older') / floor).toFixed(3)}`);
}

// The display's rate, and the frames each page draws a second while its game
// blasts: how many times it puts a change into the canvas, and how many of the
// display's frames meanwhile have one, counted by a frame loop of the bench's own.
async function frameRates(browser) {
  const bare = await benchPage(browser, kFramesOnly);
  await bare.waitForFunction(() => document.readyState === 'complete');
  const bareBefore = await bare.evaluate(() => window.framesShown);
  await sleep(kFrameSeconds * 1000);
  const display = (await bare.evaluate(() => window.framesShown) - bareBefore) / kFrameSeconds;
  await bare.close();
  console.log(`display: ${display.toFixed(1)} frames a second (a page asking only for animation frames)`);
  for (const [what, base] of [['this page', kBase], [`the page of ${kOlder}`, kOlderBase]]) {
    const page = await benchPage(browser, base + kBlasts);
    await page.waitForFunction(() => document.readyState === 'complete');
    await sleep(kHeldMs + kSettleMs / 2);
    const counts = await page.evaluate(async (ms) => {
      const start = window.bench.draws;
      let frames = 0;
      let changed = 0;
      let seen = start;
      await new Promise((resolve) => {
        const began = performance.now();
        window.requestAnimationFrame(function look(time) {
          ++frames;
          if (window.bench.draws !== seen) ++changed;
          seen = window.bench.draws;
          if (time - began < ms) window.requestAnimationFrame(look); else resolve();
        });
      });
      return {draws: window.bench.draws - start, frames, changed};
    }, kFrameSeconds * 1000);
    await page.close();
    console.log(`blasting, ${what}: ${(counts.draws / kFrameSeconds).toFixed(1)} draws a second; ` +
                `${counts.changed} of ${counts.frames} display frames in ${kFrameSeconds} s showed a change ` +
                `(${(counts.changed / kFrameSeconds).toFixed(1)} a second beside the display's ${display.toFixed(1)})`);
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Each page loaded in turn, so that the machine's ups and downs fall on both.
async function titleTime(browser) {
  const times = {[kBase]: [], [kOlderBase]: []};
  for (let load = 0; load < kLoads; ++load) {
    for (const base of [kBase, kOlderBase]) {
      const page = await benchPage(browser, base);
      await page.waitForFunction(() => window.bench.firstDraw !== null);
      times[base].push(await page.evaluate(() => window.bench.firstDraw));
      await page.close();
    }
  }
  const warm = (base) => median(times[base].slice(1));
  for (const [what, base] of [['this page', kBase], [`the page of ${kOlder}`, kOlderBase]]) {
    console.log(`navigation to the title page drawn on the canvas, ${what}: ` +
                `${times[base].map((t) => t.toFixed(0)).join(' ')} ms (the first with a cold cache); ` +
                `warm median ${warm(base).toFixed(1)} ms`);
  }
  console.log(`navigation to the title page, warm median: ${warm(kBase).toFixed(1)} ms beside ` +
              `${warm(kOlderBase).toFixed(1)} ms for the page of ${kOlder}; ` +
              `ratio ${(warm(kBase) / warm(kOlderBase)).toFixed(3)}`);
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
    await frameRates(browser);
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

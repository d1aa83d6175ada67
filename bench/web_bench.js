// Figures of the browser build in Chromium: pacing, CPU while waiting for a key,
// the time from navigation to the title page on the canvas. web_bench.sh serves
// build/web and sets ZOKLAD_URL, CHROMIUM and PROFILE.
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
    ratios.push((stateWritten - firstClockRead) / nominalMs);
    await page.close();
  }
  const figures = ratios.map((ratio) => ratio.toFixed(4)).join(' ');
  console.log(`pacing ${name}: ${(nominalMs / 1000).toFixed(3)} s nominal; wall over nominal ${figures}`);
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
    for (const name of kScripts) await pacing(browser, name);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});

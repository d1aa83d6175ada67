// Plays the browser build in Chromium and holds it to the native game run
// headless: the same keys must lead to the same state, field for field. Each
// case is a test of Node's own runner (node:test) and stands alone: it has a
// browser of its own, with a fresh profile, and fails on any error its pages
// log, whatever ran before it.
// web_test.sh serves build/web, sets the environment and runs `node --test`:
//   ZOKLAD_URL      the page's address
//   ZOKLAD          the native game
//   CHROMIUM        the browser; PROFILE a fresh folder for the tests' profiles
'use strict';

const assert = require('node:assert');
const {execFileSync, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {after, afterEach, beforeEach, test} = require('node:test');
const puppeteer = require('puppeteer-core');
const {chromiumArgs, sleep} = require('./common');

const kBase = process.env.ZOKLAD_URL;
const kGame = process.env.ZOKLAD;
const kRepository = path.resolve(__dirname, '..', '..');
const kReplays = process.env.ZOKLAD_REPLAYS || path.resolve(kRepository, '..', 'shared', 'replays');
// Fast enough to keep the tests short; a shared link runs at 1.
const kTestSpeed = 8;
// How long a test waits for the page to do something: generous, as a loaded
// machine may take its time.
const kTimeoutMs = 30000;
// How often a wait looks again.
const kPollMs = 100;
// How long the page is watched doing nothing, or holding still.
const kIdleMs = 1000;

// The running test's browser, launched when it opens its first page, and its
// profile: no storage, cache or service worker passes from one test to another.
let browser = null;
let profile = null;
// What the running test's pages have logged as errors, each after its page's address.
let pageErrors = [];

beforeEach(() => {
  pageErrors = [];
});

afterEach(async () => {
  if (browser) await browser.close();
  if (profile) fs.rmSync(profile, {recursive: true, force: true});
  browser = null;
  profile = null;
  assert.deepStrictEqual(pageErrors, [], 'the errors the pages logged');
});

// A new page in the test's browser, whose errors fail the test.
async function newPage() {
  if (!browser) {
    fs.mkdirSync(process.env.PROFILE, {recursive: true});
    profile = fs.mkdtempSync(path.join(process.env.PROFILE, 'test-'));
    browser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM,
      headless: true,
      userDataDir: profile,
      args: chromiumArgs(),
    });
  }
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(`${page.url()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => pageErrors.push(`${page.url()}: ${error.message}`));
  page.on('requestfailed', (request) => pageErrors.push(`${page.url()}: ${request.url()} failed`));
  return page;
}

function readScript(file) {
  return fs.readFileSync(file, 'utf8');
}

// Calls use(folder) with a scratch folder, removed again afterwards.
function inScratchFolder(use) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zoklad-web-'));
  try {
    return use(folder);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

function headlessState(script) {
  return inScratchFolder((folder) => {
    fs.writeFileSync(path.join(folder, 'keys'), script);
    execFileSync(kGame, ['--headless', '--keys-file', path.join(folder, 'keys'),
                         '--state', path.join(folder, 'state.json')]);
    return JSON.parse(fs.readFileSync(path.join(folder, 'state.json'), 'utf8'));
  });
}

// The native game's recording of a script, its end state and, when asked, its screenshot.
function headlessRecording(script, {screenshot = false} = {}) {
  return inScratchFolder((folder) => {
    fs.writeFileSync(path.join(folder, 'keys'), script);
    const args = ['--headless', '--keys-file', path.join(folder, 'keys'), '--record', path.join(folder, 'run'),
                  '--state', path.join(folder, 'state.json')];
    if (screenshot) args.push('--screenshot', path.join(folder, 'shot.png'));
    execFileSync(kGame, args);
    return {
      run: fs.readFileSync(path.join(folder, 'run'), 'utf8'),
      state: JSON.parse(fs.readFileSync(path.join(folder, 'state.json'), 'utf8')),
      png: screenshot ? fs.readFileSync(path.join(folder, 'shot.png')) : null,
    };
  });
}

// What the native game's --verify says of a file's bytes.
function verified(bytes) {
  return inScratchFolder((folder) => {
    fs.writeFileSync(path.join(folder, 'picture.png'), bytes);
    try {
      return execFileSync(kGame, ['--verify', path.join(folder, 'picture.png')], {encoding: 'utf8'});
    } catch (error) {
      return `${error.stdout}${error.stderr}`;
    }
  });
}

// Every difference between two states, one line each; none when they agree.
function stateDifferences(got, want) {
  const differences = [];
  for (const name of new Set([...Object.keys(want), ...Object.keys(got)])) {
    const a = JSON.stringify(got[name]);
    const b = JSON.stringify(want[name]);
    if (a !== b) differences.push(`${name}: page ${a}, headless ${b}`);
  }
  return differences;
}

function expectSameState(got, want, what) {
  const differences = stateDifferences(got, want);
  if (differences.length) throw new Error(`${what} differs from the headless game:\n    ${differences.join('\n    ')}`);
}

function expectEqual(got, want, what) {
  if (JSON.stringify(got) !== JSON.stringify(want)) {
    throw new Error(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
  }
}

function linkTo(script, speed, check) {
  const parts = [];
  if (script !== undefined) parts.push(`keys=${encodeURIComponent(script)}`);
  if (check !== undefined) parts.push(`check=${check}`);
  if (speed !== undefined) parts.push(`speed=${speed}`);
  return parts.length ? `${kBase}#${parts.join('&')}` : kBase;
}

// The page's line on whether a linked run held, once it has one.
async function verdict(page) {
  await page.waitForFunction(() => document.getElementById('verdict').textContent !== '', {timeout: kTimeoutMs});
  return page.$eval('#verdict', (line) => line.textContent);
}

function expectVerdict(line, mark, what) {
  if (!line.startsWith(mark)) throw new Error(`${what}: the page says "${line}", not ${mark}`);
}

async function openPage(url, {touch = false} = {}) {
  const page = await newPage();
  if (touch) await page.setViewport({width: 800, height: 600, hasTouch: true, isMobile: true});
  await page.goto(url);
  return page;
}

// The state the page has written, once it has written one.
async function pageState(page) {
  await page.waitForFunction(() => document.getElementById('state').value !== '', {timeout: kTimeoutMs});
  return JSON.parse(await page.$eval('#state', (output) => output.value));
}

async function gameOver(page) {
  await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: kTimeoutMs});
  return pageState(page);
}

// Counts the page's writes of the state, one at each wait for a key (the page
// empties it while the game runs), from the first wait on.
async function countWaits(page) {
  await pageState(page);
  await page.evaluate(() => {
    window.waitsSeen = 0;
    new MutationObserver((records) => {
      window.waitsSeen += records.filter((record) => record.addedNodes.length).length;
    }).observe(document.getElementById('state'), {childList: true});
  });
}

// Does `action`, which types one key, and waits until the game has dealt with it:
// it waits for the next key, or it has ended.
async function typeOne(page, what, action) {
  const before = await page.evaluate(() => window.waitsSeen);
  await action();
  await page.waitForFunction(
      (n) => window.waitsSeen > n || !document.getElementById('again').hidden, {timeout: kTimeoutMs}, before)
      .catch(() => {
        throw new Error(`the game never finished with ${what}`);
      });
}

async function shareLink(page) {
  await page.click('#share');
  await page.waitForFunction(() => !document.getElementById('link').hidden);
  return page.$eval('#link', (input) => input.value);
}

function keysOfLink(link) {
  const match = /#keys=([^&]*)/.exec(link);
  if (!match) throw new Error(`the share link ${link} has no #keys=`);
  return decodeURIComponent(match[1]);
}

// A script's keys; its comment lines (a run's checks among them) left out.
function tokens(script) {
  return script.split('\n').filter((line) => !line.trim().startsWith('#')).join(' ').split(/\s+/).filter(Boolean);
}

// Colours of the page's pixels as shown, counted from a screenshot of the canvas.
async function shownColours(page) {
  const picture = await (await page.$('#screen')).screenshot({encoding: 'base64'});
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    const counts = {};
    for (let i = 0; i < data.length; i += 4) {
      const colour = `${data[i]},${data[i + 1]},${data[i + 2]}`;
      counts[colour] = (counts[colour] || 0) + 1;
    }
    return counts;
  }, picture);
}

// The title page's cyan and red.
const kTitleColours = ['0,170,170', '170,0,0'];

// Waits for the page to show the title page's colours.
async function expectTitleShown(page) {
  let colours = {};
  for (const giveUp = Date.now() + kTimeoutMs; Date.now() < giveUp; await sleep(kPollMs)) {
    colours = await shownColours(page);
    if (kTitleColours.every((colour) => colours[colour])) return;
  }
  throw new Error(`the canvas lacks the title page's (${kTitleColours.join('), (')}); it shows ${JSON.stringify(colours)}`);
}

// How many of the canvas's pixels differ from a reference screenshot (a file, or
// its bytes): none once the page has drawn it, or how many still do after kTimeoutMs.
async function pixelsDifferingFrom(page, png) {
  const reference = (Buffer.isBuffer(png) ? png : fs.readFileSync(png)).toString('base64');
  let differing = -1;
  for (const giveUp = Date.now() + kTimeoutMs; differing !== 0 && Date.now() < giveUp;) {
    if (differing !== -1) await sleep(kPollMs);
    differing = await page.evaluate(async (png) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const want = context.getImageData(0, 0, image.width, image.height).data;
      const screen = document.getElementById('screen');
      const got = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      if (got.length !== want.length) return Infinity;
      let count = 0;
      for (let i = 0; i < got.length; i += 4) {
        if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++count;
      }
      return count;
    }, reference);
  }
  return differing;
}

// Plays a key script through a link and holds its end to the headless game's;
// with a screenshot, the canvas to it too.
async function expectReplayAsHeadless(keys, screen) {
  const name = path.basename(keys);
  const script = readScript(keys);
  const page = await openPage(linkTo(script, kTestSpeed));
  const state = await pageState(page);
  const headless = headlessState(script);
  expectSameState(state, headless, `${name}: the state`);
  if (!/^[0-9a-f]{16}$/.test(state.check)) throw new Error(`${name}: the page's check is "${state.check}"`);
  expectEqual(state.check, headless.check, `${name}: the page's check beside the native game's`);
  if (screen) {
    const differing = await pixelsDifferingFrom(page, screen);
    if (differing !== 0) throw new Error(`${name}: ${differing} pixels of the canvas differ from ${screen}`);
  }
  await page.close();
}

// Presses through the page's keyboard, as Chromium's input would: each entry is
// the key's name for the browser, the modifiers held, and the key-script token
// the game must read (none for a press the game never sees).
const kPressed = [
  ['Space', [], 'Space'],
  ['Enter', [], 'Enter'],
  ['PageDown', [], 'PgDn'],
  ['ArrowRight', [], 'Right'],
  ['ArrowRight', [], 'Right'],
  ['ArrowLeft', [], 'Left'],
  ['Space', [], 'Space'],
  ['KeyP', ['Shift'], 'P'],   // the layout's character: the stance toggle
  ['ArrowUp', [], 'Up'],
  ['KeyP', [], 'p'],          // does nothing
  ['KeyA', ['Control'], 'chr:1'],
  ['Digit5', [], '5'],
  ['Numpad8', [], 'Up'],      // Num Lock is off in headless Chromium
  ['NumpadDecimal', [], 'Del'],
  ['NumpadEnter', [], 'Enter'],
  ['Backspace', [], 'Backspace'],
  ['Home', [], 'Home'],
  ['End', [], 'End'],
  ['Insert', [], 'Ins'],
  ['Delete', [], 'Del'],
  ['PageUp', [], 'PgUp'],
  ['F2', [], 'F2'],
  ['ArrowDown', [], 'Down'],
  ['ArrowRight', [], 'Right'],
  ['Escape', [], 'Esc'],
];

async function press(page, key, modifiers) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
}

// Presses each of kPressed once the game has dealt with the one before, on a
// page whose waits are counted; the state once the game is over.
async function pressEachKey(page) {
  for (const [key, modifiers] of kPressed) {
    await typeOne(page, [...modifiers, key].join('+'), () => press(page, key, modifiers));
  }
  return gameOver(page);
}

// The on-screen keys, in the order tapped, and the tokens they type.
const kPad = [
  ['ArrowLeft', 'Left'],    // leaves the title page
  ['ArrowRight', 'Right'],  // leaves the briefing
  ['ArrowUp', 'Up'],
  ['ArrowDown', 'Down'],
  ['Space', 'Space'],
  ['Enter', 'Enter'],
  ['Escape', 'Esc'],
];

// How far a grab of the shrunk screen may lie from the headless screenshot scaled
// down smoothly to the same size and place: the root-mean-square difference, as
// a fraction of full scale. Smoothed, the title page lies about 0.031 from it;
// shrunk pixel by pixel, with whole columns of its letters dropped, about 0.054.
const kShrunkTolerance = 0.042;

// The root-mean-square difference of two pictures of one size, 0 to 1.
function rootMeanSquareDifference(a, b) {
  let report;
  try {
    report = execFileSync('compare', ['-metric', 'RMSE', a, b, 'null:'], {stdio: 'pipe'}).toString();
  } catch (error) {
    // compare exits 1 when the pictures differ at all, and says by how much all the same.
    if (error.status !== 1) throw error;
    report = error.stderr.toString();
  }
  const match = /\(([0-9.e-]+)\)/.exec(report);
  if (!match) throw new Error(`compare said: ${report}`);
  return Number(match[1]);
}

// The element the page's focus is on, and whether it shows a focus ring.
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    return {id: element.id, ring: getComputedStyle(element).outlineStyle !== 'none'};
  });
}

// A shared link's #keys= and #speed= read as --keys and --speed read them: the
// address after the #, the lines the page shows (in order), and the keys the
// game then plays.
function speedRefused(text) {
  return `The link's speed needs a number from 0.01 to 100 (such as 2 or 0.5), not "${text}"; playing at speed 1.`;
}
const kNulRefused = 'The link\'s keys: line 1: unknown key "Space\\x00Enter".';
const kLinks = [
  ['keys=Space%00Enter', [kNulRefused], ''],
  ...['1e-300', '5e-324', '1e300', '0x10', '1e9', '0.0001', '', 'abc', '-2', '+2', 'Infinity', ' 2']
      .map((speed) => [`speed=${encodeURIComponent(speed)}`, [speedRefused(speed)], '']),
  ['speed=1%002', [speedRefused('1\\x002')], ''],
  ['keys=Space%00Enter&speed=0x10', [speedRefused('0x10'), kNulRefused], ''],
  ['keys=%E0%A4%A&speed=1e9', ['The link\'s keys cannot be read (URI malformed).', speedRefused('1e9')], ''],
  ['keys=Space&speed=100', [], 'Space'],
  ['keys=Space&speed=2.5', [], 'Space'],
  ['keys=Space&speed=1e1', [], 'Space'],
];

// Where the headless game leaves the screen after a key script, as a PNG file
// that lives as long as the test run.
function headlessScreenshot(script) {
  const file = path.join(screenshotFolder, `${screenshots++}.png`);
  execFileSync(kGame, ['--headless', '--keys', script, '--screenshot', file]);
  return file;
}
const screenshotFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'zoklad-web-shots-'));
let screenshots = 0;

async function expectShownAsHeadless(page, script) {
  expectSameState(await pageState(page), headlessState(script), `the state after "${script}"`);
  const differing = await pixelsDifferingFrom(page, headlessScreenshot(script));
  if (differing !== 0) throw new Error(`after "${script}", ${differing} pixels of the canvas differ from headless`);
}

// A digest of the canvas as it stands, and how many of its pixels are the
// blast's red.
function canvasNow(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const data = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    let digest = 2166136261;
    let red = 0;
    for (let i = 0; i < data.length; i += 4) {
      digest = Math.imul(digest ^ (data[i] << 16 | data[i + 1] << 8 | data[i + 2]), 16777619) >>> 0;
      if (data[i] === 170 && data[i + 1] === 0 && data[i + 2] === 0) ++red;
    }
    return {digest, red};
  });
}

// The canvas as it stands once `ready` holds of it; fails with `otherwise` if it
// does not within kTimeoutMs.
async function untilCanvas(page, ready, otherwise) {
  for (const giveUp = Date.now() + kTimeoutMs; Date.now() < giveUp; await sleep(kPollMs)) {
    const now = await canvasNow(page);
    if (ready(now)) return now;
  }
  throw new Error(otherwise);
}

async function awaitTitle(page, title) {
  await page.waitForFunction((want) => document.title === want, {timeout: kTimeoutMs}, title)
      .catch(async () => {
        throw new Error(`the title is "${await page.title()}", not "${title}"`);
      });
}

async function shownLines(page) {
  const text = await page.$eval('#message', (message) => message.textContent);
  return text ? text.split('\n') : [];
}

// A copy of the page's folder served on a port of its own, to be changed as a
// new build would change it, and stopped as a network that goes away.
const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json'};

async function serveCopy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zoklad-page-'));
  fs.cpSync(path.join(kRepository, 'build', 'web'), folder, {recursive: true});
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://here').pathname).replace(/\/$/, '/index.html');
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    folder,
    async stop() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
    remove() {
      fs.rmSync(folder, {recursive: true, force: true});
    },
  };
}

// Once the page's service worker has kept its files and serves the page.
async function workerServes(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: kTimeoutMs});
}

// Plays a few keys on a page that has just loaded, and holds the end to the
// headless game's.
async function expectPlays(page, what) {
  await countWaits(page);
  const keys = [['Space', 'Space'], ['Enter', 'Enter'], ['ArrowRight', 'Right'], ['ArrowUp', 'Up'],
                ['Escape', 'Esc']];
  for (const [key] of keys) await typeOne(page, key, () => page.keyboard.press(key));
  const script = keys.map(([, token]) => token).join(' ');
  expectSameState(await gameOver(page), headlessState(script), what);
}

// A gamepad of the browser's standard mapping, faked in the page before it loads:
// window.fakePad is what navigator.getGamepads() gives, and window.padPolls
// counts the page's looks at it.
function fakeGamepad() {
  window.fakePad = {
    index: 0, id: 'Zok Lad test pad', connected: true, mapping: 'standard', timestamp: 0,
    buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
    axes: [0, 0, 0, 0],
  };
  window.padPolls = 0;
  Object.defineProperty(navigator, 'getGamepads', {
    value: () => {
      ++window.padPolls;
      return [window.fakePad, null, null, null];
    },
  });
}

// A page with the fake pad plugged in once `ready` has seen it load.
async function pageWithGamepad(ready) {
  const page = await newPage();
  await page.evaluateOnNewDocument(fakeGamepad);
  await page.goto(linkTo(undefined, kTestSpeed));
  await ready(page);
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  return page;
}

// Until the page has looked at the pad again: what was set on it before is seen.
async function padSeen(page) {
  const before = await page.evaluate(() => window.padPolls);
  await page.waitForFunction((n) => window.padPolls > n, {timeout: kTimeoutMs}, before);
}

// The changes of the page's speed control, counted in window.speedChanges.
function countSpeedChanges() {
  window.speedChanges = [];
  document.addEventListener('DOMContentLoaded', () => {
    const speed = document.getElementById('speed');
    speed.addEventListener('change', () => window.speedChanges.push(speed.value));
  });
}

test('the title page shows its cyan and red, and waits as the headless game does', async () => {
  const page = await openPage(kBase);
  expectSameState(await pageState(page), headlessState(''), 'the state at the title page');
  await expectTitleShown(page);
  await page.close();
});

// At speed 0.1 the small blast draws a ring every 80 ms for over 3 s: on a page
// opened at kSlowLink, blastUnderWay starts one and waits until it shows.
const kSlowLink = linkTo(undefined, 0.1);
async function blastUnderWay(page) {
  await countWaits(page);
  for (const key of ['Space', 'Enter', 'PageDown']) await typeOne(page, key, () => page.keyboard.press(key));
  await page.keyboard.press('Space');
  await untilCanvas(page, (now) => now.red > 0, 'the blast never showed');
}

// Where the page has nothing to do until the player does something: each is
// reached from a fresh page, and the page is watched a while once it is there.
const kIdlePlaces = [
  ['the title page', kBase, async (page) => {
    await pageState(page);
    await expectTitleShown(page);  // its one frame drawn
  }],
  ['a game paused mid-blast', kSlowLink, async (page) => {
    await blastUnderWay(page);
    await page.keyboard.press('Pause');
    await awaitTitle(page, 'Zok Lad - paused (Pause goes on, Ctrl+. steps)');
  }],
  ['a finished game', linkTo('Space Enter PgDn Esc', kTestSpeed), gameOver],
];

test('waiting for the player, the page asks for no timers and no animation frames', async () => {
  for (const [place, url, reach] of kIdlePlaces) {
    const page = await newPage();
    await page.evaluateOnNewDocument(() => {
      window.asked = 0;
      for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
        const original = window[name];
        window[name] = (...args) => {
          ++window.asked;
          return original(...args);
        };
      }
    });
    await page.goto(url);
    await reach(page);
    const before = await page.evaluate(() => window.asked);
    await sleep(kIdleMs);
    const asked = await page.evaluate(() => window.asked) - before;
    if (asked) throw new Error(`${asked} timers or frames asked for in ${kIdleMs} ms at ${place}`);
    await page.close();
  }
});

test('a replay shows the title page a while before its typed key', async () => {
  const page = await openPage(linkTo('Space'));
  await expectTitleShown(page);
  expectSameState(await pageState(page), headlessState('Space'), 'the state at the briefing');
  await page.close();
});

test('examples/win.keys through #keys= ends as headless', async () => {
  await expectReplayAsHeadless(path.join(kRepository, 'examples', 'win.keys'), null);
});

test('the reference replays through #keys= end as headless, screen included', async (t) => {
  if (!fs.existsSync(kReplays)) {
    t.skip(`there is no ${kReplays}`);
    return;
  }
  for (const name of ['play', 'stage2', 'walk']) {
    await expectReplayAsHeadless(path.join(kReplays, `${name}.keys`), path.join(kReplays, `${name}.png`));
  }
});

test('keys pressed on the page are the keys the game reads', async () => {
  const page = await openPage(linkTo(undefined, kTestSpeed));
  await countWaits(page);
  await press(page, 'Enter', ['Alt']);  // full screen, not a key
  const state = await pressEachKey(page);
  const link = await shareLink(page);
  const script = kPressed.map(([, , token]) => token).join(' ');
  expectEqual(tokens(keysOfLink(link)), tokens(script), 'the keys read');
  expectSameState(state, headlessState(script), 'the final state');
  await page.close();
});

test('keys typed while the game is busy queue fifteen at most', async () => {
  const page = await openPage(linkTo(undefined, kTestSpeed));
  await countWaits(page);
  for (const key of ['Space', 'Enter', 'PageDown']) await typeOne(page, key, () => page.keyboard.press(key));
  // Twenty presses before the game runs again: all arrive while it is not reading.
  await typeOne(page, 'twenty Right presses', () => page.evaluate(() => {
    for (let i = 0; i < 20; ++i) {
      document.dispatchEvent(new KeyboardEvent('keydown', {code: 'ArrowRight', key: 'ArrowRight', bubbles: true}));
    }
  }));
  await typeOne(page, 'Escape', () => page.keyboard.press('Escape'));
  const state = await gameOver(page);
  const script = `Space Enter PgDn ${'Right '.repeat(15)}Esc`;
  expectEqual(tokens(keysOfLink(await shareLink(page))), tokens(script), 'the keys read');
  expectSameState(state, headlessState(script), 'the final state');
  await page.close();
});

test('a tap on each on-screen key types its key', async () => {
  const page = await openPage(linkTo(undefined, kTestSpeed), {touch: true});
  const shown = await page.$eval('#pad', (pad) => getComputedStyle(pad).display);
  if (shown === 'none') throw new Error('the on-screen keys are hidden on a touch screen');
  await countWaits(page);
  for (const [code] of kPad) await typeOne(page, code, () => page.tap(`#pad button[data-code="${code}"]`));
  const state = await gameOver(page);
  const script = kPad.map(([, token]) => token).join(' ');
  expectEqual(tokens(keysOfLink(await shareLink(page))), tokens(script), 'the keys read');
  expectSameState(state, headlessState(script), 'the final state');
  await page.close();
});

test('the share link of a finished run, opened afresh, ends in the same state', async () => {
  const played = await openPage(linkTo(undefined, kTestSpeed));
  await countWaits(played);
  const finished = await pressEachKey(played);
  const link = await shareLink(played);
  await played.close();
  if (!link.startsWith(`${kBase}#keys=`)) throw new Error(`the link ${link} is not the page's`);
  if (!/&check=[0-9a-f]{16}$/.test(link)) throw new Error(`the link ${link} has no check`);
  const page = await openPage(link);
  expectSameState(await gameOver(page), finished, 'the replayed state');
  expectVerdict(await verdict(page), '✓', 'the replayed run');
  await page.close();
});

test('play again starts a new game at the title page, without the link', async () => {
  const script = 'Space Enter PgDn Right Right Space Esc';
  const page = await openPage(linkTo(script, kTestSpeed));
  expectSameState(await gameOver(page), headlessState(script), 'the linked run');
  await countWaits(page);
  await typeOne(page, 'Play again', () => page.click('#again'));
  expectSameState(await pageState(page), headlessState(''), 'the new game');
  const hash = await page.evaluate(() => location.hash);
  if (hash.includes('keys=')) throw new Error(`the address still names the link's keys: ${hash}`);
  await page.close();
});

test('at phone width on a screen of pixel ratio 1 the shrunk title page is smoothed, its text legible', async () => {
  const page = await newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 1});
  await page.goto(kBase);
  await pageState(page);
  await expectTitleShown(page);
  const shown = await page.$eval('#screen', (canvas) => {
    const box = canvas.getBoundingClientRect();
    return {x: box.x, y: box.y, width: box.width, height: box.height, scale: box.width / canvas.width};
  });
  // The whole pixels inside the screen, and the headless screenshot scaled down
  // smoothly onto them where the page shows it.
  const left = Math.ceil(shown.x);
  const top = Math.ceil(shown.y);
  const clip = {x: left, y: top, width: Math.floor(shown.x + shown.width) - left,
                height: Math.floor(shown.y + shown.height) - top};
  const grabbed = await page.screenshot({clip});
  await page.close();
  const difference = inScratchFolder((folder) => {
    const [screenshot, scaled, grab] = ['screenshot', 'scaled', 'grab'].map((name) =>
      path.join(folder, `${name}.png`));
    fs.writeFileSync(grab, grabbed);
    execFileSync(kGame, ['--headless', '--keys', '', '--screenshot', screenshot]);
    execFileSync('convert', [screenshot, '-virtual-pixel', 'Black', '-filter', 'Triangle',
                             '-define', `distort:viewport=${clip.width}x${clip.height}+0+0`,
                             '-distort', 'SRT', `0,0 ${shown.scale} 0 ${shown.x - left},${shown.y - top}`,
                             scaled]);
    return rootMeanSquareDifference(grab, scaled);
  });
  if (difference > kShrunkTolerance) {
    throw new Error(`the ${clip.width} x ${clip.height} grab lies ${difference} from the smoothly scaled ` +
                    `screenshot, more than ${kShrunkTolerance}`);
  }
});

test('Tab takes the focus off the screen and back, with a ring, and types nothing', async () => {
  const page = await openPage(linkTo(undefined, kTestSpeed));
  await countWaits(page);
  expectEqual(await focused(page), {id: 'screen', ring: true}, 'the focus at the start');
  await page.keyboard.press('Tab');
  expectEqual(await focused(page), {id: 'share', ring: true}, 'the focus after Tab');
  await press(page, 'Tab', ['Shift']);
  expectEqual(await focused(page), {id: 'screen', ring: true}, 'the focus after Shift+Tab');
  // The game reads the next key it is given, and only that.
  await typeOne(page, 'Space', () => page.keyboard.press('Space'));
  expectSameState(await pageState(page), headlessState('Space'), 'the state');
  expectEqual(tokens(keysOfLink(await shareLink(page))), ['Space'], 'the keys read');
  await page.close();
});

test('the favicon is the icon, and a message from the game reads as a sentence', async () => {
  const page = await openPage(linkTo('Bogus'));
  await pageState(page);
  const icon = await page.evaluate(async () => {
    const image = new Image();
    image.src = document.querySelector('link[rel="icon"]').href;
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  });
  expectEqual(icon, [32, 32], 'the favicon\'s size');
  const message = await page.$eval('#message', (element) => element.textContent);
  if (!/^[A-Z].*\bBogus\b.*\.$/.test(message)) throw new Error(`the message about the link is "${message}"`);
  await page.close();
});

for (const [fragment, lines, keys] of kLinks) {
  test(`the link #${fragment} is read as the native game reads it`, async () => {
    const page = await openPage(`${kBase}#${fragment}`);
    expectSameState(await pageState(page), headlessState(keys), 'the state at the first wait');
    expectEqual(await shownLines(page), lines, 'the lines shown');
    await page.close();
  });
}

test('after one visit the page loads and plays with no network', async () => {
  const site = await serveCopy();
  try {
    const page = await openPage(linkTo(undefined, kTestSpeed).replace(kBase, site.url));
    await pageState(page);
    await workerServes(page);
    await site.stop();
    const refused = await new Promise((resolve) => {
      http.get(site.url, () => resolve(false)).on('error', () => resolve(true));
    });
    if (!refused) throw new Error('the server still answers');
    await page.reload();
    await expectPlays(page, 'the state offline');
    await page.close();
  } finally {
    await site.stop().catch(() => {});
    site.remove();
  }
});

test('a new build takes over at the next visit, its cache in place of the old one', async () => {
  const site = await serveCopy();
  try {
    const page = await openPage(linkTo(undefined, kTestSpeed).replace(kBase, site.url));
    await workerServes(page);
    const before = await page.evaluate(() => caches.keys());
    // A new build: another page, and the worker that names its hash.
    const worker = path.join(site.folder, 'sw.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/zoklad-[0-9a-f]+/, 'zoklad-0123456789abcdef'));
    const index = path.join(site.folder, 'index.html');
    // Its heading tells it apart: the game sets the page's title as it runs.
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<h1>Zok Lad</h1>', '<h1>Zok Lad, built again</h1>'));
    await page.reload();
    await page.waitForFunction(() => /new version/.test(document.getElementById('message').textContent),
                               {timeout: kTimeoutMs});
    await page.reload();
    expectEqual(await page.$eval('h1', (heading) => heading.textContent), 'Zok Lad, built again',
                'the heading after the new build');
    expectEqual(before.length, 1, 'the caches at first');
    expectEqual(await page.evaluate(() => caches.keys()), ['zoklad-0123456789abcdef'], 'the caches after');
    await expectPlays(page, 'the new build\'s state');
    await page.close();
  } finally {
    await site.stop();
    site.remove();
  }
});

test('the manifest and the worker pass Chromium\'s installability check', async () => {
  const page = await openPage(kBase);
  await workerServes(page);
  const session = await page.createCDPSession();
  const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
  expectEqual(installabilityErrors, [], 'the installability errors');
  const {url, errors} = await session.send('Page.getAppManifest');
  expectEqual([url, errors], [`${kBase}manifest.webmanifest`, []], 'the manifest and its errors');
  await page.close();
});

test('a gamepad walks and jumps as the window has it', async () => {
  const page = await pageWithGamepad(countWaits);
  const press = (button) => async () => {
    await page.evaluate((index) => {
      window.fakePad.buttons[index].pressed = true;
    }, button);
    await padSeen(page);
    await page.evaluate((index) => {
      window.fakePad.buttons[index].pressed = false;
    }, button);
  };
  const lean = (axis, push) => async () => {
    await page.evaluate((a, p) => {
      window.fakePad.axes[a] = p;
    }, axis, push);
    await padSeen(page);
    await page.evaluate((a) => {
      window.fakePad.axes[a] = 0.1;  // near the middle, not in it
    }, axis);
  };
  // Start, A, the d-pad's right, the stick right, B, X, the stick down, Back.
  const moves = [['Start', press(9), 'Enter'], ['A', press(0), 'Space'], ['right', press(15), 'Right'],
                 ['stick right', lean(0, 1), 'Right'], ['B', press(1), 'Up'], ['X', press(2), 'Down'],
                 ['stick down', lean(1, 0.9), 'Down'], ['Back', press(8), 'Esc']];
  for (const [what, action] of moves) await typeOne(page, what, action);
  const state = await gameOver(page);
  const script = moves.map(([, , token]) => token).join(' ');
  expectEqual(tokens(keysOfLink(await shareLink(page))), tokens(script), 'the keys read');
  expectSameState(state, headlessState(script), 'the final state');
  await page.close();
});

test('the key map, the speed and the scaling outlive a reload', async () => {
  const page = await newPage();
  await page.evaluateOnNewDocument(countSpeedChanges);
  // Room for the screen at once and a half its size: filled, it would not be a whole multiple.
  await page.setViewport({width: 1400, height: 1000, deviceScaleFactor: 1});
  await page.goto(kBase);
  await pageState(page);
  // The form by the keyboard from its heading: open it, Tab to Walk right,
  // choose it and press D.
  await page.focus('#own-keys summary');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  expectEqual(await page.evaluate(() => document.activeElement.dataset.game), 'Right', 'the focus after two Tabs');
  await page.keyboard.press('Enter');
  await page.keyboard.press('KeyD');
  expectEqual(await focused(page), {id: 'screen', ring: true}, 'the focus once the key is chosen');
  // The up arrow's place given to Blast.
  await page.focus('#moves button[data-game="Space"]');
  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowUp');
  await page.select('#scaling', 'integer');
  expectEqual((await focused(page)).id, 'screen', 'the focus once the scaling is chosen');
  const speed = await page.$eval('#speed', (select) => {
    select.value = select.options[select.options.length - 1].value;
    select.dispatchEvent(new Event('change', {bubbles: true}));
    return select.value;
  });

  await page.reload();
  await countWaits(page);
  expectEqual(await page.$eval('#speed', (element) => element.value), speed, 'the speed after the reload');
  expectEqual(await page.evaluate(() => window.speedChanges), [speed], 'the speed\'s change events after it');
  expectEqual(await page.$eval('#scaling', (element) => element.value), 'integer', 'the scaling after it');
  const whole = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().width * devicePixelRatio / 640);
  expectEqual(whole, 1, 'the screen\'s size, in times its own');
  expectEqual(await page.$eval('#moves button[data-game="Right"]', (button) => button.textContent),
              'Walk right: also D', 'the key map\'s button');
  const keys = [['Space', 'Space'], ['Enter', 'Enter'], ['KeyD', 'Right'], ['ArrowRight', 'Right'],
                ['ArrowUp', 'Space'], ['Escape', 'Esc']];
  for (const [key] of keys) await typeOne(page, key, () => page.keyboard.press(key));
  const state = await gameOver(page);
  const script = keys.map(([, token]) => token).join(' ');
  expectEqual(tokens(keysOfLink(await shareLink(page))), tokens(script), 'the keys read');
  expectSameState(state, headlessState(script), 'the final state');
  // The on-screen keys type what they are labelled with, the map or not.
  const touch = await openPage(kBase, {touch: true});
  await countWaits(touch);
  const taps = [['ArrowLeft', 'Left'], ['ArrowRight', 'Right'], ['ArrowUp', 'Up'], ['Escape', 'Esc']];
  for (const [code] of taps) await typeOne(touch, code, () => touch.tap(`#pad button[data-code="${code}"]`));
  await gameOver(touch);
  expectEqual(tokens(keysOfLink(await shareLink(touch))), taps.map(([, token]) => token), 'the keys tapped');
  await touch.close();
  await page.close();
});

test('in full screen the page asks for Esc by the keyboard lock, and lets it go after', async () => {
  const page = await newPage();
  await page.evaluateOnNewDocument(() => {
    window.locks = [];
    const keyboard = navigator.keyboard;
    const lock = keyboard.lock.bind(keyboard);
    const unlock = keyboard.unlock.bind(keyboard);
    keyboard.lock = (keys) => {
      window.locks.push(keys);
      return lock(keys);
    };
    keyboard.unlock = () => {
      window.locks.push('unlocked');
      unlock();
    };
  });
  await page.goto(linkTo(undefined, kTestSpeed));
  await pageState(page);
  await page.click('#full');
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: kTimeoutMs});
  await page.waitForFunction(() => window.locks.length > 0, {timeout: kTimeoutMs});
  expectEqual((await focused(page)).id, 'screen', 'the focus after the button');
  await page.click('#full');
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: kTimeoutMs});
  await page.waitForFunction(() => window.locks.length > 1, {timeout: kTimeoutMs});
  expectEqual(await page.evaluate(() => window.locks), [['Escape'], 'unlocked'], 'the lock asked for and let go');
  await page.close();
});

test('Ctrl+Z and the Take back button take moves back, Ctrl+Y plays one again, as in the window', async () => {
  const page = await openPage(linkTo(undefined, kTestSpeed));
  await countWaits(page);
  for (const key of ['Space', 'Enter', 'PageDown', 'ArrowRight', 'ArrowRight', 'ArrowUp']) {
    await typeOne(page, key, () => page.keyboard.press(key));
  }
  await typeOne(page, 'Ctrl+Z', () => press(page, 'KeyZ', ['Control']));
  await expectShownAsHeadless(page, 'Space Enter PgDn Right Right');
  await typeOne(page, 'Take back', () => page.click('#takeback'));
  await expectShownAsHeadless(page, 'Space Enter PgDn Right');
  await typeOne(page, 'Ctrl+Y', () => press(page, 'KeyY', ['Control']));
  await expectShownAsHeadless(page, 'Space Enter PgDn Right Right');
  await typeOne(page, 'Ctrl+Z', () => press(page, 'KeyZ', ['Control']));
  await typeOne(page, 'Left', () => page.keyboard.press('ArrowLeft'));
  await typeOne(page, 'Escape', () => page.keyboard.press('Escape'));
  const standing = 'Space Enter PgDn Right Left Esc';
  expectSameState(await gameOver(page), headlessState(standing), 'the final state');
  const script = keysOfLink(await shareLink(page));
  expectEqual(script.split('\n')[1], '# assisted: 3 moves taken back', 'the share link\'s line after the run\'s header');
  expectEqual(tokens(script.split('\n').slice(1).join('\n')), tokens(standing), 'the keys that stand');
  await page.close();
});

test('Pause stops the canvas mid-blast, Ctrl+. steps it, and the run ends as without them', async () => {
  const page = await openPage(kSlowLink);
  await blastUnderWay(page);
  await page.keyboard.press('Pause');
  await awaitTitle(page, 'Zok Lad - paused (Pause goes on, Ctrl+. steps)');
  expectEqual(await page.$eval('#pause', (button) => button.getAttribute('aria-pressed')), 'true',
              'the pause button pressed');
  // The canvas is drawn before the game takes the key that pauses it.
  const paused = await canvasNow(page);
  if (!paused.red) throw new Error('the canvas shows no red ring: the pause came outside the blast');
  await sleep(kIdleMs);
  expectEqual(await canvasNow(page), paused, 'the canvas a second into the pause');
  await press(page, 'Period', ['Control']);
  const stepped = await untilCanvas(page, (now) => now.digest !== paused.digest, 'a step left the canvas as it was');
  await sleep(kIdleMs / 2);
  expectEqual(await canvasNow(page), stepped, 'the canvas after the step');
  await typeOne(page, 'the Pause button', () => page.click('#pause'));
  await awaitTitle(page, 'Zok Lad');
  await typeOne(page, 'Escape', () => page.keyboard.press('Escape'));
  const script = 'Space Enter PgDn Space Esc';
  expectSameState(await gameOver(page), headlessState(script), 'the final state');
  expectEqual(tokens(keysOfLink(await shareLink(page))), tokens(script), 'the keys read');
  await page.close();
});

test('the speed control sets the speed, and Ctrl+- and Ctrl+= halve and double it, the browser\'s zoom untouched', async () => {
  const page = await openPage(linkTo(undefined, 2));
  await countWaits(page);
  expectEqual(await page.$eval('#speed', (select) => select.value), '2', 'the control at the link\'s speed');
  const ctrlKey = (code, key) => page.evaluate((c, k) => document.dispatchEvent(new KeyboardEvent(
      'keydown', {code: c, key: k, ctrlKey: true, bubbles: true, cancelable: true})), code, key);
  expectEqual(await ctrlKey('Equal', '='), false, 'Ctrl+= left to the browser');
  await awaitTitle(page, 'Zok Lad - speed 4x');
  expectEqual(await page.$eval('#speed', (select) => select.value), '4', 'the control after Ctrl+=');
  expectEqual(await ctrlKey('Minus', '-'), false, 'Ctrl+- left to the browser');
  await ctrlKey('Minus', '-');
  await ctrlKey('Minus', '-');
  await awaitTitle(page, 'Zok Lad - speed 0.5x');
  await page.$eval('#speed', (select) => {
    select.value = '0.25';
    select.dispatchEvent(new Event('change'));
  });
  await awaitTitle(page, 'Zok Lad - speed 0.25x');
  await awaitTitle(page, 'Zok Lad');
  for (const key of ['Space', 'Enter', 'PageDown']) await typeOne(page, key, () => page.keyboard.press(key));
  // Five steps of 40 ms at speed 0.25.
  const started = Date.now();
  await typeOne(page, 'Right', () => page.keyboard.press('ArrowRight'));
  const took = Date.now() - started;
  if (took < 750) throw new Error(`a walk took ${took} ms at speed 0.25, not 800`);
  await typeOne(page, 'Escape', () => page.keyboard.press('Escape'));
  await gameOver(page);
  await typeOne(page, 'Play again', () => page.click('#again'));
  expectEqual(await page.$eval('#speed', (select) => select.value), '0.25', 'the control in the next game');
  await page.close();
});

test('a link whose check holds shows ✓, one whose check or run was changed shows ✗ and where', async () => {
  const script = readScript(path.join(kRepository, 'examples', 'win.keys'));
  const {run, state} = headlessRecording(script);
  const wrong = `${state.check.slice(0, 15)}${state.check[15] === '0' ? '1' : '0'}`;
  // The win screen's check with a wrong hash: the run goes apart at key 27.
  const checks = [...run.matchAll(/^# check ([0-9a-f]{16})/gm)];
  const edited = run.replace(checks[2][1], wrong);
  const cases = [
    [run, state.check, '✓', 'the run as recorded'],
    [run, wrong, '✗', 'the end check changed'],
    [edited, state.check, '✗', 'a check line changed'],
  ];
  for (const [keys, check, mark, what] of cases) {
    const page = await openPage(linkTo(keys, kTestSpeed, check));
    const line = await verdict(page);
    expectVerdict(line, mark, what);
    if (keys === edited && !line.includes('after key 27')) throw new Error(`${what}: "${line}" does not say where`);
    if (mark === '✓') expectSameState(await gameOver(page), state, `${what}: the state`);
    await page.close();
  }
});

// Where the headless game leaves the screen after the first `at` keys of a run,
// as `--at` writes it.
function headlessScreenshotAt(script, at) {
  return inScratchFolder((folder) => {
    fs.writeFileSync(path.join(folder, 'keys'), script);
    execFileSync(kGame, ['--headless', '--keys-file', path.join(folder, 'keys'), '--at', String(at),
                         '--screenshot', path.join(folder, 'shot.png')]);
    return fs.readFileSync(path.join(folder, 'shot.png'));
  });
}

async function expectShownAt(page, script, at, what) {
  const differing = await pixelsDifferingFrom(page, headlessScreenshotAt(script, at));
  if (differing !== 0) throw new Error(`${what}: ${differing} pixels of the canvas differ from --at ${at}`);
  expectEqual(await page.$eval('#moment', (range) => range.value), String(at), `${what}: the timeline`);
}

test('#at= opens a run paused at that moment as --at shows it, and the timeline and its keys seek', async () => {
  const script = readScript(path.join(kRepository, 'examples', 'win.keys'));
  const keys = tokens(script).length;
  const page = await openPage(`${linkTo(script, kTestSpeed)}&at=7`);
  await expectShownAt(page, script, 7, '#at=7');
  expectEqual(await page.$eval('#watch-play', (button) => button.getAttribute('aria-pressed')), 'false',
              'the timeline\'s play button at #at=');
  expectEqual(await page.$eval('#moment', (range) => range.max), String(keys), 'the timeline\'s last moment');
  expectEqual(await page.$eval('#picture', (button) => button.disabled), true, 'Save picture while paused');
  // Marks at the text screens: the title page at moment 0 among them.
  const marks = await page.$$eval('#marks option', (options) => options.map((option) => [option.value, option.label]));
  if (!marks.length || marks[0][0] !== '0' || marks[0][1] !== 'title page') {
    throw new Error(`the timeline's marks are ${JSON.stringify(marks)}`);
  }
  const setRange = (at) => page.$eval('#moment', (range, value) => {
    range.value = value;
    range.dispatchEvent(new Event('input', {bubbles: true}));
  }, String(at));
  await setRange(12);
  await expectShownAt(page, script, 12, 'the timeline set to 12');
  for (const [key, at] of [['End', keys], ['Home', 0], ['ArrowRight', 1], ['ArrowRight', 2], ['ArrowLeft', 1]]) {
    await page.keyboard.press(key);
    await expectShownAt(page, script, at, key);
  }
  // The keys around the moment, the next to be read marked, each with its number.
  expectEqual(await page.$eval('#keys-around .next', (key) => [key.dataset.key, key.textContent]),
              ['2', tokens(script)[1]], 'the next key shown');
  // Hovering the range shows the moment's small picture and its time.
  const box = await (await page.$('#moment')).boundingBox();
  await page.mouse.move(box.x + box.height / 2, box.y + box.height / 2);
  await page.waitForFunction(() => !document.getElementById('tip').hidden, {timeout: kTimeoutMs});
  const tipText = await page.$eval('#tip-text', (text) => text.textContent);
  if (!/^key 0 \u00b7 \d+:\d\d\.\d\d$/.test(tipText)) throw new Error(`the tip at the start says "${tipText}"`);
  // Space plays on from there to the run's end, as the link plays it from the start.
  await page.keyboard.press('Space');
  expectSameState(await pageState(page), headlessState(script), 'the run played on from key 1');
  expectEqual(await page.$eval('#timeline', (timeline) => timeline.hidden), true, 'the timeline once all is read');
  await page.close();
});

test('a share link\'s verdict is in view at 1280 × 800 without scrolling, beside the timeline', async () => {
  const script = readScript(path.join(kRepository, 'examples', 'win.keys'));
  const {run, state} = headlessRecording(script);
  for (const at of ['', '&at=3']) {
    const page = await newPage();
    await page.setViewport({width: 1280, height: 800});
    await page.goto(`${linkTo(run, kTestSpeed, state.check)}${at}`);
    expectVerdict(await verdict(page), '✓', `the share link${at}`);
    const seen = await page.$eval('#verdict', (line) => {
      const box = line.getBoundingClientRect();
      return {box: [box.left, box.top, box.right, box.bottom], timeline: !document.getElementById('timeline').hidden,
              scrolled: [window.scrollX, window.scrollY]};
    });
    const [left, top, right, bottom] = seen.box;
    if (!seen.timeline) throw new Error(`the share link${at}: no timeline`);
    if (left < 0 || top < 0 || right > 1280 || bottom > 800 || seen.scrolled.some(Boolean)) {
      throw new Error(`the share link${at}: the verdict lies at ${JSON.stringify(seen)}, outside 1280 × 800`);
    }
    await page.close();
  }
});

test('Take over plays on from the moment as the player, with the game\'s time, and the run verifies', async () => {
  const script = 'Space Enter PgDn Right Right Right Space Down Up';
  const {run, state: whole} = headlessRecording(script);
  const page = await openPage(`${linkTo(run, kTestSpeed)}&at=5`);
  await expectShownAt(page, run, 5, '#at=5');
  await page.click('#takeover');
  // The game's first wait for a key is the taken-over game's.
  await expectShownAsHeadless(page, 'Space Enter PgDn Right Right');
  await countWaits(page);
  expectEqual(await page.$eval('#timeline', (timeline) => timeline.hidden), true, 'the timeline once taken over');
  const standing = await pageState(page);
  expectEqual(await page.$eval('#time', (time) => time.textContent), standing.time, 'the game\'s time shown');
  await typeOne(page, 'Left', () => page.keyboard.press('ArrowLeft'));
  await typeOne(page, 'Escape', () => page.keyboard.press('Escape'));
  const played = 'Space Enter PgDn Right Right Left Esc';
  expectSameState(await gameOver(page), headlessState(played), 'the taken-over game\'s end');
  const said = verified((await savedPicture(page)).bytes);
  if (!said.includes(': verified: 7 keys, ')) throw new Error(`--verify of the taken-over run: ${said}`);
  const shared = keysOfLink(await shareLink(page));
  expectEqual(shared.split('\n')[1], `# taken over: at key 5 of the run that ends with check ${whole.check}`,
              'the share link\'s line after the run\'s header');
  expectEqual(tokens(shared), tokens(played), 'the taken-over run\'s keys');
  await page.close();
});

test('a picture dropped on the canvas plays its run, and Save picture saves the run with the screen', async () => {
  const script = 'Space Enter PgDn Right Right Right Space Down Up';
  const {state, png} = headlessRecording(script, {screenshot: true});
  const page = await openPage(linkTo(undefined, kTestSpeed));
  await pageState(page);
  await Promise.all([
    page.waitForNavigation(),
    page.evaluate((picture) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(picture), (c) => c.charCodeAt(0))], 'shot.png',
                                  {type: 'image/png'}));
      document.getElementById('screen').dispatchEvent(
          new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, png.toString('base64')),
  ]);
  await page.waitForFunction((n) => document.getElementById('state').value !== '' &&
                                    JSON.parse(document.getElementById('state').value).delayTotal === n,
                             {timeout: kTimeoutMs}, state.delayTotal);
  expectSameState(await pageState(page), state, 'the dropped picture\'s run');
  expectVerdict(await verdict(page), '✓', 'the dropped picture\'s run');
  const differing = await pixelsDifferingFrom(page, png);
  if (differing !== 0) throw new Error(`${differing} pixels of the canvas differ from the picture`);

  // The page's own picture of where it is now: the native game verifies its run.
  const saved = await savedPicture(page);
  if (!/^zoklad-\d{8}-\d{6}\.png$/.test(saved.name)) throw new Error(`the picture is named ${saved.name}`);
  const said = verified(saved.bytes);
  if (!said.includes(': verified: 9 keys, 3 checks')) throw new Error(`--verify of the saved picture: ${said}`);
  const differingSaved = await pixelsDifferingFrom(page, saved.bytes);
  if (differingSaved !== 0) throw new Error(`${differingSaved} pixels of the saved picture differ from the canvas`);
  await page.close();
});

// The picture the page saves once #picture is clicked: its name and its bytes.
async function savedPicture(page) {
  await page.evaluate(() => {
    window.saved = new Promise((resolve) => {
      HTMLAnchorElement.prototype.click = function() {
        fetch(this.href).then((response) => response.arrayBuffer())
            .then((bytes) => resolve({name: this.download, bytes: Array.from(new Uint8Array(bytes))}));
      };
    });
  });
  await page.click('#picture');
  const saved = await page.evaluate(() => window.saved);
  return {name: saved.name, bytes: Buffer.from(saved.bytes)};
}

// How many pixels of two pictures differ, as ImageMagick decodes them.
function pixelsDiffering(one, two) {
  return inScratchFolder((folder) => {
    fs.writeFileSync(path.join(folder, 'one.png'), one);
    fs.writeFileSync(path.join(folder, 'two.png'), two);
    const run = spawnSync('compare', ['-metric', 'AE', path.join(folder, 'one.png'), path.join(folder, 'two.png'),
                                      'null:'], {encoding: 'utf8'});
    return Number(run.stderr.trim().split(/\s/)[0]);
  });
}

// The stage in the red-green palette: its hero, ledges and box are in colours of
// its own, none of them one of the game's. Written without a gamma, which the
// browser would correct the colours by as it reads the picture.
function inRedGreen(png) {
  return inScratchFolder((folder) => {
    fs.writeFileSync(path.join(folder, 'game.png'), png);
    execFileSync('convert', [path.join(folder, 'game.png'), '-fill', 'rgb(32,48,232)', '-opaque', 'rgb(0,0,170)',
                             '-fill', 'rgb(120,120,112)', '-opaque', 'rgb(85,85,85)', '-fill', 'rgb(180,255,255)',
                             '-opaque', 'rgb(85,255,85)', '-define', 'png:exclude-chunks=gAMA,cHRM,sRGB',
                             path.join(folder, 'red-green.png')]);
    return fs.readFileSync(path.join(folder, 'red-green.png'));
  });
}

test('a palette colours the canvas, kept over a reload, while Save picture keeps the game\'s colours', async () => {
  const script = 'Space Enter PgDn';
  const {png} = headlessRecording(script, {screenshot: true});
  const recoloured = inRedGreen(png);
  if (pixelsDiffering(png, recoloured) === 0) throw new Error('the recoloured stage is the game\'s own');
  const page = await openPage(linkTo(script, kTestSpeed));
  await pageState(page);
  expectEqual(await page.$$eval('#palette option', (options) => options.map((option) => option.value)),
              ['game', 'red-green', 'blue-yellow', 'high-contrast'], 'the palettes offered');
  expectEqual(await page.$eval('#palette', (select) => select.value), 'game', 'the palette at first');
  await page.select('#palette', 'red-green');
  expectEqual((await focused(page)).id, 'screen', 'the focus once the palette is chosen');
  let differing = await pixelsDifferingFrom(page, recoloured);
  if (differing !== 0) throw new Error(`${differing} pixels of the canvas are not in the palette's colours`);
  const saved = await savedPicture(page);
  expectEqual(pixelsDiffering(saved.bytes, png), 0, 'the pixels of the saved picture unlike the game\'s own');
  const said = verified(saved.bytes);
  if (!said.includes(': verified: 3 keys, ')) throw new Error(`--verify of the saved picture: ${said}`);

  await page.reload();
  await pageState(page);
  expectEqual(await page.$eval('#palette', (select) => select.value), 'red-green', 'the palette after a reload');
  differing = await pixelsDifferingFrom(page, recoloured);
  if (differing !== 0) throw new Error(`after the reload, ${differing} pixels of the canvas are not the palette's`);
  // A name this build does not know, kept by another, is the game's own colours.
  await page.evaluate(() => localStorage.setItem('zoklad.palette', 'sepia'));
  await page.reload();
  await pageState(page);
  expectEqual(await page.$eval('#palette', (select) => select.value), 'game', 'the palette kept as "sepia"');
  differing = await pixelsDifferingFrom(page, png);
  if (differing !== 0) throw new Error(`${differing} pixels of the canvas are not the game's own colours`);
  await page.close();
});

test('Ctrl+0 brings the speed back to 1, the browser\'s zoom untouched', async () => {
  const page = await openPage(linkTo(undefined, 0.25));
  await countWaits(page);
  const ctrlKey = (code, key) => page.evaluate((c, k) => document.dispatchEvent(new KeyboardEvent(
      'keydown', {code: c, key: k, ctrlKey: true, bubbles: true, cancelable: true})), code, key);
  expectEqual(await ctrlKey('Digit0', '0'), false, 'Ctrl+0 left to the browser');
  await awaitTitle(page, 'Zok Lad - speed 1x');
  await awaitNotice(page, /^Speed 1x$/);
  expectEqual(await page.$eval('#speed', (select) => select.value), '1', 'the control after Ctrl+0');
  await ctrlKey('Equal', '=');
  await awaitTitle(page, 'Zok Lad - speed 2x');
  // On a French layout the 0 key types à unshifted: it is Ctrl+0 by its place.
  await ctrlKey('Digit0', 'à');
  await awaitTitle(page, 'Zok Lad - speed 1x');
  await page.close();
});

test('the key map\'s buttons and the on-screen keys name the game keys by what they do, as the game does', async () => {
  const page = await openPage(kBase, {touch: true});
  await countWaits(page);
  expectEqual(await page.$$eval('#moves button', (buttons) => buttons.map((button) => button.textContent)),
              ['Walk left: usual keys', 'Walk right: usual keys', 'Jump: usual keys', 'Stance: usual keys',
               'Blast: usual keys', 'Enter: usual keys', 'Esc: usual keys'], 'the key map\'s buttons');
  expectEqual(await page.$$eval('#pad button', (buttons) => buttons.map(
                  (button) => button.getAttribute('aria-label') || button.textContent)),
              ['Walk left', 'Walk right', 'Jump', 'Stance', 'Blast', 'Enter', 'Esc'], 'the on-screen keys');
  expectEqual(await page.$$eval('#pad button[data-picture]', (buttons) => buttons.map((button) => button.textContent)),
              ['\u2190', '\u2192'], 'the arrows\' pictures');
  await page.close();
});

test('a hostile picture dropped on the page is refused in the line the native game says, and nothing plays', async () => {
  // The same bytes in node and in the page, which is handed this function whole:
  // `base` is a screenshot the native game wrote, with its run.
  function hostilePicture(base, kind) {
    const png = Uint8Array.from(base);
    const table = Array.from({length: 256}, (_, n) => {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      return c >>> 0;
    });
    const crc = (bytes) => {
      let c = 0xffffffff;
      for (let i = 0; i < bytes.length; ++i) c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
      return (c ^ 0xffffffff) >>> 0;
    };
    const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
    const joined = (parts) => {
      const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
      parts.reduce((at, part) => (bytes.set(part, at), at + part.length), 0);
      return bytes;
    };
    // The chunk first after the header, where the game looks for its run first.
    const afterHeader = 8 + 12 + 13;
    const withChunk = (type, data) => {
      const chunk = joined([new Uint8Array(4), latin1(type), data, new Uint8Array(4)]);
      const view = new DataView(chunk.buffer);
      view.setUint32(0, data.length);
      view.setUint32(8 + data.length, crc(chunk.subarray(4, 8 + data.length)));
      return joined([png.subarray(0, afterHeader), chunk, png.subarray(afterHeader)]);
    };
    const idat = png.findIndex((_, i) => String.fromCharCode(...png.subarray(i, i + 4)) === 'IDAT');
    if (kind === 'a field bomb') {
      // Thousands of tiny fields on a check line, unpacked in an iTXt chunk.
      const run = `# zoklad run 1, Zok Lad 1.0.0\n# check 0000000000000000 ${'a=0 '.repeat(5000)}\nSpace\n`;
      return withChunk('iTXt', joined([latin1('zoklad-run\0\0\0\0\0'), latin1(run)]));
    }
    if (kind === 'a chunk over 64 MiB') {
      // A zTXt chunk whose zlib stream stores a byte more than a run may be.
      const length = 64 * 1024 * 1024 + 1;
      const blocks = Math.ceil(length / 65535);
      const data = new Uint8Array(12 + 2 + 5 * blocks + length + 4);
      data.set(latin1('zoklad-run\0\0\x78\x01'));
      let at = 14;
      for (let left = length; left > 0; left -= 65535) {
        const size = Math.min(left, 65535);
        data.set([left === size ? 1 : 0, size & 0xff, size >>> 8, ~size & 0xff, (~size >>> 8) & 0xff], at);
        data.fill(0x20, at + 5, at + 5 + size);
        at += 5 + size;
      }
      let a = 1;
      let b = 0;
      for (let i = 0; i < length; ++i) {
        a = (a + 0x20) % 65521;
        b = (b + a) % 65521;
      }
      new DataView(data.buffer).setUint32(at, (b * 65536 + a) >>> 0);
      return withChunk('zTXt', data);
    }
    if (kind === 'a truncated chunk') return png.slice(0, idat + 40);
    const damaged = png.slice();
    damaged[idat + 40] ^= 1;
    return damaged;
  }
  // The line the native game's --verify refuses the bytes with, after the file's name.
  function nativeRefusal(bytes) {
    return inScratchFolder((folder) => {
      const file = path.join(folder, 'picture.png');
      fs.writeFileSync(file, bytes);
      const run = spawnSync(kGame, ['--verify', file], {encoding: 'utf8'});
      const match = /^.*\/picture\.png: (.*)\n$/.exec(run.stdout);
      if (run.status !== 1 || run.stderr !== '' || !match) {
        throw new Error(`--verify does not refuse the picture in one line: ${run.status} ${run.stdout}${run.stderr}`);
      }
      return match[1];
    });
  }

  const {png} = headlessRecording('Space Enter PgDn Right', {screenshot: true});
  const page = await openPage(linkTo(undefined, kTestSpeed));
  const title = await pageState(page);
  const address = await page.evaluate(() => location.href);
  for (const kind of ['a field bomb', 'a chunk over 64 MiB', 'a truncated chunk', 'a bad CRC']) {
    const refusal = nativeRefusal(Buffer.from(hostilePicture(png, kind)));
    const line = `"hostile.png": ${refusal}${/[.!?]$/.test(refusal) ? '' : '.'}`;
    await page.$eval('#message', (message) => {
      message.textContent = '';
    });
    const picture = await page.evaluateHandle(hostilePicture, Array.from(png), kind);
    await page.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], 'hostile.png', {type: 'image/png'}));
      document.getElementById('screen').dispatchEvent(
          new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, picture);
    await picture.dispose();
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', {timeout: kTimeoutMs});
    expectEqual(await page.$eval('#message', (message) => message.textContent), line, `${kind}: the page's line`);
    expectEqual(await page.evaluate(() => location.href), address, `${kind}: the address`);
  }
  // Still the title page the page opened on, waiting for its first key.
  expectSameState(await pageState(page), title, 'after the hostile pictures, the page');
  expectSameState(title, headlessState(''), 'the page');
  await page.close();
});

// Every test fails on the errors its own pages log; this one plays a whole game
// through a link to its end, and a few keys from the keyboard on a page of its own.
// The notice over the canvas once it says `want` (a pattern), and the game's
// state band's line.
async function awaitNotice(page, want) {
  await page.waitForFunction((source) => {
    const notice = document.getElementById('notice');
    return !notice.hidden && new RegExp(source).test(notice.textContent);
  }, {timeout: kTimeoutMs}, want.source).catch(async () => {
    throw new Error(`the notice is "${await page.$eval('#notice', (line) => line.textContent)}", not ${want}`);
  });
}

async function menuOpen(page) {
  return page.$eval('#menu', (menu) => menu.open);
}

test('F1 holds the game under the menu, and Esc or F1 lets it go on as if it never opened', async () => {
  const page = await openPage(kSlowLink);
  await blastUnderWay(page);
  await page.keyboard.press('F1');
  expectEqual(await menuOpen(page), true, 'the menu open after F1');
  expectEqual(await page.evaluate(() => document.activeElement.closest('dialog') !== null), true,
              'the focus in the menu');
  // The keys as the game describes them: some of the game's, some of the window's.
  const listed = await page.$$eval('#menu tr', (rows) => rows.map((row) => row.cells[0].textContent));
  for (const keys of ['Left, Right', 'Space', 'Ctrl+Z', 'Ctrl+0']) {
    if (!listed.includes(keys)) throw new Error(`the menu lists ${JSON.stringify(listed)}, not ${keys}`);
  }
  const held = await canvasNow(page);
  if (!held.red) throw new Error('the canvas shows no red ring: the menu came outside the blast');
  // Keys pressed under the menu are the menu's: an arrow, a letter, Space on its first button.
  for (const key of ['ArrowRight', 'KeyP']) await page.keyboard.press(key);
  await sleep(kIdleMs);
  expectEqual(await canvasNow(page), held, 'the canvas a second under the menu');
  expectEqual(await page.$eval('#pause', (button) => button.getAttribute('aria-pressed')), 'false',
              'the pause button under the menu');
  expectEqual(await page.title(), 'Zok Lad', 'the title under the menu');
  await page.keyboard.press('Escape');
  expectEqual(await menuOpen(page), false, 'the menu open after Esc');
  expectEqual((await focused(page)).id, 'screen', 'the focus after Esc');
  await untilCanvas(page, (now) => now.digest !== held.digest, 'the blast stood still after the menu');
  // Opened and closed by F1 while the game waits for a key.
  await typeOne(page, 'Right', () => page.keyboard.press('ArrowRight'));
  await page.keyboard.press('F1');
  expectEqual(await menuOpen(page), true, 'the menu open after the second F1');
  await page.keyboard.press('F1');
  expectEqual(await menuOpen(page), false, 'the menu open after the third F1');
  await typeOne(page, 'Escape', () => page.keyboard.press('Escape'));
  const script = 'Space Enter PgDn Space Right Esc';
  expectSameState(await gameOver(page), headlessState(script), 'the final state');
  const run = keysOfLink(await shareLink(page));
  expectEqual(tokens(run), tokens(script), 'the keys of the run');
  const said = verified(Buffer.from(run));
  if (!said.includes(': verified: 6 keys')) throw new Error(`--verify of the run: ${said}`);
  await page.close();
});

test('the notices over the canvas say the pause, a step, the speed, a move taken back, a picture saved and the end', async () => {
  const page = await openPage(linkTo(undefined, kTestSpeed));
  await countWaits(page);
  const ctrl = (code) => () => press(page, code, ['Control']);
  for (const key of ['Space', 'Enter', 'PageDown', 'ArrowRight']) {
    await typeOne(page, key, () => page.keyboard.press(key));
  }
  const steps = [
    [ctrl('Equal'), /^Speed 16x$/],
    [ctrl('Digit0'), /^Speed 1x$/],
    [ctrl('KeyZ'), /^Move taken back$/],
    [ctrl('KeyY'), /^Move played again$/],
    [ctrl('KeyY'), /^No move to play again$/],
    [() => page.keyboard.press('Pause'), /^Speed 1x$/],  // the notice before stays; the state says paused
    [ctrl('Period'), /^Stepped to the next pause$/],
    [() => page.click('#picture'), /^Picture saved$/],
  ];
  await page.evaluate(() => {
    HTMLAnchorElement.prototype.click = () => {};
  });
  for (const [action, want] of steps) {
    await action();
    await awaitNotice(page, want);
  }
  expectEqual(await page.$eval('#notice-state', (line) => line.textContent),
              'Paused (Pause goes on, Ctrl+. steps)', 'the state over the canvas');
  await page.keyboard.press('Pause');
  await page.waitForFunction(() => document.getElementById('notice-state').hidden, {timeout: kTimeoutMs});
  await typeOne(page, 'Escape', () => page.keyboard.press('Escape'));
  await gameOver(page);
  expectEqual(await page.$eval('#notice-state', (line) => line.textContent),
              'The game is over: Enter plays again', 'the state at the end');
  // The notice fades and leaves.
  await page.waitForFunction(() => document.getElementById('notice').hidden, {timeout: kTimeoutMs});
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('notice-state').hidden, {timeout: kTimeoutMs});
  await page.close();
});

test('a link whose run goes apart says so over the canvas', async () => {
  const script = readScript(path.join(kRepository, 'examples', 'win.keys'));
  const {run} = headlessRecording(script);
  const [, hash] = /^# check ([0-9a-f]{16})/m.exec(run);
  const page = await openPage(linkTo(run.replace(hash, `${hash.slice(0, 15)}${hash[15] === '0' ? '1' : '0'}`),
                                     kTestSpeed));
  // Said as the link opens, and again as the game meets the check that does not hold.
  await awaitNotice(page, /^\u2717 The run (went apart from|no longer matches) its recording/);
  await page.close();
});

test('a key and a gamepad button given in the menu press their game keys after a reload', async () => {
  const page = await pageWithGamepad(pageState);
  await page.keyboard.press('F1');
  // By the keyboard: Tab to Walk right's button, Enter, then D.
  await page.focus('#menu-moves button[data-game="Left"]');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await page.keyboard.press('KeyD');
  expectEqual(await page.$eval('#menu-moves button[data-game="Right"]', (button) => button.textContent),
              'Walk right: also D', 'Walk right\'s button');
  expectEqual(await page.evaluate(() => document.activeElement.dataset.game), 'Right', 'the focus once D is chosen');
  // RB for Blast.
  await page.click('#menu-moves button[data-game="Space"]');
  await page.evaluate(() => {
    window.fakePad.buttons[5].pressed = true;
  });
  await page.waitForFunction(() => /pad RB/.test(document.querySelector('#menu-moves [data-game="Space"]').textContent),
                             {timeout: kTimeoutMs});
  await page.evaluate(() => {
    window.fakePad.buttons[5].pressed = false;
  });
  await padSeen(page);
  // Back closes the menu, as Esc does.
  await page.evaluate(() => {
    window.fakePad.buttons[8].pressed = true;
  });
  await page.waitForFunction(() => !document.getElementById('menu').open, {timeout: kTimeoutMs});
  await page.evaluate(() => {
    window.fakePad.buttons[8].pressed = false;
  });

  await page.reload();
  await countWaits(page);
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  const rb = async () => {
    await page.evaluate(() => {
      window.fakePad.buttons[5].pressed = true;
    });
    await padSeen(page);
    await page.evaluate(() => {
      window.fakePad.buttons[5].pressed = false;
    });
  };
  const moves = [['Space', () => page.keyboard.press('Space'), 'Space'],
                 ['Enter', () => page.keyboard.press('Enter'), 'Enter'],
                 ['D', () => page.keyboard.press('KeyD'), 'Right'], ['RB', rb, 'Space'],
                 ['Escape', () => page.keyboard.press('Escape'), 'Esc']];
  for (const [what, action] of moves) await typeOne(page, what, action);
  const script = moves.map(([, , token]) => token).join(' ');
  expectSameState(await gameOver(page), headlessState(script), 'the final state');
  expectEqual(tokens(keysOfLink(await shareLink(page))), tokens(script), 'the keys read');
  await page.close();
});

test('a palette chosen in the menu colours the canvas at once, and Save picture keeps the game\'s colours', async () => {
  const script = 'Space Enter PgDn';
  const {png} = headlessRecording(script, {screenshot: true});
  const page = await openPage(linkTo(script, kTestSpeed));
  await pageState(page);
  await page.keyboard.press('F1');
  expectEqual(await page.$$eval('#menu-palette option', (options) => options.map((option) => option.value)),
              ['game', 'red-green', 'blue-yellow', 'high-contrast'], 'the menu\'s palettes');
  await page.select('#menu-palette', 'red-green');
  expectEqual(await menuOpen(page), true, 'the menu open once the palette is chosen');
  const differing = await pixelsDifferingFrom(page, inRedGreen(png));
  if (differing !== 0) throw new Error(`${differing} pixels of the canvas are not in the palette's colours`);
  await page.keyboard.press('Escape');
  expectEqual(await page.$eval('#palette', (select) => select.value), 'red-green', 'the page\'s own list');
  const saved = await savedPicture(page);
  expectEqual(pixelsDiffering(saved.bytes, png), 0, 'the pixels of the saved picture unlike the game\'s own');
  await page.reload();
  await pageState(page);
  expectEqual(await page.$eval('#palette', (select) => select.value), 'red-green', 'the palette after a reload');
  await page.close();
});

test('the page logs no errors', async () => {
  const script = readScript(path.join(kRepository, 'examples', 'win.keys'));
  const linked = await openPage(linkTo(script, kTestSpeed));
  expectSameState(await gameOver(linked), headlessState(script), 'the linked run');
  await linked.close();
  const played = await openPage(linkTo(undefined, kTestSpeed));
  await expectPlays(played, 'the state after the keys');
  await played.close();
  expectEqual(pageErrors, [], 'the errors logged');
});


// The names in the page's accessibility tree, as Chromium hands them to
// assistive technology: each node's that is not ignored, with whether it is
// in a polite live region, its own or one around it.
async function accessibleNames(page) {
  const session = await page.createCDPSession();
  try {
    const {nodes} = await session.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    const politeItself = (node) => (node.properties || []).some(
        (property) => property.name === 'live' && property.value.value === 'polite');
    const polite = (node) => Boolean(node) && (politeItself(node) || polite(byId.get(node.parentId)));
    return nodes.filter((node) => !node.ignored && node.name && node.name.value)
        .map((node) => ({name: node.name.value, polite: polite(node)}));
  } finally {
    await session.detach();
  }
}

// Waits until the accessibility tree's names satisfy `ready`; fails saying
// `what` and what the tree held.
async function untilAccessible(page, ready, what) {
  let names = [];
  for (const giveUp = Date.now() + kTimeoutMs; Date.now() < giveUp; await sleep(kPollMs)) {
    names = await accessibleNames(page);
    if (ready(names)) return names;
  }
  throw new Error(`${what}: the accessibility tree holds ${JSON.stringify(names.map(({name}) => name))}`);
}

test('each text screen\'s rows are in the accessibility tree, read out politely, and the canvas says what it shows',
     async () => {
  const prompt = 'Press any key to continue...';
  const brief = 'KILL THE BOX, THEN ZOK JUMP TO SAFETY!!!1!1!!';
  const named = (names, text) => names.find(({name}) => name === text);
  const screenIs = (names, shows) => Boolean(named(names, `The game's screen: ${shows}`));
  const page = await openPage(linkTo(undefined, kTestSpeed));
  await countWaits(page);
  let names = await untilAccessible(page, (seen) => named(seen, prompt) && screenIs(seen, 'the title page'),
                                    'the title page');
  expectEqual(named(names, prompt).polite, true, 'the title page\'s prompt in a polite live region');
  await typeOne(page, 'Space', () => page.keyboard.press('Space'));
  names = await untilAccessible(page, (seen) => named(seen, brief) && screenIs(seen, 'a briefing'), 'the briefing');
  expectEqual([Boolean(named(names, prompt)), named(names, 'BRIEF').polite], [false, true],
              'the title page\'s prompt gone, and the briefing\'s rows read out');
  await typeOne(page, 'Enter', () => page.keyboard.press('Enter'));
  await untilAccessible(page, (seen) => screenIs(seen, 'the game in play') && !named(seen, 'BRIEF'), 'play');
  expectEqual(await page.$eval('#screen-text', (region) => region.textContent), '', 'the rows in play');
  await page.close();
});

// A page of someone else's, served on a port of its own: `body` is its whole body.
async function serveOwnPage(body) {
  const server = http.createServer((request, response) => {
    response.writeHead(200, {'Content-Type': 'text/html'});
    response.end(`<!doctype html>\n<html lang="en"><head><meta charset="utf-8"><title>A page of one's own</title>` +
                 `</head><body>${body}</body></html>`);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    async stop() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// The game's page in the frame of the page open in `page`, once it has loaded.
async function gameFrame(page) {
  for (const giveUp = Date.now() + kTimeoutMs; Date.now() < giveUp; await sleep(kPollMs)) {
    const frame = page.frames().find((candidate) => candidate.url().startsWith(kBase));
    if (frame && await frame.evaluate(() => document.readyState === 'complete').catch(() => false)) return frame;
  }
  throw new Error(`no frame of ${kBase} in ${page.url()}`);
}

// How the game is shown in the frame, in the frame's own pixels: the frame's
// room, the game's picture letterboxed in the canvas, and the text shown
// around it (the on-screen keys' aside), each text as its element shows it:
// one that is seen, and on top where it is.
function shownInFrame(frame) {
  return frame.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const scale = Math.min(box.width / canvas.width, box.height / canvas.height);
    const onTop = (element) => {
      const {left, top, width, height} = element.getBoundingClientRect();
      return element.contains(document.elementFromPoint(left + width / 2, top + height / 2));
    };
    const texts = [...document.body.querySelectorAll('*')].filter((element) =>
      [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim()) &&
      !element.closest('#pad') && element.checkVisibility() && onTop(element));
    return {
      room: [innerWidth, innerHeight],
      box: [box.left, box.top, box.right, box.bottom],
      game: [canvas.width * scale, canvas.height * scale],
      fit: getComputedStyle(canvas).objectFit,
      texts: texts.map((element) => element.textContent.trim()),
    };
  });
}

// The game fills the frame's width or its height, in a canvas within the frame.
function expectFills(shown, what) {
  const [width, height] = shown.room;
  const [left, top, right, bottom] = shown.box;
  if (left < 0 || top < 0 || right > width || bottom > height) {
    throw new Error(`${what}: the canvas at ${shown.box} lies outside the ${width} x ${height} frame`);
  }
  const [gameWidth, gameHeight] = shown.game;
  if (Math.abs(gameWidth - width) > 1 && Math.abs(gameHeight - height) > 1) {
    throw new Error(`${what}: the game is shown ${gameWidth} x ${gameHeight} in the ${width} x ${height} frame`);
  }
  expectEqual(shown.fit, 'contain', `${what}: the game's picture in its canvas`);
}

test('#embed in a 480 x 400 frame plays the linked run filling the frame, alone but for Play again at its end',
     async () => {
  const script = 'Space Enter PgDn Right Right Space Esc';
  const own = await serveOwnPage(
      `<iframe src="${linkTo(script, kTestSpeed)}&amp;embed" width="480" height="400" title="Zok Lad"></iframe>`);
  try {
    const page = await openPage(own.url);
    const frame = await gameFrame(page);
    expectSameState(await gameOver(frame), headlessState(script), 'the run in the frame');
    const shown = await shownInFrame(frame);
    expectEqual(shown.room, [480, 400], 'the frame\'s room');
    expectFills(shown, 'in the frame');
    expectEqual(shown.texts, ['Play again'], 'the text shown in the frame, the game over');
    await countWaits(frame);
    await typeOne(frame, 'Play again', () => frame.click('#again'));
    expectSameState(await pageState(frame), headlessState(''), 'the new game in the frame');
    await page.close();
  } finally {
    await own.stop();
  }
});

test('Share\'s frame, pasted into a page of one\'s own, plays the run in the frame\'s size', async () => {
  const played = await openPage(linkTo(undefined, kTestSpeed));
  await countWaits(played);
  const keys = [['Space', 'Space'], ['Enter', 'Enter'], ['PageDown', 'PgDn'], ['ArrowRight', 'Right'],
                ['Space', 'Space'], ['Escape', 'Esc']];
  for (const [key] of keys) await typeOne(played, key, () => played.keyboard.press(key));
  const finished = await gameOver(played);
  const link = await shareLink(played);
  const snippet = await played.$eval('#snippet', (box) => (box.hidden ? '' : box.value));
  await played.close();
  const size = /<iframe [^>]*width="(\d+)" height="(\d+)"/.exec(snippet);
  if (!size) throw new Error(`the snippet "${snippet}" is not a frame with its size`);
  const own = await serveOwnPage(`<p>My best run:</p>\n${snippet}\n`);
  try {
    const page = await openPage(own.url);
    const frame = await gameFrame(page);
    expectEqual(frame.url(), `${link}&embed`, 'the frame\'s address');
    expectSameState(await gameOver(frame), finished, 'the run in the frame');
    expectVerdict(await verdict(frame), '✓', 'the run in the frame');
    const shown = await shownInFrame(frame);
    expectEqual(shown.room, [Number(size[1]), Number(size[2])], 'the frame\'s room');
    expectFills(shown, 'in the snippet\'s frame');
    await page.close();
  } finally {
    await own.stop();
  }
});

// The on-screen keys' boxes, by game key.
function padBoxes(page) {
  return page.$$eval('#pad button', (buttons) => Object.fromEntries(buttons.map((button) => {
    const box = button.getBoundingClientRect();
    return [button.dataset.game, {left: box.left, top: box.top, right: box.right, bottom: box.bottom}];
  })));
}

test('the on-screen keys are for thumbs on a phone, sized and laid out for one hand as chosen, kept over a reload',
     async () => {
  const page = await newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 1, hasTouch: true, isMobile: true});
  await page.goto(kBase);
  await pageState(page);
  const settings = () => page.$eval('#pad', (pad) => [pad.dataset.padSize, pad.dataset.padHand]);
  expectEqual(await settings(), ['large', 'both'], 'the keys at first on a phone');
  const large = await padBoxes(page);
  // A thumb's touch is about 11 mm across: 72 CSS pixels at the 160 to the inch phones have.
  const kThumb = 72;
  for (const [game, box] of Object.entries(large)) {
    if (box.bottom - box.top < kThumb || box.right - box.left < kThumb) {
      throw new Error(`the ${game} key is ${box.right - box.left} x ${box.bottom - box.top}, smaller than a thumb`);
    }
  }
  await page.select('#pad-size', 'small');
  const small = await padBoxes(page);
  if (!(small.Left.bottom - small.Left.top < large.Left.bottom - large.Left.top)) {
    throw new Error('the small keys are no smaller than the large');
  }
  await page.reload();
  await pageState(page);
  expectEqual(await settings(), ['small', 'both'], 'the keys after a reload');
  expectEqual(await padBoxes(page), small, 'the small keys after a reload');

  // For one hand: the five game keys in two rows of three columns at most, in
  // the corner of that hand, Enter and Esc apart from them.
  const kGameKeys = ['Left', 'Right', 'Up', 'Down', 'Space'];
  for (const [hand, side] of [['right', 'right'], ['left', 'left']]) {
    await page.select('#pad-size', 'large');
    await page.select('#pad-hand', hand);
    await page.reload();
    await pageState(page);
    expectEqual(await settings(), ['large', hand], `the keys for the ${hand} hand after a reload`);
    const boxes = await padBoxes(page);
    const five = kGameKeys.map((game) => boxes[game]);
    const rows = new Set(five.map((box) => Math.round(box.top)));
    const columns = new Set(five.map((box) => Math.round(box.left)));
    if (rows.size > 2 || columns.size > 3) {
      throw new Error(`for the ${hand} hand the game keys lie in ${rows.size} rows and ${columns.size} columns`);
    }
    const pad = await page.$eval('#pad', (element) => {
      const box = element.getBoundingClientRect();
      return {left: box.left, right: box.right};
    });
    const edge = side === 'right' ? Math.max(...five.map((box) => box.right)) : Math.min(...five.map((box) => box.left));
    if (Math.abs(edge - pad[side]) > 1) throw new Error(`for the ${hand} hand the keys are not at its side: ${edge}`);
    if (Math.max(...five.map((box) => box.right)) - Math.min(...five.map((box) => box.left)) > 3.5 * kThumb + 16 ||
        Math.max(...five.map((box) => box.bottom)) - Math.min(...five.map((box) => box.top)) > 2 * kThumb + 16) {
      throw new Error(`for the ${hand} hand the game keys spread beyond a thumb's reach: ${JSON.stringify(five)}`);
    }
  }
  await page.close();
});

after(() => {
  fs.rmSync(screenshotFolder, {recursive: true, force: true});
});

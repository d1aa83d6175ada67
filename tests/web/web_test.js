// Plays the browser build in Chromium and holds it to the native game run
// headless: the same keys must lead to the same state, field for field.
// web_test.sh serves build/web and sets the environment:
//   ZOKLAD_URL      the page's address
//   ZOKLAD          the native game
//   CHROMIUM        the browser; PROFILE a fresh profile folder for it
'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {chromiumArgs, sleep} = require('./common');

const kBase = process.env.ZOKLAD_URL;
const kGame = process.env.ZOKLAD;
const kRepository = path.resolve(__dirname, '..', '..');
const kReplays = process.env.ZOKLAD_REPLAYS || path.resolve(kRepository, '..', 'shared', 'replays');
// Fast enough to keep the tests short; a shared link runs at 1.
const kTestSpeed = 8;
const kTimeoutMs = 30000;
const kSettleMs = 200;
const kIdleMs = 1000;

const consoleErrors = [];
let browser;

// Thrown by a test that cannot run here, with the reason.
class Skipped extends Error {}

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

function linkTo(script, speed) {
  const parts = [];
  if (script !== undefined) parts.push(`keys=${encodeURIComponent(script)}`);
  if (speed !== undefined) parts.push(`speed=${speed}`);
  return parts.length ? `${kBase}#${parts.join('&')}` : kBase;
}

async function openPage(url, {touch = false} = {}) {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(`${url}: ${message.text()}`);
  });
  page.on('pageerror', (error) => consoleErrors.push(`${url}: ${error.message}`));
  page.on('requestfailed', (request) => consoleErrors.push(`${url}: ${request.url()} failed`));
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
  const match = /#keys=([^&]*)$/.exec(link);
  if (!match) throw new Error(`the share link ${link} has no #keys=`);
  return decodeURIComponent(match[1]);
}

function tokens(script) {
  return script.split(/\s+/).filter(Boolean);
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

// Gives the page a while to show the title page's colours.
async function expectTitleShown(page) {
  let colours = {};
  for (let attempt = 0; attempt < 10; ++attempt) {
    colours = await shownColours(page);
    if (kTitleColours.every((colour) => colours[colour])) return;
    await sleep(100);
  }
  throw new Error(`the canvas lacks the title page's (${kTitleColours.join('), (')}); it shows ${JSON.stringify(colours)}`);
}

// How many of the canvas's pixels differ from a reference screenshot, once the
// last frame has had time to be drawn.
async function pixelsDifferingFrom(page, pngFile) {
  const reference = fs.readFileSync(pngFile).toString('base64');
  let differing = -1;
  for (let attempt = 0; attempt < 20 && differing !== 0; ++attempt) {
    if (attempt) await sleep(100);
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
  expectSameState(await pageState(page), headlessState(script), `${name}: the state`);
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

let finishedRun = null;  // the link and final state of the keyboard run, for the share test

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

async function shownLines(page) {
  const text = await page.$eval('#message', (message) => message.textContent);
  return text ? text.split('\n') : [];
}

const tests = {
  async 'the title page shows its cyan and red, and waits as the headless game does'() {
    const page = await openPage(kBase);
    expectSameState(await pageState(page), headlessState(''), 'the state at the title page');
    await expectTitleShown(page);
    await page.close();
  },

  async 'waiting for a key, the page asks for no timers and no animation frames'() {
    const page = await browser.newPage();
    page.on('pageerror', (error) => consoleErrors.push(`${kBase}: ${error.message}`));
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
    await page.goto(kBase);
    await pageState(page);
    await sleep(kSettleMs);  // the title page's one frame
    const before = await page.evaluate(() => window.asked);
    await sleep(kIdleMs);
    const asked = await page.evaluate(() => window.asked) - before;
    if (asked) throw new Error(`${asked} timers or frames asked for in ${kIdleMs} ms at the title page`);
    await page.close();
  },

  async 'a replay shows the title page a while before its typed key'() {
    const page = await openPage(linkTo('Space'));
    await expectTitleShown(page);
    expectSameState(await pageState(page), headlessState('Space'), 'the state at the briefing');
    await page.close();
  },

  async 'examples/win.keys through #keys= ends as headless'() {
    await expectReplayAsHeadless(path.join(kRepository, 'examples', 'win.keys'), null);
  },

  async 'the reference replays through #keys= end as headless, screen included'() {
    if (!fs.existsSync(kReplays)) throw new Skipped(`there is no ${kReplays}`);
    for (const name of ['play', 'stage2', 'walk']) {
      await expectReplayAsHeadless(path.join(kReplays, `${name}.keys`), path.join(kReplays, `${name}.png`));
    }
  },

  async 'keys pressed on the page are the keys the game reads'() {
    const page = await openPage(linkTo(undefined, kTestSpeed));
    await countWaits(page);
    await press(page, 'Enter', ['Alt']);  // full screen, not a key
    for (const [key, modifiers] of kPressed) {
      await typeOne(page, [...modifiers, key].join('+'), () => press(page, key, modifiers));
    }
    const state = await gameOver(page);
    const link = await shareLink(page);
    const script = kPressed.map(([, , token]) => token).join(' ');
    expectEqual(tokens(keysOfLink(link)), tokens(script), 'the keys read');
    expectSameState(state, headlessState(script), 'the final state');
    finishedRun = {link, state};
    await page.close();
  },

  async 'keys typed while the game is busy queue fifteen at most'() {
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
  },

  async 'a tap on each on-screen key types its key'() {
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
  },

  async 'the share link of a finished run, opened afresh, ends in the same state'() {
    if (!finishedRun) throw new Error('no finished run to share (the keyboard test failed)');
    if (!finishedRun.link.startsWith(`${kBase}#keys=`)) throw new Error(`the link ${finishedRun.link} is not the page's`);
    const page = await openPage(finishedRun.link);
    expectSameState(await gameOver(page), finishedRun.state, 'the replayed state');
    await page.close();
  },

  async 'play again starts a new game at the title page, without the link'() {
    const script = 'Space Enter PgDn Right Right Space Esc';
    const page = await openPage(linkTo(script, kTestSpeed));
    expectSameState(await gameOver(page), headlessState(script), 'the linked run');
    await countWaits(page);
    await typeOne(page, 'Play again', () => page.click('#again'));
    expectSameState(await pageState(page), headlessState(''), 'the new game');
    const hash = await page.evaluate(() => location.hash);
    if (hash.includes('keys=')) throw new Error(`the address still names the link's keys: ${hash}`);
    await page.close();
  },

  async 'at phone width on a screen of pixel ratio 1 the shrunk title page is smoothed, its text legible'() {
    const page = await browser.newPage();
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
  },

  async 'Tab takes the focus off the screen and back, with a ring, and types nothing'() {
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
  },

  async 'the favicon is the icon, and a message from the game reads as a sentence'() {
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
  },

  ...Object.fromEntries(kLinks.map(([fragment, lines, keys]) => [`the link #${fragment} is read as the native game reads it`,
    async () => {
      const page = await openPage(`${kBase}#${fragment}`);
      expectSameState(await pageState(page), headlessState(keys), 'the state at the first wait');
      expectEqual(await shownLines(page), lines, 'the lines shown');
      await page.close();
    }])),


  async 'the page logs no errors'() {
    if (consoleErrors.length) throw new Error(consoleErrors.join('\n    '));
  },
};

async function main() {
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM,
    headless: true,
    userDataDir: process.env.PROFILE,
    args: chromiumArgs(),
  });
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  try {
    for (const [name, test] of Object.entries(tests)) {
      try {
        await test();
        ++passed;
        console.log(`ok - ${name}`);
      } catch (error) {
        if (error instanceof Skipped) {
          ++skipped;
          console.log(`skipped - ${name}: ${error.message}`);
        } else {
          ++failed;
          console.log(`not ok - ${name}\n    ${error.message}`);
        }
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});

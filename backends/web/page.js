// The page around the game: draws the game's screen into the canvas, passes the
// page's keys and on-screen keys to the game, and shows how a run went. It runs
// inside the game's script, before the game starts; the game calls ZokladPage.
'use strict';

var ZokladPage = (() => {
  const kWidth = 640;
  const kHeight = 480;
  // An on-screen key held down types again after this, then at this interval.
  const kRepeatDelayMs = 400;
  const kRepeatIntervalMs = 120;
  // Keys the browser keeps for itself even while the game runs.
  const kBrowserKeys = new Set(['F5', 'F11', 'F12']);

  const canvas = document.getElementById('screen');
  // Desynchronized, a picture put into the canvas goes to the screen by itself
  // rather than in a frame of the whole page's, which in Chromium costs the
  // page as much again as the picture.
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const image = context.createImageData(kWidth, kHeight);
  // One word per pixel, its bytes red, green, blue, alpha on a little-endian machine.
  const imageWords = new Uint32Array(image.data.buffer);
  const paletteWords = new Uint32Array(16);
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  const link = document.getElementById('link');
  const state = document.getElementById('state');

  let wakeGame = null;  // resolves the game's wait for a key
  let startNewGame = null;
  let running = false;

  // The runner's messages start in lower case and end bare, as a command line's
  // do; on the page every message is a sentence.
  function sentence(text) {
    const capitalised = text.charAt(0).toUpperCase() + text.slice(1);
    return /^$|[.!?]$/.test(capitalised) ? capitalised : `${capitalised}.`;
  }

  // How the run goes, in place of whatever was said before.
  function say(text) {
    message.textContent = sentence(text);
  }

  // One more line about the address, below those before it: each is something
  // the player needs to know about the link.
  function tell(text) {
    message.textContent = message.textContent ? `${message.textContent}\n${sentence(text)}` : sentence(text);
  }

  // Takes "#keys=...&speed=..." apart; the values are URL-encoded.
  function linkParameters() {
    const parameters = new Map();
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      const equals = part.indexOf('=');
      if (equals < 0) continue;
      try {
        parameters.set(part.slice(0, equals), decodeURIComponent(part.slice(equals + 1)));
      } catch (e) {
        tell(`The link's ${part.slice(0, equals)} cannot be read (${e.message}).`);
      }
    }
    return parameters;
  }

  // Calls one of the game's functions with strings, put on its stack for the call.
  function withStrings(strings, call) {
    const top = stackSave();
    try {
      return call(...strings.map((text) => {
        const size = lengthBytesUTF8(text) + 1;
        const address = stackAlloc(size);
        stringToUTF8(text, address, size);
        return address;
      }));
    } finally {
      stackRestore(top);
    }
  }

  function sendKey(code, key, modifiers) {
    if (!running) return;
    withStrings([code, key], (codeText, keyText) => _WebKeyDown(
        codeText, keyText, modifiers.ctrl, modifiers.alt, modifiers.altGraph, modifiers.meta, modifiers.repeat));
    // The game runs again once this handler is done, not inside it.
    if (wakeGame) {
      const wake = wakeGame;
      wakeGame = null;
      wake();
    }
  }

  function onKeyDown(event) {
    // Between games, and in the link's box, keys do what they always do; Tab
    // always moves the focus, so that the keyboard can leave the game.
    if (!running || event.target === link || event.isComposing || event.key === 'Tab') return;
    sendKey(event.code, event.key, {
      ctrl: event.ctrlKey,
      alt: event.altKey,
      altGraph: event.getModifierState('AltGraph'),
      meta: event.metaKey,
      repeat: event.repeat,
    });
    // Shortcuts stay the browser's; every other key is the game's alone, so that
    // Space or Enter on a button just clicked does not click it again.
    if (!event.ctrlKey && !event.metaKey && !kBrowserKeys.has(event.code)) event.preventDefault();
  }

  function holdable(button) {
    const press = (repeat) => sendKey(button.dataset.code, button.dataset.key,
                                      {ctrl: false, alt: false, altGraph: false, meta: false, repeat});
    let timer = 0;
    const release = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = 0;
    };
    button.addEventListener('pointerdown', (event) => {
      // No focus, no text selection, no emulated mouse events after a touch.
      event.preventDefault();
      release();
      press(false);
      timer = setTimeout(() => {
        timer = setInterval(() => press(true), kRepeatIntervalMs);
      }, kRepeatDelayMs);
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, release);
  }

  async function share() {
    const script = UTF8ToString(_WebShareScript());
    const url = `${location.href.replace(/#.*$/, '')}#keys=${encodeURIComponent(script)}`;
    link.value = url;
    link.hidden = false;
    try {
      await navigator.clipboard.writeText(url);
      say('The link to this run is copied.');
    } catch (e) {
      link.select();
      say('Copy the link to this run from the box.');
    }
  }

  // A new game is not the link's run, so the address stops naming its keys.
  function playAgain() {
    if (!startNewGame) return;
    const rest = location.hash.replace(/^#/, '').split('&').filter((part) => part && !part.startsWith('keys='));
    history.replaceState(null, '', location.href.replace(/#.*$/, '') + (rest.length ? `#${rest.join('&')}` : ''));
    again.hidden = true;
    link.hidden = true;
    say('');
    canvas.focus();
    running = true;
    const start = startNewGame;
    startNewGame = null;
    start();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => say('This page may not go full screen.'));
    }
  }

  // Marks the screen shrunk while it is shown on fewer of the display's pixels
  // than it has (see index.html): a high-density display shows a narrow screen
  // on enough of them.
  new ResizeObserver(([entry]) => {
    canvas.classList.toggle('shrunk', entry.contentRect.width * devicePixelRatio < kWidth);
  }).observe(canvas);

  document.addEventListener('keydown', onKeyDown);
  document.querySelectorAll('#pad button').forEach(holdable);
  document.getElementById('share').addEventListener('click', (event) => {
    event.currentTarget.blur();
    share();
  });
  document.getElementById('full').addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullScreen();
  });
  again.addEventListener('click', playAgain);
  // A link to another run opened in this tab changes only the fragment.
  window.addEventListener('hashchange', () => location.reload());
  canvas.focus();

  const parameters = linkParameters();
  Module.onRuntimeInitialized = () => {
    running = true;
  };
  Module.onAbort = (what) => say(`The game could not run: ${what}`);

  return {
    setPalette(rgb) {
      for (let i = 0; i < paletteWords.length; ++i) {
        paletteWords[i] = (0xff << 24 | rgb[3 * i + 2] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i]) >>> 0;
      }
    },
    draw(address, left, top, right, bottom) {
      const pixels = HEAPU8.subarray(address, address + kWidth * kHeight);
      for (let y = top; y < bottom; ++y) {
        const end = y * kWidth + right;
        for (let i = y * kWidth + left; i < end; ++i) imageWords[i] = paletteWords[pixels[i]];
      }
      context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    },
    nextKey() {
      return new Promise((resolve) => {
        wakeGame = resolve;
      });
    },
    toggleFullScreen,
    showState(json) {
      state.value = json;
    },
    runEnded(json) {
      running = false;
      state.value = json;
      say('The game is over.');
      again.hidden = false;
      again.focus();
    },
    runFailed(reason) {
      running = false;
      say(`The game stopped: ${reason}`);
      again.hidden = false;
      again.focus();
    },
    newGame() {
      return new Promise((resolve) => {
        startNewGame = resolve;
      });
    },
    // The value in the game's memory, there for the game to free, and its
    // length in bytes at `lengthAddress`; 0 without one.
    linkParameter(name, lengthAddress) {
      const text = parameters.get(name);
      if (text === undefined) return 0;
      const size = lengthBytesUTF8(text) + 1;
      const bytes = _malloc(size);
      stringToUTF8(text, bytes, size);
      HEAP32[lengthAddress >> 2] = size - 1;
      return bytes;
    },
    tell,
  };
})();

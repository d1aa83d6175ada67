// The page around the game: draws the game's screen into the canvas, passes the
// page's keys and on-screen keys to the game, shows how a run went, and saves
// and plays the pictures that carry runs. It runs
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
  const context = canvas.getContext('2d', {alpha: false});
  const image = context.createImageData(kWidth, kHeight);
  // One word per pixel, its bytes red, green, blue, alpha on a little-endian machine.
  const imageWords = new Uint32Array(image.data.buffer);
  const paletteWords = new Uint32Array(16);
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  const link = document.getElementById('link');
  const state = document.getElementById('state');
  const verdictLine = document.getElementById('verdict');

  let framePixels = 0;  // the address of the pixels to draw at the next frame, 0 with no frame asked for
  let frameArea = null;  // the part of them to draw: every part asked for since the last frame
  let wakeGame = null;  // resolves the game's wait for a key
  let startNewGame = null;
  let running = false;

  function draw() {
    const pixels = HEAPU8.subarray(framePixels, framePixels + kWidth * kHeight);
    // Not destructured: Debian's Emscripten drops such a declaration as it minifies.
    const area = frameArea;
    framePixels = 0;
    frameArea = null;
    for (let y = area.top; y < area.bottom; ++y) {
      const end = y * kWidth + area.right;
      for (let i = y * kWidth + area.left; i < end; ++i) imageWords[i] = paletteWords[pixels[i]];
    }
    context.putImageData(image, 0, 0, area.left, area.top, area.right - area.left, area.bottom - area.top);
  }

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

  // The game answers through shareReady once it is where a run can end.
  function share() {
    _WebShare();
  }

  async function shareReady(run, check) {
    const url = `${location.href.replace(/#.*$/, '')}#keys=${encodeURIComponent(run)}&check=${check}`;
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
    const rest = location.hash.replace(/^#/, '').split('&').filter(
        (part) => part && !part.startsWith('keys=') && !part.startsWith('check='));
    history.replaceState(null, '', location.href.replace(/#.*$/, '') + (rest.length ? `#${rest.join('&')}` : ''));
    again.hidden = true;
    link.hidden = true;
    say('');
    verdictLine.textContent = '';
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

  // Pictures: the run a saved picture carries (see docs/runs.md), and a picture
  // of the screen that carries the run so far.
  const kSignature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const kRunKeyword = 'zoklad-run';
  const kLongestRun = 64 * 1024 * 1024;
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });

  function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  async function piped(bytes, transform) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer());
  }

  async function inflated(bytes) {
    try {
      return await piped(bytes, new DecompressionStream('deflate'));
    } catch (e) {
      throw new Error('The run in this picture is damaged.');
    }
  }

  // The run's text, or an Error that says why there is none.
  async function runOfPicture(blob) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const view = new DataView(bytes.buffer);
    if (!kSignature.every((byte, i) => bytes[i] === byte)) throw new Error('That is not a PNG picture.');
    const latin1 = new TextDecoder('latin1');
    let run = null;
    for (let at = kSignature.length; ;) {
      if (at + 12 > bytes.length) throw new Error('The picture is cut short.');
      const length = view.getUint32(at);
      const type = latin1.decode(bytes.subarray(at + 4, at + 8));
      if (at + 12 + length > bytes.length) throw new Error('The picture is cut short.');
      const data = bytes.subarray(at + 8, at + 8 + length);
      if (crc32(bytes.subarray(at + 4, at + 8 + length)) !== view.getUint32(at + 8 + length)) {
        throw new Error('The picture is damaged.');
      }
      if (type === 'IEND') break;
      const nul = data.indexOf(0);
      if (run === null && nul >= 0 && latin1.decode(data.subarray(0, nul)) === kRunKeyword) {
        if (type === 'zTXt') {
          run = await inflated(data.subarray(nul + 2));
        } else if (type === 'iTXt') {
          const compressed = data[nul + 1] === 1;
          let text = nul + 3;
          for (let field = 0; field < 2; ++field) text = data.indexOf(0, text) + 1;
          run = compressed ? await inflated(data.subarray(text)) : data.subarray(text);
        }
      }
      at += 12 + length;
    }
    if (run === null) throw new Error('This picture carries no run.');
    if (run.length > kLongestRun) throw new Error('The run in this picture is longer than 64 MiB.');
    return new TextDecoder().decode(run);
  }

  // Plays a picture's run as a link to it would.
  async function playPicture(blob) {
    let run;
    try {
      run = await runOfPicture(blob);
    } catch (e) {
      say(e.message);
      return;
    }
    const rest = location.hash.replace(/^#/, '').split('&').filter(
        (part) => part && !part.startsWith('keys=') && !part.startsWith('check='));
    const hash = `#keys=${encodeURIComponent(run)}${rest.map((part) => `&${part}`).join('')}`;
    if (location.hash === hash) {
      location.reload();
    } else {
      location.hash = hash;
    }
  }

  function chunk(type, data) {
    const bytes = new Uint8Array(12 + data.length);
    const view = new DataView(bytes.buffer);
    view.setUint32(0, data.length);
    bytes.set(new TextEncoder().encode(type), 4);
    bytes.set(data, 8);
    view.setUint32(8 + data.length, crc32(bytes.subarray(4, 8 + data.length)));
    return bytes;
  }

  function timeStamp() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
        `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  }

  // The canvas as a PNG, with the run so far in a zTXt chunk after the header.
  async function savePicture() {
    const run = new TextEncoder().encode(UTF8ToString(_WebRunSoFar()));
    const canvasPng = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    const png = new Uint8Array(await canvasPng.arrayBuffer());
    const packed = await piped(run, new CompressionStream('deflate'));
    const keyword = new TextEncoder().encode(kRunKeyword);
    const data = new Uint8Array(keyword.length + 2 + packed.length);
    data.set(keyword, 0);
    data.set(packed, keyword.length + 2);  // after the keyword's NUL and compression method 0
    const headerEnd = kSignature.length + 12 + new DataView(png.buffer).getUint32(kSignature.length);
    const picture = new Blob([png.subarray(0, headerEnd), chunk('zTXt', data), png.subarray(headerEnd)],
                             {type: 'image/png'});
    const save = document.createElement('a');
    save.href = URL.createObjectURL(picture);
    save.download = `zoklad-${timeStamp()}.png`;
    save.click();
    say(`The picture is saved as ${save.download}; drop it on the game to play its run.`);
  }

  canvas.addEventListener('dragover', (event) => event.preventDefault());
  canvas.addEventListener('drop', (event) => {
    event.preventDefault();
    const [file] = event.dataTransfer.files;
    if (file) playPicture(file);
  });
  document.addEventListener('paste', (event) => {
    const item = [...event.clipboardData.items].find((entry) => entry.type === 'image/png');
    if (!item) return;
    event.preventDefault();
    playPicture(item.getAsFile());
  });
  document.getElementById('picture').addEventListener('click', (event) => {
    event.currentTarget.blur();
    savePicture();
  });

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
    requestFrame(pixels, left, top, right, bottom) {
      if (!framePixels) {
        requestAnimationFrame(draw);
        frameArea = {left, top, right, bottom};
      } else {
        frameArea = {
          left: Math.min(frameArea.left, left),
          top: Math.min(frameArea.top, top),
          right: Math.max(frameArea.right, right),
          bottom: Math.max(frameArea.bottom, bottom),
        };
      }
      framePixels = pixels;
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
    shareReady,
    verdict(line) {
      verdictLine.textContent = line;
    },
  };
})();

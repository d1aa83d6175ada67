// The page around the game: draws the game's screen into the canvas, passes the
// page's keys, on-screen keys and gamepads to the game, shows how a run went,
// remembers the page's own settings, keeps the page for use offline, and saves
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
  // Where the page keeps its own settings in the browser's local storage.
  const kStored = {scaling: 'zoklad.scaling', speed: 'zoklad.speed', keys: 'zoklad.keys', palette: 'zoklad.palette',
                   padSize: 'zoklad.padSize', padHand: 'zoklad.padHand', pad: 'zoklad.pad'};

  const canvas = document.getElementById('screen');
  // Desynchronized, a picture put into the canvas goes to the screen by itself
  // rather than in a frame of the whole page's, which in Chromium costs the
  // page as much again as the picture.
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const image = context.createImageData(kWidth, kHeight);
  // One word per pixel, its bytes red, green, blue, alpha on a little-endian machine.
  const imageWords = new Uint32Array(image.data.buffer);
  // The display's colours for the screen's 16, as the game sets them from the
  // palette the player chose; the game's screen keeps its own.
  const paletteWords = new Uint32Array(16);
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  const link = document.getElementById('link');
  const state = document.getElementById('state');
  const scaling = document.getElementById('scaling');
  const moves = [...document.querySelectorAll('#moves button')];
  const padKeys = [...document.querySelectorAll('#pad button')];
  const palette = document.getElementById('palette');
  const pause = document.getElementById('pause');
  const speed = document.getElementById('speed');
  const verdictLine = document.getElementById('verdict');

  let wakeGame = null;  // resolves the game's wait for a key
  const beforeWaiting = [];  // called as the game starts waiting for the player
  let showFrame = null;  // resolves the game's wait for the next display frame
  let startNewGame = null;
  let running = false;
  let ready = false;  // the game's functions may be called
  let choosing = null;  // the key map's button waiting for the key to give its game key
  let padsPolled = false;
  let screenAddress = 0;  // the game's screen in its memory, once it has drawn it
  // What each game key does, by its key's name, as the game names them.
  let actions = new Map();
  const padButtonsDown = new Map();  // each gamepad's buttons held at the last poll, by its index
  let padTaker = null;  // takes the gamepads' new presses in place of the game: the menu's, while it is open
  let shownState = '';  // how the game stands, as the notices last told it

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

  // The game waits for the player: for a key, or for a new game once it ended.
  function settle() {
    for (const shown of beforeWaiting) shown();
  }

  // Hands the game what `give` gives it, and lets it run on with that. What
  // `give` returns, or nothing between games.
  function deliver(give) {
    if (!running) return undefined;
    const given = give();
    // The game runs again once this handler is done, not inside it.
    if (wakeGame) {
      const wake = wakeGame;
      wakeGame = null;
      wake();
    }
    return given;
  }

  // `how` says the modifiers held, whether it is a repeat, and whether it is one
  // of the on-screen keys, which type what they are labelled with whatever the
  // key map says. True when the key was one of the runner's (take back, pause,
  // speed ...).
  function sendKey(code, key, how) {
    return deliver(() => withStrings([code, key], (codeText, keyText) => _WebKeyDown(
        codeText, keyText, how.ctrl, how.alt, how.altGraph, how.meta, how.repeat, how.onScreen))) === 1;
  }

  // A control on the page keeps Enter and Space for itself, and a list or a
  // slider all its keys: they use it, and then the focus goes back to the game.
  function forTheControl(event) {
    const control = event.target.closest && event.target.closest('button, select, input, summary');
    return Boolean(control) && (control.tagName === 'SELECT' || control.tagName === 'INPUT' ||
                                event.key === 'Enter' || event.key === ' ');
  }

  function onKeyDown(event) {
    if (choosing) {
      chooseKey(event);
      return;
    }
    // Between games, and in the link's box, keys do what they always do; Tab
    // always moves the focus, so that the keyboard can leave the game.
    if (!running || event.target === link || event.isComposing || event.key === 'Tab' || forTheControl(event)) return;
    const runners = sendKey(event.code, event.key, {
      ctrl: event.ctrlKey,
      alt: event.altKey,
      altGraph: event.getModifierState('AltGraph'),
      meta: event.metaKey,
      repeat: event.repeat,
      onScreen: false,
    });
    // Shortcuts stay the browser's, but for the runner's own (Ctrl+Z, Ctrl+P,
    // Ctrl+- ...); every other key is the game's alone, so that the arrows and
    // Space do not scroll the page.
    if (runners || (!event.ctrlKey && !event.metaKey && !kBrowserKeys.has(event.code))) event.preventDefault();
  }

  function holdable(button) {
    const press = (repeat) => sendKey(button.dataset.code, button.dataset.key,
                                      {ctrl: false, alt: false, altGraph: false, meta: false, repeat, onScreen: true});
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
    ZokladEmbed.offer(url);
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
    showNotice('', true);
    say('');
    verdictLine.textContent = '';
    canvas.focus();
    running = true;
    const start = startNewGame;
    startNewGame = null;
    start();
  }

  // In full screen Esc would leave it, and never reach the game; the keyboard
  // lock gives it to the game, and Esc held down leaves instead.
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().then(() => {
        if (navigator.keyboard) navigator.keyboard.lock(['Escape']).catch(() => {});
      }, () => say('This page may not go full screen.'));
    }
  }

  document.addEventListener('visibilitychange', () => {
    if (!document.hidden || !showFrame) return;
    const show = showFrame;
    showFrame = null;
    show();
  });

  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && navigator.keyboard) navigator.keyboard.unlock();
  });

  // The page's own settings, where the browser lets it keep them; none where it
  // does not (storage turned off), and then they last as long as the page.
  function stored(name) {
    try {
      return localStorage.getItem(kStored[name]);
    } catch (e) {
      return null;
    }
  }

  function store(name, value) {
    try {
      localStorage.setItem(kStored[name], value);
    } catch (e) {
      // Not kept, as said above.
    }
  }

  // The scaling the player chose: fill the room (sharp from the screen's own
  // size up, smoothed below it), the largest whole multiple of the display's
  // pixels that fits (filled and smoothed when not even one does), or smoothed
  // at every size.
  function fitScreen() {
    const whole = Math.floor(canvas.parentElement.clientWidth * devicePixelRatio / kWidth);
    canvas.style.width = scaling.value === 'integer' && whole >= 1 ? `${whole * kWidth / devicePixelRatio}px` : '';
    canvas.classList.toggle('smooth', scaling.value === 'smooth');
    // Marked shrunk while it is shown on fewer of the display's pixels than it
    // has (see index.html): a high-density display shows a narrow screen on
    // enough of them. In a frame of another shape it is letterboxed.
    const box = canvas.getBoundingClientRect();
    canvas.classList.toggle('shrunk', Math.min(box.width, box.height * kWidth / kHeight) * devicePixelRatio < kWidth);
  }

  // The player's own keys on the page, by game key: the name of the key that
  // types it too, as the settings file's [keys] lines name keys.
  function keyMap() {
    try {
      const map = JSON.parse(stored('keys'));
      return map && typeof map === 'object' ? map : {};
    } catch (e) {
      return {};
    }
  }

  // A game key as the page names it: by what it does, or by its key where it
  // does nothing of its own (Enter, Esc), and until the game has told.
  function label(game) {
    return actions.get(game) || game;
  }

  // The game's names for what its keys do, on the key map's buttons and the
  // on-screen keys: those with a picture of their own (the arrows) are named for
  // the screen reader only.
  function nameKeys() {
    _WebGameKeyActions();
    actions = new Map(handedLines());
    for (const button of padKeys) {
      if ('picture' in button.dataset) {
        button.setAttribute('aria-label', label(button.dataset.game));
      } else {
        button.textContent = label(button.dataset.game);
      }
    }
    showKeyMap();
  }

  function showKeyMap() {
    const map = keyMap();
    for (const button of moves) {
      const place = map[button.dataset.game];
      button.textContent = `${label(button.dataset.game)}: ${place ? `also ${place}` : 'usual keys'}`;
    }
  }

  function useKeyMap(map) {
    store('keys', JSON.stringify(map));
    showKeyMap();
    if (!ready) return;
    const lines = Object.entries(map).map(([game, place]) => `${game} = ${place}\n`).join('');
    withStrings([lines], (text) => _WebSetKeyMap(text));
  }

  function placeName(code) {
    return withStrings([code], (text) => UTF8ToString(_WebPlaceName(text)));
  }

  function startChoosing(button) {
    stopChoosing();
    choosing = button;
    button.textContent = `${label(button.dataset.game)}: press a key`;
  }

  function stopChoosing() {
    choosing = null;
    showKeyMap();
  }

  // The key pressed for the chosen game key, by its place on the keyboard; a
  // key may type one game key only, so it leaves any other it typed. Tab moves
  // on and Esc leaves the game key as it was.
  function chooseKey(event) {
    if (event.key === 'Tab') {
      stopChoosing();
      return;
    }
    event.preventDefault();
    if (event.key === 'Escape') {
      stopChoosing();
      canvas.focus();
      return;
    }
    const place = ready ? placeName(event.code) : '';
    if (!place) {
      say('That key cannot type a game key; press another, or Esc.');
      return;
    }
    const map = keyMap();
    for (const game of Object.keys(map)) {
      if (map[game] === place) delete map[game];
    }
    map[choosing.dataset.game] = place;
    say('');
    choosing = null;
    useKeyMap(map);
    canvas.focus();
  }

  // The player's own gamepad buttons, by game key: the number of the button,
  // in the browser's standard mapping, that presses it in place of what the
  // button stands for.
  function padMap() {
    try {
      const map = JSON.parse(stored('pad'));
      return map && typeof map === 'object' ? map : {};
    } catch (e) {
      return {};
    }
  }

  // A button the player gave a game key presses it as its on-screen key does.
  function pressPadButton(index) {
    const map = padMap();
    const game = Object.keys(map).find((name) => map[name] === index);
    const key = game && padKeys.find((button) => button.dataset.game === game);
    if (!key) {
      _WebPadButton(index);
      return;
    }
    withStrings([key.dataset.code, key.dataset.key], (code, text) => _WebKeyDown(code, text, 0, 0, 0, 0, 0, 1));
  }

  // Gamepads as the window has them (window/GamepadKeys.h), through the
  // browser's standard mapping; read at each animation frame while one is there.
  function pollPads() {
    const pads = [...navigator.getGamepads()].filter((pad) => pad && pad.mapping === 'standard');
    padsPolled = pads.length > 0;
    for (const pad of pads) {
      const before = padButtonsDown.get(pad.index) || [];
      const down = pad.buttons.map((button) => button.pressed);
      padButtonsDown.set(pad.index, down);
      const pressed = down.flatMap((held, index) => (held && !before[index] ? [index] : []));
      if (padTaker) {
        padTaker(pressed);
        continue;
      }
      deliver(() => {
        pressed.forEach(pressPadButton);
        _WebPadStick(pad.index, pad.axes[0] || 0, pad.axes[1] || 0);
      });
    }
    if (padsPolled) requestAnimationFrame(pollPads);
  }

  window.addEventListener('gamepadconnected', () => {
    if (!padsPolled) pollPads();
  });

  // The page's speed control: its value kept, and given back when the page
  // loads again, unless the link names a speed of its own.
  function keepSpeed() {
    const saved = stored('speed');
    if (saved !== null && !parameters.has('speed')) {
      speed.value = saved;
      speed.dispatchEvent(new Event('change', {bubbles: true}));
    }
    speed.addEventListener('change', () => store('speed', speed.value));
  }

  // The page's palette list: the game's palettes, the one kept chosen; the
  // canvas shows the screen in it, and a saved picture keeps the game's colours.
  function offerPalettes() {
    _WebPalettes();
    handedLines().forEach(([name, description]) => {
      const option = new Option(name, name);
      option.title = description;
      palette.add(option);
    });
    const kept = stored('palette');
    if (kept !== null) palette.value = kept;
    usePalette();
    palette.addEventListener('change', () => {
      store('palette', palette.value);
      usePalette();
      canvas.focus();
    });
  }

  // A palette kept from a build that had another name for it is the game's own.
  function usePalette() {
    if (!withStrings([palette.value], (name) => _WebSetPalette(name))) palette.selectedIndex = 0;
  }

  // Kept for use offline, and told when a new build has taken over.
  function keepOffline() {
    if (!('serviceWorker' in navigator)) return;
    const before = navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (before) tell('A new version of the game is ready: reload the page to play it.');
    });
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  // Fitted again whenever the room for it changes.
  new ResizeObserver(fitScreen).observe(canvas.parentElement);

  // Pictures: the run a saved picture carries (see docs/runs.md), and a picture
  // of the screen that carries the run so far. The game reads and writes them
  // (app/WebPictures.cpp), as the program does its own; only packing and
  // unpacking the run are the browser's.
  const kPictureRun = {refused: 0, toUnpack: 1, read: 2};

  // Calls one of the game's functions with byte arrays, each as its address and
  // length in the game's memory, there for the call; throws when they do not
  // fit in it.
  function withBytes(arrays, call) {
    const addresses = arrays.map((bytes) => _malloc(Math.max(bytes.length, 1)));
    try {
      if (addresses.includes(0)) throw new RangeError('it does not fit in the memory the page may take');
      arrays.forEach((bytes, i) => HEAPU8.set(bytes, addresses[i]));
      return call(...arrays.flatMap((bytes, i) => [addresses[i], bytes.length]));
    } finally {
      addresses.forEach((address) => _free(address));
    }
  }

  // Lines of fields between tabs, as the game hands back its tables.
  function handedLines() {
    return new TextDecoder().decode(handedBack()).split('\n').filter(Boolean).map((line) => line.split('\t'));
  }

  // What the game handed back from the last call, copied out of its memory.
  function handedBack() {
    const address = _WebHandedBack();
    return HEAPU8.slice(address, address + _WebHandedBackSize());
  }

  async function piped(bytes, transform) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer());
  }

  // A zlib stream unpacked, as the program unpacks one: it stops once it has
  // more than `most` bytes. Null when it does not unpack whole.
  async function inflated(packed, most) {
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
    const pieces = [];
    let length = 0;
    try {
      while (length <= most) {
        const {done, value} = await reader.read();
        if (done) break;
        pieces.push(value);
        length += value.length;
      }
    } catch (e) {
      return null;
    }
    if (length > most) reader.cancel().catch(() => {});
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
    return bytes;
  }

  // The run a picture file carries, as the game reads it: {run} with its text,
  // or {refused} with the line that says why it has none.
  async function runOfPicture(file) {
    const picture = new Uint8Array(await file.arrayBuffer());
    const name = file.name;
    let packed = null;
    let answer = withBytes([picture], (address, length) => withStrings([name], (source) => {
      const found = _WebFindRun(address, length, source);
      if (found === kPictureRun.toUnpack) packed = handedBack();
      return found;
    }));
    if (answer === kPictureRun.toUnpack) {
      const unpacked = await inflated(packed, _WebMostRunBytes());
      answer = withBytes([unpacked || new Uint8Array(0)], (address, length) => withStrings(
          [name], (source) => _WebUnpackedRun(address, length, unpacked ? 1 : 0, source)));
    }
    const text = new TextDecoder().decode(handedBack());
    return answer === kPictureRun.read ? {run: text} : {refused: text};
  }

  // Plays a picture's run as a link to it would.
  async function playPicture(file) {
    let read;
    try {
      read = await runOfPicture(file);
    } catch (e) {
      read = {refused: `That picture cannot be read: ${e.message}.`};
    }
    const {run, refused} = read;
    if (refused !== undefined) {
      say(refused);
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

  function timeStamp() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
        `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  }

  // The game's screen as a picture, in the game's colours whatever the canvas
  // shows, with the run so far inside: both taken at once, so the picture is of
  // where the run leads.
  async function savePicture() {
    const run = new TextEncoder().encode(UTF8ToString(_WebRunSoFar()));
    _WebScreenRows();
    const rows = handedBack();
    const [packedRows, packedRun] = await Promise.all(
        [rows, run].map((bytes) => piped(bytes, new CompressionStream('deflate'))));
    const made = withBytes([packedRows, packedRun], (...arrays) => _WebPictureWithRun(...arrays));
    if (!made) {
      say(new TextDecoder().decode(handedBack()));
      return;
    }
    const save = document.createElement('a');
    save.href = URL.createObjectURL(new Blob([handedBack()], {type: 'image/png'}));
    save.download = `zoklad-${timeStamp()}.png`;
    save.click();
    say(`The picture is saved as ${save.download}; drop it on the game to play its run.`);
    showNotice('picture saved', false);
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
  document.getElementById('share').addEventListener('click', () => {
    canvas.focus();
    share();
  });
  document.getElementById('full').addEventListener('click', () => {
    canvas.focus();
    toggleFullScreen();
  });
  if (['fill', 'integer', 'smooth'].includes(stored('scaling'))) scaling.value = stored('scaling');
  scaling.addEventListener('change', () => {
    store('scaling', scaling.value);
    fitScreen();
    canvas.focus();
  });
  for (const button of moves) {
    button.addEventListener('click', () => startChoosing(button));
    button.addEventListener('blur', () => {
      if (choosing === button) stopChoosing();
    });
  }
  document.getElementById('usual-keys').addEventListener('click', () => {
    stopChoosing();
    useKeyMap({});
    canvas.focus();
  });
  showKeyMap();
  keepOffline();
  again.addEventListener('click', playAgain);
  // The runner's buttons press its keys.
  for (const [id, code, key, ctrl] of [['takeback', 'KeyZ', 'z', true], ['pause', 'Pause', 'Pause', false]]) {
    document.getElementById(id).addEventListener('click', () => {
      canvas.focus();
      sendKey(code, key, {ctrl, alt: false, altGraph: false, meta: false, repeat: false, onScreen: true});
    });
  }
  speed.addEventListener('change', () => {
    canvas.focus();
    if (running && speed.value) _WebSetSpeed(Number(speed.value));
  });
  // A link to another run opened in this tab changes only the fragment.
  window.addEventListener('hashchange', () => location.reload());
  canvas.focus();

  const parameters = linkParameters();
  Module.onRuntimeInitialized = () => {
    ready = true;
    nameKeys();
    offerPalettes();
    useKeyMap(keyMap());
    keepSpeed();
    running = true;
  };
  Module.onAbort = (what) => say(`The game could not run: ${what}`);

  return {
    // For timeline.js: the game woken with what it is handed, and the colours.
    deliver,
    paletteWords,
    // The screen shown so far is shown again in the new colours: the game is
    // where it last drew it, as it draws before every wait.
    setPalette(rgb) {
      for (let i = 0; i < paletteWords.length; ++i) {
        paletteWords[i] = (0xff << 24 | rgb[3 * i + 2] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i]) >>> 0;
      }
      if (screenAddress) this.draw(screenAddress, 0, 0, kWidth, kHeight);
    },
    draw(address, left, top, right, bottom) {
      screenAddress = address;
      const pixels = HEAPU8.subarray(address, address + kWidth * kHeight);
      for (let y = top; y < bottom; ++y) {
        const end = y * kWidth + right;
        for (let i = y * kWidth + left; i < end; ++i) imageWords[i] = paletteWords[pixels[i]];
      }
      context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    },
    nextKey() {
      settle();
      return new Promise((resolve) => {
        wakeGame = resolve;
      });
    },
    // What the page's other parts show at most so often is shown as it stands
    // once the game waits for the player.
    beforeWaiting(settle) {
      beforeWaiting.push(settle);
    },
    // A tab hidden meanwhile shows no frames: the game goes on by the clock.
    nextFrame(hiddenMs) {
      return new Promise((resolve) => {
        if (document.hidden) {
          setTimeout(resolve, hiddenMs);
          return;
        }
        showFrame = resolve;
        requestAnimationFrame(() => {
          if (showFrame === resolve) showFrame = null;
          resolve();
        });
      });
    },
    toggleFullScreen,
    // The title shows the new speed a moment, then goes back to `lastingTitle`.
    showControls(paused, speedNow, title, lastingTitle, ms) {
      pause.setAttribute('aria-pressed', String(paused));
      const value = String(speedNow);
      if (![...speed.options].some((option) => option.value === value)) {
        const option = new Option(`${value}\u00d7`, value);
        const after = [...speed.options].find((other) => Number(other.value) > speedNow);
        speed.add(option, after || null);
      }
      speed.value = value;
      // What the title tells anew, and how the game stands, are told over the
      // canvas too: after the game's name, the notice, then the state.
      const state = lastingTitle.split(' - ').slice(1).join(' - ');
      if (state !== shownState) showNotice(state, true);
      shownState = state;
      if (title !== lastingTitle && title !== document.title) showNotice(title.split(' - ')[1], false);
      document.title = title;
      if (title !== lastingTitle) {
        setTimeout(() => {
          if (document.title === title) document.title = lastingTitle;
        }, ms);
      }
    },
    // The speed control's value in the game's memory, there for the game to free.
    speedControl() {
      const size = lengthBytesUTF8(speed.value) + 1;
      const bytes = _malloc(size);
      stringToUTF8(speed.value, bytes, size);
      return bytes;
    },
    showState(json) {
      state.value = json;
    },
    runEnded(json) {
      running = false;
      state.value = json;
      say('The game is over.');
      showNotice('the game is over: Enter plays again', true);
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
      settle();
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
    // The page's own settings, for the page's other parts.
    stored,
    store,
    verdict(line) {
      verdictLine.textContent = line;
      if (line.startsWith('\u2717')) showNotice(line, false);
    },
    // For the menu (menu.js): the page's key maps, and the gamepads' presses
    // while it is open (null gives them back to the game).
    keyMap,
    useKeyMap,
    padMap,
    usePadMap(map) {
      store('pad', JSON.stringify(map));
    },
    placeName(code) {
      return ready ? placeName(code) : '';
    },
    label,
    handedLines,
    get ready() {
      return ready;
    },
    takePads(taker) {
      padTaker = taker;
    },
  };
})();

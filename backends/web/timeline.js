// The timeline under the canvas while a linked run is watched: where the run
// stands, a mark at each text screen, the small picture of the moment under the
// pointer with its key and the game's time, and the keys around the moment.
// Space plays and pauses, Left and Right go a key back and on, Home and End to
// the start and the end, Enter takes the run over. The game keeps the watch
// (app/WebTimeline.cpp) and calls ZokladTimeline; it runs after page.js.
'use strict';

var ZokladTimeline = (() => {
  const kThumbWidth = 160;
  const kThumbHeight = 120;
  // Keys shown on either side of the moment.
  const kKeysAround = 4;
  // How the game tells the watch (app/WebTimeline.cpp has the same numbers).
  const kStep = {shown: 0, played: 1, over: 2};

  const timeline = document.getElementById('timeline');
  const range = document.getElementById('moment');
  const marks = document.getElementById('marks');
  const tip = document.getElementById('tip');
  const tipText = document.getElementById('tip-text');
  const where = document.getElementById('where');
  const keysAround = document.getElementById('keys-around');
  // The game's time changes at every display frame in play, and each change
  // lays out and paints the whole page again: as the window's title does, it
  // follows the game at most every tenth of a second, and is exact whenever
  // the game waits for the player. Its one text node is written in place.
  const timeNode = document.getElementById('time').firstChild;
  const kTimeEveryMs = 100;
  let timeWritten = -Infinity;
  let timeOwed = null;
  const play = document.getElementById('watch-play');
  const canvas = document.getElementById('screen');
  const thumbContext = document.getElementById('thumb').getContext('2d', {alpha: false});
  const thumbImage = thumbContext.createImageData(kThumbWidth, kThumbHeight);
  const thumbWords = new Uint32Array(thumbImage.data.buffer);
  // What stands for the run shown while it is paused, not for the game's screen.
  const ofTheGame = ['share', 'picture'].map((id) => document.getElementById(id));

  let keys = [];  // the run's keys by name, key K read at moment K
  let step = null;  // none while no run is watched

  function last() {
    return Number(range.max);
  }

  // Each ask wakes the game, as a key does.
  function ask(call) {
    ZokladPage.deliver(call);
  }

  function seek(moment) {
    const to = Math.max(0, Math.min(last(), moment));
    ask(() => _WebWatchSeek(to));
  }

  const playOrPause = () => ask(() => _WebWatchPlayOrPause());
  const takeOver = () => ask(() => _WebWatchTakeOver());

  const back = () => seek(Number(range.value) - 1);
  const on = () => seek(Number(range.value) + 1);
  // The watch's keys, by the browser's name for them; the runner's Ctrl+Z,
  // Ctrl+Y and Ctrl+P go back, on, and pause as they do in a game.
  const kKeys = {
    ' ': playOrPause,
    Pause: playOrPause,
    ArrowLeft: back,
    ArrowRight: on,
    Home: () => seek(0),
    End: () => seek(last()),
    Enter: takeOver,
  };
  const kCtrlKeys = {KeyZ: back, KeyY: on, KeyP: playOrPause};

  // While a run is watched the keyboard is the watch's, ahead of the game's,
  // but in the page's controls and its own keys' map. While it is paused no
  // other key reaches the game either: what is shown is not the game.
  document.addEventListener('keydown', (event) => {
    if (step === null || event.altKey || event.metaKey || event.isComposing || event.key === 'Tab') return;
    if (!event.target.closest || event.target.closest('#own-keys')) return;
    const control = event.target.closest('button, input, select, summary');
    if (control && (control.tagName === 'INPUT' || control.tagName === 'SELECT' || event.key === 'Enter' ||
                    event.key === ' ')) {
      return;
    }
    const act = event.ctrlKey ? kCtrlKeys[event.code] : kKeys[event.key];
    if (act || step === kStep.shown) event.stopPropagation();
    if (!act) return;
    event.preventDefault();
    act();
  }, true);

  // The page's Pause and Take back buttons, too, pause the watch and go a key
  // back in it, rather than in the game.
  document.addEventListener('click', (event) => {
    const button = step === null ? null : event.target.closest('#pause, #takeback');
    if (!button) return;
    event.stopPropagation();
    canvas.focus();
    if (button.id === 'pause') {
      playOrPause();
    } else {
      back();
    }
  }, true);

  range.addEventListener('input', () => seek(Number(range.value)));
  range.addEventListener('change', () => canvas.focus());
  play.addEventListener('click', () => {
    canvas.focus();
    playOrPause();
  });
  document.getElementById('takeover').addEventListener('click', () => {
    canvas.focus();
    takeOver();
  });

  // The moment under the pointer: its small picture, its key and its time.
  range.addEventListener('pointermove', (event) => {
    const box = range.getBoundingClientRect();
    // The range's thumb travels the width less its own.
    const inset = box.height / 2;
    const along = (event.clientX - box.left - inset) / Math.max(1, box.width - 2 * inset);
    const moment = Math.round(Math.max(0, Math.min(1, along)) * last());
    const address = _WebThumbnail(moment);
    if (!address) return;
    const pixels = HEAPU8.subarray(address, address + thumbWords.length);
    for (let i = 0; i < thumbWords.length; ++i) thumbWords[i] = ZokladPage.paletteWords[pixels[i]];
    thumbContext.putImageData(thumbImage, 0, 0);
    tipText.textContent = `key ${moment} \u00b7 ${UTF8ToString(_WebMomentTime(moment))}`;
    tip.style.left = `${event.clientX - box.left}px`;
    tip.hidden = false;
  });
  range.addEventListener('pointerleave', () => {
    tip.hidden = true;
  });

  // The keys around the moment, each named with the key it is: the next to be
  // read, key `moment` + 1, bright.
  function showKeys(moment) {
    const from = Math.max(0, moment - kKeysAround);
    const to = Math.min(keys.length, moment + kKeysAround + 1);
    keysAround.replaceChildren(...keys.slice(from, to).map((name, i) => {
      const shown = document.createElement('span');
      shown.dataset.key = String(from + i + 1);
      shown.textContent = name;
      if (from + i === moment) shown.className = 'next';
      return shown;
    }));
  }

  function close() {
    step = null;
    timeline.hidden = true;
    tip.hidden = true;
    for (const button of ofTheGame) button.disabled = false;
  }

  function showTimeOwed() {
    if (timeOwed === null) return;
    if (timeNode.data !== timeOwed) timeNode.data = timeOwed;
    timeOwed = null;
    timeWritten = performance.now();
  }
  ZokladPage.beforeWaiting(showTimeOwed);

  return {
    // The run watched: moments 0 to `lastMoment`, its text screens as lines of
    // "moment<tab>name", its keys as a key script of them, whose names have no spaces.
    open(lastMoment, markLines, keyScript) {
      range.max = String(lastMoment);
      marks.replaceChildren(...markLines.split('\n').filter(Boolean).map((line) => {
        const [moment, name] = line.split('\t');
        return new Option(name, moment);
      }));
      keys = keyScript.split(/\s+/).filter(Boolean);
      step = kStep.played;
      timeline.hidden = false;
    },
    // Where the watch stands, and whether it is paused there or played on.
    at(moment, timeText, stepNow) {
      if (stepNow === kStep.over) {
        close();
        return;
      }
      step = stepNow;
      range.value = String(moment);
      where.textContent = `key ${moment} of ${last()}, ${timeText}`;
      showKeys(moment);
      const paused = step === kStep.shown;
      play.textContent = paused ? 'Play' : 'Pause';
      play.setAttribute('aria-pressed', String(!paused));
      for (const button of ofTheGame) button.disabled = paused;
    },
    close,
    // The game's own time, in every game.
    time(text) {
      timeOwed = text;
      if (performance.now() - timeWritten >= kTimeEveryMs) showTimeOwed();
    },
  };
})();

// The menu: F1 opens it over the game, which is held under it, its clock
// standing still; Esc or F1 closes it and the game goes on as if it had never
// opened. Neither key reaches the game, nor does any other while it is open. It
// works the page's own controls, so that what it changes is kept as they keep
// it: in the browser's storage, from the moment it changes.
'use strict';

(() => {
  const menu = document.getElementById('menu');
  const moves = document.getElementById('menu-moves');
  const said = document.getElementById('menu-said');
  const full = document.getElementById('menu-full');
  // The menu's lists, each the page's list of the same name (data-page) copied.
  const lists = [...menu.querySelectorAll('select[data-page]')];
  // The game keys as the page's key map has them.
  const games = [...document.querySelectorAll('#moves button')].map((button) => button.dataset.game);
  // The buttons of the browser's standard gamepad mapping, by their number.
  const kPadButtons = ['A', 'B', 'X', 'Y', 'LB', 'RB', 'LT', 'RT', 'Back', 'Start', 'left stick', 'right stick',
                       'd-pad up', 'd-pad down', 'd-pad left', 'd-pad right', 'Home'];
  let choosing = null;  // the game key's button waiting for its key or gamepad button

  function pageList(list) {
    return document.getElementById(list.dataset.page);
  }

  // A game key by what it does, and the player's own key and button for it.
  function described(game) {
    const button = ZokladPage.padMap()[game];
    const chosen = [ZokladPage.keyMap()[game], button === undefined ? '' : `pad ${kPadButtons[button]}`];
    const also = chosen.filter(Boolean).join(', ');
    return `${ZokladPage.label(game)}: ${also ? `also ${also}` : 'usual keys'}`;
  }

  function showMoves() {
    moves.replaceChildren(...games.map((game) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.game = game;
      button.textContent = described(game);
      button.addEventListener('click', () => startChoosing(button));
      return button;
    }));
  }

  function startChoosing(button) {
    if (choosing) choosing.textContent = described(choosing.dataset.game);
    choosing = button;
    said.textContent = '';
    button.textContent = `${ZokladPage.label(button.dataset.game)}: press a key or a button`;
  }

  // Back to the game key's button, which shows what it has now.
  function stopChoosing() {
    const game = choosing && choosing.dataset.game;
    choosing = null;
    showMoves();
    if (game) moves.querySelector(`[data-game="${game}"]`).focus();
  }

  // A key or a button presses one game key only, so it leaves any other it pressed.
  function given(map, what) {
    for (const game of Object.keys(map)) {
      if (map[game] === what) delete map[game];
    }
    map[choosing.dataset.game] = what;
    return map;
  }

  function chooseKey(event) {
    const place = ZokladPage.placeName(event.code);
    if (!place) {
      said.textContent = 'That key cannot press a game key; press another, or Esc.';
      return;
    }
    ZokladPage.useKeyMap(given(ZokladPage.keyMap(), place));
    said.textContent = '';
    stopChoosing();
  }

  // The gamepads' new presses while the menu is open: a game key's button
  // waiting takes one; else Back, which stands for Esc, closes the menu.
  function takePads(pressed) {
    if (!choosing) {
      if (pressed.includes(kPadButtons.indexOf('Back'))) menu.close();
      return;
    }
    if (!pressed.length) return;
    ZokladPage.usePadMap(given(ZokladPage.padMap(), pressed[0]));
    stopChoosing();
  }

  // The game's keys and the window's, as the game describes them.
  function listKeys() {
    _WebKeyHelp();
    const rows = {game: [], window: []};
    // The build's minifier mangles destructuring in a loop's head.
    for (const fields of ZokladPage.handedLines()) {
      const row = document.createElement('tr');
      // The descriptions' markup is the manual's: `code` is plain text here.
      for (const text of fields.slice(1).map((field) => field.replace(/`/g, ''))) {
        const cell = document.createElement('td');
        cell.textContent = text.charAt(0).toUpperCase() + text.slice(1);
        row.append(cell);
      }
      rows[fields[0]].push(row);
    }
    for (const kind of Object.keys(rows)) {
      const head = document.createElement('tr');
      for (const text of ['Keys', 'Gamepad', 'What they do']) {
        const cell = document.createElement('th');
        cell.scope = 'col';
        cell.textContent = text;
        head.append(cell);
      }
      document.getElementById(`menu-${kind}-keys`).replaceChildren(head, ...rows[kind]);
    }
  }

  function open() {
    for (const list of lists) {
      const page = pageList(list);
      list.replaceChildren(...[...page.options].map((option) => new Option(option.text, option.value)));
      list.value = page.value;
    }
    full.setAttribute('aria-pressed', String(Boolean(document.fullscreenElement)));
    said.textContent = '';
    showMoves();
    if (ZokladPage.ready) {
      listKeys();
      _WebHoldGame(1);
    }
    ZokladPage.takePads(takePads);
    menu.showModal();
  }

  menu.addEventListener('close', () => {
    choosing = null;
    ZokladPage.takePads(null);
    if (ZokladPage.ready) _WebHoldGame(0);
    // Opened by its button, the focus goes back to the game rather than to it.
    if (document.activeElement === document.getElementById('open-menu')) document.getElementById('screen').focus();
  });
  menu.addEventListener('cancel', (event) => {
    event.preventDefault();
    menu.close();
  });

  // Ahead of the page's own handler, which passes keys to the game.
  window.addEventListener('keydown', (event) => {
    if (!menu.open) {
      if (event.code !== 'F1') return;
      event.preventDefault();
      event.stopPropagation();
      open();
      return;
    }
    event.stopPropagation();
    if (choosing && event.key === 'Tab') {
      choosing = null;
      showMoves();
    } else if (choosing) {
      event.preventDefault();
      if (event.key === 'Escape') {
        stopChoosing();
      } else {
        chooseKey(event);
      }
    } else if (event.code === 'F1' || event.key === 'Escape') {
      event.preventDefault();
      menu.close();
    }
  }, true);

  for (const list of lists) {
    list.addEventListener('change', () => {
      const page = pageList(list);
      page.value = list.value;
      page.dispatchEvent(new Event('change', {bubbles: true}));
    });
  }
  full.addEventListener('click', () => {
    ZokladPage.toggleFullScreen();
  });
  document.addEventListener('fullscreenchange', () => {
    full.setAttribute('aria-pressed', String(Boolean(document.fullscreenElement)));
  });
  document.getElementById('menu-usual').addEventListener('click', () => {
    ZokladPage.useKeyMap({});
    ZokladPage.usePadMap({});
    showMoves();
  });
  document.getElementById('menu-close').addEventListener('click', () => menu.close());
  document.getElementById('open-menu').addEventListener('click', open);
})();

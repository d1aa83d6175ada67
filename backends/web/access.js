// The page for every player: the game's screen told to assistive technology
// as the game tells it (app/WebScreenText.cpp), and the on-screen keys sized
// and laid out for the player's hands, as the player chose, remembered. It
// runs inside the game's script, after page.js.
'use strict';

var ZokladAccess = (() => {
  const canvas = document.getElementById('screen');
  const region = document.getElementById('screen-text');
  const pad = document.getElementById('pad');
  const padSize = document.getElementById('pad-size');
  const padHand = document.getElementById('pad-hand');
  const screenLabel = canvas.getAttribute('aria-label');
  // A phone is held in the hands that type on it: its keys are for thumbs.
  const kPhoneMostSide = 600;

  const choices = (select) => [...select.options].map((option) => option.value);

  // A kept choice this build no longer offers is left for the default.
  function keep(select, name, otherwise) {
    const kept = ZokladPage.stored(name);
    select.value = choices(select).includes(kept) ? kept : otherwise;
    const use = () => {
      pad.dataset[name] = select.value;
    };
    use();
    select.addEventListener('change', () => {
      ZokladPage.store(name, select.value);
      use();
    });
  }

  keep(padSize, 'padSize', Math.min(screen.width, screen.height) < kPhoneMostSide ? 'large' : 'medium');
  keep(padHand, 'padHand', 'both');

  return {
    // A text screen's rows, one line each, or none in play; the live region
    // reads each new screen out once it is shown.
    showScreen(shows, rows) {
      canvas.setAttribute('aria-label', `${screenLabel}: ${shows}`);
      region.replaceChildren(...rows.split('\n').filter(Boolean).map((row) => {
        const line = document.createElement('p');
        line.textContent = row;
        return line;
      }));
    },
  };
})();

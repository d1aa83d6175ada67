// The page inside another: with #embed in its address it is the game's screen
// and its on-screen keys alone, as large as its frame allows (index.html), and
// plays a linked run as the page does. Share offers the frame that shows the
// run, to paste into a page of one's own. It runs inside the game's script,
// after page.js.
'use strict';

var ZokladEmbed = (() => {
  const snippet = document.getElementById('snippet');
  // The game's own size: a frame of it shows the screen pixel for pixel.
  const kFrame = {width: 640, height: 480};

  // A part of its own, with no value: "#keys=...&embed".
  const embedded = location.hash.replace(/^#/, '').split('&').includes('embed');
  document.documentElement.classList.toggle('embed', embedded);
  document.getElementById('status').classList.toggle('unseen', embedded);

  function escaped(text) {
    return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
  }

  snippet.addEventListener('focus', () => snippet.select());
  // Gone with the link, when a new game is not the run.
  const link = document.getElementById('link');
  new MutationObserver(() => {
    if (link.hidden) snippet.hidden = true;
  }).observe(link, {attributes: true, attributeFilter: ['hidden']});

  return {
    // The frame for the run that `url` links to.
    offer(url) {
      snippet.value = `<iframe src="${escaped(`${url}&embed`)}" width="${kFrame.width}" height="${kFrame.height}" ` +
          'title="Zok Lad" allow="fullscreen; gamepad" style="border: 0"></iframe>';
      snippet.hidden = false;
    },
  };
})();

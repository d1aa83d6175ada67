// Notices over the canvas, as the window draws its own over the picture: a
// line of what was just done, which fades, and a line of how the game stands
// (paused, over), which stays until it changes. They are the page's, never the
// game's screen's, so its pictures and the canvas's pixels are the game's.
'use strict';

// How long a notice is shown, the last part of it fading.
const kNoticeMs = 2500;
const kNoticeFadeFrom = 0.7;

// Shows `text` over the canvas: at once in place of the last notice, or, when
// `lasting`, as how the game stands until told otherwise ('' for nothing).
function showNotice(text, lasting) {
  const line = document.getElementById(lasting ? 'notice-state' : 'notice');
  line.textContent = text ? text.charAt(0).toUpperCase() + text.slice(1) : '';
  line.hidden = !text;
  if (lasting || !text) return;
  // An animation, not a timer: the page asks for none while the game waits.
  line.getAnimations().forEach((fading) => fading.cancel());
  const fading = line.animate([{opacity: 1}, {opacity: 1, offset: kNoticeFadeFrom}, {opacity: 0}], kNoticeMs);
  fading.onfinish = () => {
    line.hidden = true;
  };
}

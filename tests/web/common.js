// What the tests and the benchmark share.
'use strict';

// A quiet browser that fetches nothing of its own. Chromium refuses to run as
// root with its sandbox, so only root goes without it.
function chromiumArgs() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

module.exports = {chromiumArgs, sleep};

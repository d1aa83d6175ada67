#!/bin/bash
# Plays the browser build in headless Chromium and compares it with the native
# game run headless, each test on Node's own runner (node --test). Builds
# build/web first.
# Usage: tests/web/web_test.sh [path/to/zoklad [NODE TEST OPTIONS...]]
#   (default: builds the play preset's zoklad). The options go to node --test,
#   such as --test-reporter=tap or --test-name-pattern='the title page'.
# The reference replays are read from ZOKLAD_REPLAYS (default: ../shared/replays);
# where there are none, that test is skipped and says why.
set -euo pipefail
cd "$(dirname "$0")/../.."
who="web test"

if [ $# -ge 1 ]; then
    game=$(realpath "$1")
else
    tools/build.sh play >/dev/null
    game=$PWD/build/play/zoklad
fi
. tests/web/page_env.sh
[ -x "$game" ] || fail "no native game at $game"

ZOKLAD="$game" node --test "${@:2}" tests/web/web_test.js

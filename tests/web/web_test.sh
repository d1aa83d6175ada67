#!/bin/bash
# Plays the browser build in headless Chromium and compares it with the native
# game run headless. Builds build/web first.
# Usage: tests/web/web_test.sh [path/to/zoklad]   (default: builds the play preset's)
# The reference replays are read from ZOKLAD_REPLAYS (default: ../shared/replays);
# where there are none, that test is skipped.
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

ZOKLAD="$game" node tests/web/web_test.js

#!/bin/bash
# Plays the browser build in headless Chromium and compares it with the native
# game run headless. Builds build/web first.
# Usage: tests/web/web_test.sh [path/to/zoklad]   (default: builds a headless one)
# The reference replays are read from ZOKLAD_REPLAYS (default: ../shared/replays).
set -euo pipefail
cd "$(dirname "$0")/../.."
who="web test"

if [ $# -ge 1 ]; then
    game=$(realpath "$1")
else
    cmake -S . -B build/web-native -DCMAKE_BUILD_TYPE=Release -DZOKLAD_WINDOW=OFF -DZOKLAD_TESTS=OFF >/dev/null
    cmake --build build/web-native -j "$(nproc)" >/dev/null
    game=$PWD/build/web-native/zoklad
fi
. tests/web/page_env.sh
[ -x "$game" ] || fail "no native game at $game"

ZOKLAD="$game" node tests/web/web_test.js

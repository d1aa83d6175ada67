#!/bin/bash
# Figures of the browser build: its download size, and in headless Chromium the
# pacing of three key scripts, the CPU used while the game waits for a key and
# while it blasts (against a page drawing a whole picture at every frame), and the
# time from navigation to the title page. Builds build/web first.
# Usage: bench/web_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
who="web bench"
. tests/web/page_env.sh

wasm=$(gzip -9c build/web/zoklad.wasm | wc -c)
js=$(gzip -9c build/web/zoklad.js | wc -c)
echo "gzip -9 size: zoklad.wasm $wasm B + zoklad.js $js B = $(( (wasm + js) / 1024 )) KiB"

NODE_PATH=$PWD/tests/web/node_modules node bench/web_bench.js

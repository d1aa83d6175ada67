#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (the web preset's folder):
# index.html, zoklad.js and zoklad.wasm at its top, for any static web server.
# Installs Debian's Emscripten first if it is missing (with apt-get as root, sudo
# otherwise); downloads nothing else. Debian's Emscripten links only with
# NODE_PATH naming its JavaScript modules: the preset links through env to set it.
#   tools/web.sh && python3 -m http.server -d build/web
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh web
tools/build.sh web
ls -l build/web/index.html build/web/zoklad.js build/web/zoklad.wasm

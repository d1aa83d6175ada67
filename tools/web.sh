#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (the web preset's folder):
# index.html, favicon.png, zoklad.js and zoklad.wasm at its top, for any static
# web server. Installs Debian's Emscripten first if it is missing (with apt-get as
# root, sudo otherwise); downloads nothing else. Debian's Emscripten links only
# with NODE_PATH naming its JavaScript modules: the preset links through env to
# set it.
#   tools/web.sh && python3 -m http.server -d build/web
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh web
tools/build.sh web
# The favicon is the desktop's smallest icon, which a native build draws.
tools/build.sh play --target zoklad_icons
cp build/play/icons/32x32/apps/zoklad.png build/web/favicon.png
ls -l build/web/index.html build/web/favicon.png build/web/zoklad.js build/web/zoklad.wasm

#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (the web preset's folder):
# index.html, manifest.webmanifest, sw.js, zoklad.js, zoklad.wasm and the icons
# at its top, for any static web server. Installs Debian's Emscripten first if
# it is missing (with apt-get as root, sudo otherwise); downloads nothing else.
# Debian's Emscripten links only with NODE_PATH naming its JavaScript modules:
# the preset links through env to set it.
#   tools/web.sh && python3 -m http.server -d build/web
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh web
# The icons are drawn by a native build first, so that the page's service worker,
# written by the web build, keeps them too: the favicon is the desktop's
# smallest icon, and the web app manifest names a 192 and a 512 pixel one.
tools/build.sh play --target zoklad_icons
mkdir -p build/web
cp build/play/icons/32x32/apps/zoklad.png build/web/favicon.png
for size in 192 512; do
    build/play/zoklad_make_icon "$size" "build/web/icon-$size.png"
done
tools/build.sh web
ls -l build/web/index.html build/web/manifest.webmanifest build/web/sw.js build/web/favicon.png \
    build/web/icon-192.png build/web/icon-512.png build/web/zoklad.js build/web/zoklad.wasm

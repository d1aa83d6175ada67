#!/bin/bash
# Figures of the browser build, each beside the same figure of an older main's
# page built in the same run: the page's download size, and in headless
# Chromium the time from navigation to the title page, the frames drawn while
# the game blasts beside the display's rate, the CPU used while the game waits
# for a key and while it blasts (against a page drawing a whole picture at every
# frame), and the pacing of three key scripts. Builds build/web first, and the
# older page from `git archive` into a scratch folder.
# Usage: bench/web_bench.sh [OLDER COMMIT]
#   (default: df2469b, main before the page drew at every display frame)
set -euo pipefail
cd "$(dirname "$0")/.."
who="web bench"
older=$(git rev-parse --short "${1:-df2469b}^{commit}")
. tests/web/page_env.sh

# What the browser downloads of the page, gzipped: what the server sends packed.
page_files=(index.html zoklad.js zoklad.wasm sw.js manifest.webmanifest)
page_size() {
    local folder=$1 total=0 line='' size
    for file in "${page_files[@]}"; do
        size=$(gzip -9c "$folder/$file" | wc -c)
        line+="${line:+ + }$file $size B"
        total=$((total + size))
    done
    echo "$line = $total B ($((total / 1024)) KiB)"
}

older_source=$web_work/older
mkdir -p "$older_source"
git archive "$older" | tar -x -C "$older_source"
echo "web bench: building the page of $older in a scratch folder" >&2
# The same icons, so that its service worker keeps as many files.
mkdir -p "$older_source/build/web"
cp build/web/favicon.png build/web/icon-192.png build/web/icon-512.png "$older_source/build/web/"
(cd "$older_source" && cmake --preset web >/dev/null &&
    cmake --build --preset web -j "${ZOKLAD_JOBS:-4}" >"$web_work/older-build.log" 2>&1) ||
    fail "the page of $older does not build: $(tail -20 "$web_work/older-build.log")"
older_url=
serve "$older_source/build/web" older_url

echo "gzip -9 size, this page: $(page_size build/web)"
echo "gzip -9 size, the page of $older: $(page_size "$older_source/build/web")"

ZOKLAD_OLDER_URL=$older_url ZOKLAD_OLDER=$older NODE_PATH=$PWD/tests/web/node_modules node bench/web_bench.js

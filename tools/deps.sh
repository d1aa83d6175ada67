#!/usr/bin/env bash
# Installs the Debian packages that building needs, and those of each named part,
# only those that are missing, with one apt-get update at most. Uses apt-get as
# root, sudo otherwise.
#   tools/deps.sh [test] [web] [browser] [fuzz] [package]
#     test     the tests, the lint, the real-window tests and the benchmarks' tools,
#              and ccache, which tools/test.sh builds through
#     web      the browser build
#     browser  the browser tests (Debian's Chromium, ImageMagick; npm unless there is one)
#     fuzz     clang's libFuzzer
#     package  building and checking the .deb
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libacl1-dev zlib1g-dev libxxhash-dev libgif-dev)
for part in "$@"; do
  case $part in
    test) packages+=(libgtest-dev nlohmann-json3-dev xvfb xdotool x11-utils openbox imagemagick python3 clang clang-format
                     clang-tidy cppcheck gifsicle strace time ccache) ;;
    web) packages+=(emscripten binaryen node-terser) ;;
    browser)
      # ImageMagick scales the screenshots the page's pictures are held to.
      packages+=(chromium imagemagick)
      # A Node.js from elsewhere brings its own npm, which Debian's would clash with.
      command -v npm >/dev/null || packages+=(npm)
      ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    package) packages+=(dpkg-dev file desktop-file-utils appstream man-db xvfb lintian) ;;
    *) echo "tools/deps.sh: no part named \"$part\"" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
else
  apt=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the game for the browser into build/web/: index.html, zoklad.js and
# zoklad.wasm, for any static web server. Installs Debian's Emscripten first if it
# is missing (with apt-get as root, sudo otherwise); downloads nothing else.
#   tools/web.sh && python3 -m http.server -d build/web
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh web

# Debian's emcc finds its JavaScript modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
out=build/web
objects=build/web-objects
mkdir -p "$out" "$objects"

# The game and the pure screen as they are, the runner parts the page needs, and
# the page's backend. Exceptions must work across the game's sleeps (RunStop).
sources=(screen/*.cpp pictures/*.cpp actions/*.cpp game/*.cpp
         runner/CheckWatch.cpp runner/GameCheck.cpp runner/KeyScript.cpp runner/Messages.cpp runner/RunFile.cpp
         runner/RunRecorder.cpp runner/StateJson.cpp window/WindowKeys.cpp
         backends/web/*.cpp app/WebMain.cpp app/WebRun.cpp)
# The XXH3 header, header-only, through a folder that holds nothing else: the
# host's other headers must not reach em++.
mkdir -p "$objects/include"
ln -sf /usr/include/xxhash.h "$objects/include/xxhash.h"
# The version a run's first line names, as CMake has it.
version=$(sed -n 's/^project(zoklad VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The project's warnings; Clang reads -Wconversion more widely than GCC does.
export ZOKLAD_WEB_CXXFLAGS="-std=c++20 -O2 -fexceptions -ffp-contract=off -I. -isystem $objects/include
    -DZOKLAD_VERSION=\"$version\"
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wold-style-cast -Wdouble-promotion"
rm -f "$objects"/*.o "$objects"/*.json
printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -I{} sh -c 'o="$2/$(echo "$1" | tr / _)"; em++ $ZOKLAD_WEB_CXXFLAGS -c "$1" -o "$o.o" -MJ "$o.json"' \
        _ {} "$objects"
# The compile commands, for tools/lint.sh's clang-tidy.
{ echo '['; cat "$objects"/*.cpp.json | sed '$ s/,$//'; echo ']'; } >"$objects/compile_commands.json"

# Asyncify lets the game sleep in the browser's event loop; page.js goes in front.
em++ -O2 -fexceptions "$objects"/*.o -o "$out/zoklad.js" \
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 \
    -sENVIRONMENT=web \
    -sEXPORTED_FUNCTIONS=_main,_malloc,_WebKeyDown,_WebShare,_WebRunSoFar \
    --pre-js backends/web/page.js
cp backends/web/index.html "$out/index.html"
ls -l "$out"

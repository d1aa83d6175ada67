#!/usr/bin/env bash
# Installs what is missing, checks the code, then builds and runs every test:
# the optimised GCC build the game is played with, the same with Clang, a build
# without the window, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any finding fails the run; then the browser
# build in headless Chromium, and a soak and the fuzzers under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test web browser fuzz
jobs=$(nproc)

build() {  # build DIR [CMAKE ARGS...]: configure and build quietly
    local dir=$1
    shift
    cmake -S . -B "$dir" -DZOKLAD_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

build build/check -DCMAKE_BUILD_TYPE=Release
tools/web.sh  # its compile commands let the lint read the browser's sources too
tools/lint.sh build/check
ctest --test-dir build/check --output-on-failure -j "$jobs"

CC=clang CXX=clang++ build build/clang -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build/clang --output-on-failure -j "$jobs" -LE window

# Headless only, as on a machine without SDL's development package.
build build/headless -DCMAKE_BUILD_TYPE=Release -DZOKLAD_WINDOW=OFF -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON
if ldd build/headless/zoklad | grep -qi sdl; then
    echo "build/headless/zoklad links SDL" >&2
    exit 1
fi
ctest --test-dir build/headless --output-on-failure -j "$jobs"

# The real-window tests run in the plain builds only: the X and SDL libraries
# keep allocations until exit, which the leak checker would count against us.
build build/sanitize -DZOKLAD_SANITIZE=ON
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -LE window

tests/web/web_test.sh build/check/zoklad
tools/robustness.sh

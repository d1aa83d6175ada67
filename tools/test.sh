#!/usr/bin/env bash
# Installs what is missing, checks the code, then builds and runs every test,
# each build one of CMakePresets.json's: the optimised GCC build (release), the
# same with Clang, a build without the window (headless), and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (sanitize), where any finding
# fails the run; then the browser build (web) in headless Chromium, and a soak
# and the fuzzers under the sanitizers.
# ZOKLAD_JOBS sets the parallel jobs of the builds and the tests (default: one
# per processor). Checks that need the reference replays beside the checkout
# (../shared/replays) say so and are skipped where there are none. The run ends,
# however it ends, with a line for each test skipped and why.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test web browser fuzz
export ZOKLAD_JOBS=${ZOKLAD_JOBS:-$(nproc)}

# What each stage skipped, in files it leaves, read at the end.
skips=()
trap 'python3 tools/skipped_tests.py "${skips[@]}"' EXIT
tests() {
    local preset=$1 junit=$PWD/build/$1/tests.junit.xml
    rm -f "$junit"
    skips+=("$preset=$junit")
    ctest --preset "$preset" -j "$ZOKLAD_JOBS" --output-junit "$junit"
}

tools/build.sh release
tools/web.sh  # its compile commands let the lint read the browser's sources too
tools/lint.sh build/release
tests release

tools/build.sh clang
tests clang

# Headless only, as on a machine without SDL's development package.
tools/build.sh headless
if ldd build/headless/zoklad | grep -qi sdl; then
    echo "build/headless/zoklad links SDL" >&2
    exit 1
fi
tests headless

tools/build.sh sanitize
tests sanitize

rm -f build/web_test.log
skips+=("web=build/web_test.log")
tests/web/web_test.sh build/release/zoklad --test-reporter=tap | tee build/web_test.log
tools/robustness.sh

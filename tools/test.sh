#!/usr/bin/env bash
# Installs what is missing, checks the code, then builds and runs every test,
# each build one of CMakePresets.json's: the optimised GCC build (release), the
# same with Clang, a build without the window (headless), and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (sanitize), where any finding
# fails the run; then the browser build (web) in headless Chromium, and a soak
# and the fuzzers under the sanitizers.
# ZOKLAD_JOBS sets the parallel jobs of the builds (default: one per processor);
# ZOKLAD_TEST_JOBS those of the tests (default: four per build job).
# ZOKLAD_QUICK=1 leaves out the soak and the fuzzers, which run for a set time
# whatever the machine: for a quick run at home, never for CI. Checks that need
# the reference replays beside the checkout (../shared/replays) say so and are
# skipped where there are none. The run ends, however it ends, with how long
# each stage took and a line for each test skipped and why.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test web browser fuzz
export ZOKLAD_JOBS=${ZOKLAD_JOBS:-$(nproc)}
# Most tests spend their time waiting on the programs they start, on X servers,
# pipes and the browser: with one a processor the processors stand idle.
test_jobs=${ZOKLAD_TEST_JOBS:-$((4 * ZOKLAD_JOBS))}

# What each stage skipped, in files it leaves, read at the end.
skips=()
times=()
summary() {
    printf '%s\n' "${times[@]}"
    python3 tools/skipped_tests.py "${skips[@]}"
}
trap summary EXIT

# stage NAME COMMAND...: runs one stage, and keeps how long it took.
stage() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    times+=("stage $name: $((SECONDS - start)) s")
    echo "== $name: $((SECONDS - start)) s"
}

tests() {
    local preset=$1 junit=$PWD/build/$1/tests.junit.xml
    rm -f "$junit"
    skips+=("$preset=$junit")
    ctest --preset "$preset" -j "$test_jobs" --output-junit "$junit"
}

# release and headless compile the same files with the same flags, all but the
# program's main: the second build takes the first's objects from a cache in
# the build folder, so a fresh machine gains from it as much as any.
export CCACHE_DIR=$PWD/build/ccache CCACHE_BASEDIR=$PWD
cached=(env CMAKE_CXX_COMPILER_LAUNCHER=ccache)

stage "release build" "${cached[@]}" tools/build.sh release
stage "web build" tools/web.sh  # its compile commands let the lint read the browser's sources too
stage lint tools/lint.sh build/release
stage "release tests" tests release

stage "clang build" tools/build.sh clang
stage "clang tests" tests clang

# Headless only, as on a machine without SDL's development package.
stage "headless build" "${cached[@]}" tools/build.sh headless
if ldd build/headless/zoklad | grep -qi sdl; then
    echo "build/headless/zoklad links SDL" >&2
    exit 1
fi
stage "headless tests" tests headless

stage "sanitize build" tools/build.sh sanitize
stage "sanitize tests" tests sanitize

rm -f build/web_test.log
skips+=("web=build/web_test.log")
browser_tests() {
    tests/web/web_test.sh build/release/zoklad --test-reporter=tap | tee build/web_test.log
}
stage "browser tests" browser_tests

if [ -n "${ZOKLAD_QUICK:-}" ]; then
    # In the TAP the skipped list reads.
    echo "ok 1 - the soak and the fuzzers (tools/robustness.sh) # SKIP ZOKLAD_QUICK is set" >build/robustness.tap
    skips+=("robustness=build/robustness.tap")
else
    stage "soak and fuzzers" tools/robustness.sh
fi

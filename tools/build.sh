#!/usr/bin/env bash
# Configures and builds one of CMakePresets.json's presets into build/PRESET,
# one build at a time per folder: a second build of the same folder waits for
# the first (two at once would write the same files). The configure step is
# quiet; further arguments go to `cmake --build`, e.g. --target zoklad.
# ZOKLAD_JOBS sets the parallel jobs (default: one per processor).
# Usage: tools/build.sh PRESET [BUILD ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: tools/build.sh PRESET [BUILD ARGS...]}
shift

mkdir -p build
exec {lock}>"build/.$preset.lock"
if ! flock -n "$lock"; then
    echo "build/$preset: waiting for another build of it to finish" >&2
    flock "$lock"
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${ZOKLAD_JOBS:-$(nproc)}" "$@"

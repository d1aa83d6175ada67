#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Options are passed on:
#   tools/play.sh --windowed
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOKLAD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
exec build/release/zoklad "$@"

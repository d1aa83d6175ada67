#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a plain build
# with warnings as errors, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
jobs=$(nproc)

# The plain build is the optimised one the game is played with.
cmake -S . -B build/check -DCMAKE_BUILD_TYPE=Release -DZOKLAD_WERROR=ON >/dev/null
cmake --build build/check -j "$jobs"
ctest --test-dir build/check --output-on-failure -j "$jobs"

# The real-window test runs in the plain build only: the X and SDL libraries
# keep allocations until exit, which the leak checker would count against us.
cmake -S . -B build/sanitize -DZOKLAD_WERROR=ON -DZOKLAD_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -LE window

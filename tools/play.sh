#!/usr/bin/env bash
# Installs what is missing, builds the game (the play preset, into build/play)
# and starts it. Options are passed on:
#   tools/play.sh --windowed
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh play >/dev/null
exec build/play/zoklad "$@"

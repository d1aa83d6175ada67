#!/usr/bin/env bash
# Installs what is missing, builds the game (the play preset, into build/play)
# and starts it. Options are passed on:
#   tools/play.sh --windowed
# The build says each step as it takes it, on standard error, so that a first
# build, minutes on a small machine, is not minutes of silence; with nothing to
# build it says nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
[ -x build/play/zoklad ] || echo "Building the game in build/play; the first time takes a few minutes." >&2
tools/build.sh play | sed -u '/^\[ *[0-9]*%\] Built target /d' >&2
exec build/play/zoklad "$@"

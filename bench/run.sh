#!/bin/bash
# Runs the pacing bench in a window on a virtual X display and types the key it
# waits for after about four seconds.
# Usage: bench/run.sh path/to/zoklad_pacing_bench [speed]
set -u

bench=$1
speed=${2:-1}
idle_seconds=4
work=$(mktemp -d)
xvfb_pid=
bench_pid=

cleanup() {
    [ -n "$bench_pid" ] && kill "$bench_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "bench: $*" >&2
    exit 1
}

. "$(dirname "$0")/../tests/xvfb.sh"
start_xvfb

"$bench" "$speed" &
bench_pid=$!
game_window >/dev/null || exit 1
sleep "$idle_seconds"
xdotool key space
wait "$bench_pid"
status=$?
bench_pid=
exit "$status"

#!/bin/bash
# Runs the pacing bench in a window on a virtual X display and types the key it
# waits for after about four seconds.
# Usage: bench/run.sh path/to/zoklad_pacing_bench [speed]
set -u

bench=$1
speed=${2:-1}
idle_seconds=4
who=bench
. "$(dirname "$0")/../tests/xvfb.sh"
start_xvfb

"$bench" "$speed" &
game_pid=$!
game_window >/dev/null || exit 1
sleep "$idle_seconds"
xdotool key space
wait "$game_pid"
status=$?
game_pid=
exit "$status"

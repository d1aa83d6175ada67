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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

"$bench" "$speed" &
bench_pid=$!
window=$(timeout 10 xdotool search --sync --name "Zok Lad" | head -n1)
[ -n "$window" ] || { echo "the bench opened no window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
sleep "$idle_seconds"
xdotool key space
wait "$bench_pid"
status=$?
bench_pid=
exit "$status"

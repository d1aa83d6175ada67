#!/bin/bash
# How closely the game keeps to its pauses in a real window on a virtual X
# display: each script is watched and ends with Esc; its wall time, from start
# to the watch's end (the window then stays on the last screen until an Esc of
# the viewer's own, and its state is written as it closes), against the nominal
# time of its pauses (the state's delayTotal, one microsecond per count at
# speed 1).
# Usage: bench/scripts.sh path/to/zoklad
set -u

game=$1
who="pacing scripts"
. "$(dirname "$0")/../tests/xvfb.sh"
start_xvfb

repeat() {
    local out=
    for _ in $(seq "$1"); do out+="$2 "; done
    echo "$out"
}

start="Space Enter PgDn"
# A replay holds each text screen up 1.5 s before its typed-ahead key takes it
# away: the title page and the briefing here. That time is no pause of the game's.
held_seconds=3.0
declare -A scripts=(
    [walk]="$start $(repeat 20 'Right Left') Esc"
    [fall]="$start $(repeat 21 Right) Esc"
    [blast]="$start $(repeat 5 Space) Down $(repeat 5 Space) Esc"
)

for name in walk fall blast; do
    begin=$(date +%s.%N)
    "$game" --windowed --keys "${scripts[$name]}" --state "$work/$name.json" &
    game_pid=$!
    window=$(game_window) || exit 1
    # Looked at every hundredth of a second: the wall time is read off this wait.
    at_end() { xprop -id "$window" _NET_WM_NAME 2>/dev/null | grep -qF " - the end - "; }
    until at_end; do
        kill -0 "$game_pid" 2>/dev/null || fail "$name: the game ended before its run did"
        sleep 0.01
    done
    end=$(date +%s.%N)
    xdotool key Escape
    wait "$game_pid" || fail "$name: the game failed"
    game_pid=
    delays=$(grep -o '"delayTotal": [0-9]*' "$work/$name.json" | grep -o '[0-9]*$')
    awk -v n="$name" -v w="$(echo "$end - $begin - $held_seconds" | bc)" -v d="$delays" -v h="$held_seconds" \
        'BEGIN { printf "%-6s %.3f s wall (less %.1f s of held text screens) for %.3f s of pauses, ratio %.3f\n", n, w, h, d / 1e6, w / (d / 1e6) }'
done

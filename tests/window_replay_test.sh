#!/bin/bash
# A replay watched in a real window: the win screen and the second briefing each
# stay up for a second or more before the script's next key takes them away,
# and the run comes to the same end as the same script run headless, where the
# window stays until Esc.
# Usage: window_replay_test.sh path/to/zoklad path/to/examples/win.keys
set -u

game=$1
script=$2
who="replay test"
. "$(dirname "$0")/xvfb.sh"

# The screens to watch for, as the headless game leaves them when the script is
# cut short just before the key that takes each away.
sed '/^Enter Enter/,$d' "$script" >"$work/to-win.keys"
{
    cat "$work/to-win.keys"
    echo Enter
} >"$work/to-briefing.keys"
"$game" --headless --keys-file "$work/to-win.keys" --screenshot "$work/win.png" &&
    "$game" --headless --keys-file "$work/to-briefing.keys" --screenshot "$work/briefing.png" &&
    "$game" --headless --keys-file "$script" --state "$work/headless.json" || fail "the headless runs failed"
cmp -s "$work/win.png" "$work/briefing.png" && fail "the win screen and the briefing look the same"

start_xvfb
# At --scale 1 the window shows the game's pixels as they are.
"$game" --windowed --scale 1 --keys-file "$script" --state "$work/window.json" >"$work/game.log" 2>&1 &
game_pid=$!
window=$(game_window) || exit 1

# When each screen was first and last seen, in seconds.
# Held as raw pixels, so that each look costs one grab and no comparison of
# pictures: looks close together measure the time shown closely, however busy
# the machine.
for screen in win briefing; do
    convert "$work/$screen.png" -depth 8 rgb:- >"$work/$screen.rgb"
done
declare -A first last
watching() { xprop -id "$window" _NET_WM_NAME 2>/dev/null | grep -qvF " - the end - "; }
while watching; do
    # import waits for ever on a window that closes under it.
    timeout 5 import -window "$window" -depth 8 rgb:- >"$work/shown.rgb" 2>/dev/null || continue
    now=$(date +%s.%N)
    for screen in win briefing; do
        if cmp -s "$work/shown.rgb" "$work/$screen.rgb"; then
            first[$screen]=${first[$screen]:-$now}
            last[$screen]=$now
        fi
    done
done
kill -0 "$game_pid" 2>/dev/null || fail "the window closed at the run's end: $(cat "$work/game.log")"
xdotool key Escape
await_game_end "Esc at the run's end"

for screen in win briefing; do
    [ -n "${first[$screen]:-}" ] || fail "the $screen screen never showed"
    shown=$(awk -v a="${first[$screen]}" -v b="${last[$screen]}" 'BEGIN { printf "%.2f", b - a }')
    awk -v s="$shown" 'BEGIN { exit !(s >= 1.0) }' || fail "the $screen screen showed for only $shown s"
    echo "replay test: the $screen screen showed for at least $shown s"
done
cmp -s "$work/window.json" "$work/headless.json" ||
    fail "the window's end state differs from the headless one: $(diff "$work/window.json" "$work/headless.json")"
echo "replay test: the same end state as headless"

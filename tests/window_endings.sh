#!/bin/bash
# The ways a run in a real window can end from outside: a hang-up, the window
# destroyed (xdotool windowclose) and the connection to the display cut
# (xdotool windowkill). Each must end the game with status 0, at most one line
# on stderr and the state written.
# Usage: window_endings.sh path/to/zoklad
set -u

game=$1
who="window endings"
. "$(dirname "$0")/xvfb.sh"

start_xvfb

# Starts the game waiting on its title page, ends it with "$@", and checks the ending.
check_ending() {
    local how=$1
    shift
    rm -f "$work/state.json"
    "$game" --windowed --scale 1 --state "$work/state.json" >"$work/game.log" 2>&1 &
    game_pid=$!
    window=$(game_window) || exit 1
    await_screen ""
    "$@" "$window"
    eventually ended "$game_pid" || fail "$how: the game was still running $patience s later"
    wait "$game_pid"
    local status=$?
    game_pid=
    [ "$status" -eq 0 ] || fail "$how: status $status: $(cat "$work/game.log")"
    [ "$(wc -l <"$work/game.log")" -le 1 ] || fail "$how: more than one line: $(cat "$work/game.log")"
    grep -q '"ended": false' "$work/state.json" 2>/dev/null || fail "$how: no state written"
}

hang_up() { kill -HUP "$game_pid"; }

check_ending "a hang-up" hang_up
check_ending "the window destroyed" xdotool windowclose
grep -q "window is gone" "$work/game.log" || fail "the window destroyed: the game did not say so"
check_ending "the connection cut" xdotool windowkill
echo "window endings: a hang-up, a destroyed window and a cut connection each wrote the state"

#!/bin/bash
# The path the screenshot key prints on standard output, escaped as every
# message is: a data folder whose name holds an escape and a line break
# (XDG_DATA_HOME comes from the environment) prints as one harmless line.
# Usage: window_screenshot_path_test.sh path/to/zoklad
set -u

game=$1
who="screenshot path test"
. "$(dirname "$0")/xvfb.sh"
export XDG_DATA_HOME="$work/data"$'\e[2J\nx'

start_xvfb
"$game" --windowed --scale 1 --keys "Space Enter" >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
game_window >/dev/null || exit 1
xdotool key Print
eventually [ -s "$work/game.out" ] || fail "Print Screen printed nothing; stderr: $(cat "$work/game.err")"
saved=$(ls "$XDG_DATA_HOME/zoklad/screenshots") || fail "no screenshot was saved"
expected="$work/data\\x1b[2J\\x0ax/zoklad/screenshots/$saved"
[ "$(cat "$work/game.out")" = "$expected" ] || fail "Print Screen printed \"$(cat -v "$work/game.out")\", not \"$expected\""
[ "$(wc -l <"$work/game.out")" -eq 1 ] || fail "the path took more than one line"
xdotool key Escape
await_game_end "Esc"
echo "screenshot path test: printed as $expected"

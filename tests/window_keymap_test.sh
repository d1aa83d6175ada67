#!/bin/bash
# The player's own keys in a real window: the settings file's [keys] section
# moves game keys, named by their keys or by what they do, to other keys, while
# the usual keys still type theirs; a bad line is one warning, and the other
# lines and the window's settings are read all the same and kept.
# Usage: window_keymap_test.sh path/to/zoklad
set -u

game=$1
who="key map test"
. "$(dirname "$0")/xvfb.sh"
mkdir -p "$(dirname "$settings")"
keys='[keys]
# one hand on the letters
Right = D
Jump = W
Up = W
Space = Q
'
printf '[window]\nscaling = integer\n\n%s' "$keys" >"$settings"

start_xvfb
"$game" --windowed --record "$work/read.keys" --state "$work/window.json" >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
game_window >/dev/null || exit 1
for key in x x d Right w q; do
    xdotool key "$key"
    sleep 0.3
done
quit_game

read=$(grep -v '^#' "$work/read.keys" | tr -s ' \n' ' ')
want='x x Right Right Up Space Esc '
[ "$read" = "$want" ] || fail "the game read \"$read\", not \"$want\""
"$game" --headless --keys "$want" --state "$work/headless.json" || fail "the headless run failed"
cmp -s "$work/window.json" "$work/headless.json" ||
    fail "the window's end state differs from the headless one: $(diff "$work/window.json" "$work/headless.json")"

# Jump is what Up does: W types it already.
warning="zoklad: $settings: line 8, \"Up = W\": W types Up already; the line is left out"
[ "$(cat "$work/game.err")" = "$warning" ] || fail "the settings gave, on stderr: $(cat "$work/game.err")"
grep -qx 'scaling = integer' "$settings" || fail "the window's settings were not read: $(cat "$settings")"
[ "$(sed -n '/^\[keys\]$/,$p' "$settings")" = "${keys%$'\n'}" ] ||
    fail "the key lines were not kept as they were: $(cat "$settings")"
echo "key map test: D, W (as Jump) and Q typed Right, Up and Space, the arrow still Right;" \
    "the bad line warned once and the rest held"

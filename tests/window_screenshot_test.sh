#!/bin/bash
# The screenshot key in a real window: Print Screen while a run is watched saves
# the game's screen byte for byte as --screenshot does at that point, the run so
# far inside and the timeline over the picture left out, says where, and the
# game never sees the key: the run ends as the same run without it.
# Usage: window_screenshot_test.sh path/to/zoklad
set -u

game=$1
who="screenshot key test"
. "$(dirname "$0")/xvfb.sh"
keys="Space Enter PgDn Right Right Right Space"

"$game" --headless --keys "$keys" --screenshot "$work/expected.png" &&
    "$game" --headless --keys "$keys" --state "$work/headless.json" --record "$work/headless.keys" ||
    fail "the headless runs failed"

start_xvfb
"$game" --windowed --scale 1 --speed 4 --keys "$keys" --state "$work/window.json" --record "$work/window.keys" \
    >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(game_window) || exit 1

# Once the script is used up the watch stands at its end, showing what the game
# drew, the timeline over the bottom of it.
await_watch_end
eventually shows_above_timeline "$work/expected.png" || fail "the window never showed the end of the script"

saved=$(press_screenshot_key Print "Print Screen") || exit 1
cmp -s "$saved" "$work/expected.png" || fail "$saved differs from what --screenshot saves"
verified=$("$game" --verify "$saved") || fail "the picture's run does not verify: $verified"
case $verified in
*": verified: 7 keys, "*) ;;
*) fail "--verify of the picture said: $verified" ;;
esac

xdotool key Escape
await_game_end "Esc"
cmp -s "$work/window.keys" "$work/headless.keys" ||
    fail "the game read other keys: $(cat "$work/window.keys") instead of $(cat "$work/headless.keys")"
cmp -s "$work/window.json" "$work/headless.json" ||
    fail "the end state differs from the run without Print Screen: $(diff "$work/window.json" "$work/headless.json")"
[ "$(ls "$XDG_DATA_HOME/zoklad/screenshots" | wc -l)" -eq 1 ] || fail "more than the one screenshot was saved"
echo "screenshot key test: $(basename "$saved") is the --screenshot image; the keys and the end state are unchanged"

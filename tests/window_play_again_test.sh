#!/bin/bash
# A game played live in a real window that the game ends: after a fatal fall's
# death scene the window stays on its last screen and its title offers another
# game; Enter starts one at the title page, whose title names the keys; after
# Esc in play the same offer, and Esc quits with status 0, as a stop signal
# there does; each game is kept as a run of its own. A run given its keys is
# watched: it stays at its end until Esc, and no other game is offered.
# Usage: window_play_again_test.sh path/to/zoklad path/to/tests/fixtures
set -u

game=$1
fixtures=$2
who="play-again test"
. "$(dirname "$0")/xvfb.sh"

"$game" --headless --screenshot "$work/title.png" || fail "the headless title page failed"
start_xvfb

# The fixture's keys as xdotool names them.
fall_keys() {
    grep -v '^#' "$fixtures/fall.keys" |
        sed 's/\bEsc\b/Escape/g; s/\bPgDn\b/Next/g; s/\bSpace\b/space/g; s/\bEnter\b/Return/g'
}

# At --scale 1 the window shows the game's pixels as they are; fast, so that
# each key typed is done with before the next comes.
"$game" --windowed --scale 1 --speed 100 >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(game_window) || exit 1
expect_name "arrows walk, Up jumps" "on the title page"
# shellcheck disable=SC2046
xdotool key --delay 100 $(fall_keys)
expect_name "Enter plays again, Esc quits" "after the fatal fall"
eventually shows "$fixtures/fall.png" || fail "the window did not stay on the death scene as --screenshot saves it"

xdotool key Return
expect_title sharp "$window" 640 480 "Enter after the fatal fall"
expect_name "arrows walk, Up jumps" "the new game's title page"

for key in space x Escape; do
    xdotool key "$key"
    sleep 0.3
done
expect_name "Enter plays again, Esc quits" "after Esc in play"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended at Esc in play: $(cat "$work/game.err")"
xdotool key Escape
await_game_end "Esc at the offer"
[ -s "$work/game.err" ] && fail "the games said: $(cat "$work/game.err")"
# Each of the two games is a run of its own, kept, and each verifies.
mapfile -t kept < <(find "$XDG_STATE_HOME/zoklad/runs" -name 'zoklad-*.keys')
[ "${#kept[@]}" -eq 2 ] || fail "${#kept[@]} runs kept after two games"
said=$("$game" --verify "${kept[@]}") || fail "the kept runs do not verify: $said"
fall_count=$(grep -v '^#' "$fixtures/fall.keys" | wc -w)
grep -q ": verified: $fall_count keys, " <<<"$said" && grep -q ": verified: 3 keys, " <<<"$said" ||
    fail "--verify of the kept runs said: $said"

# A stop signal while the offer waits ends the run as closing the window does.
"$game" --windowed --scale 1 >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(game_window) || exit 1
for key in space x Escape; do
    xdotool key "$key"
    sleep 0.3
done
expect_name "Enter plays again, Esc quits" "after Esc in play, again"
kill -TERM "$game_pid"
await_game_end "SIGTERM at the offer"

start_game --windowed --scale 1 --keys "Space x Esc"
await_watch_end
expect_name "Esc closes" "at the end of a run given its keys"
xdotool key Escape
await_game_end "the Esc at the end of a run given its keys"
echo "play-again test: the death scene stayed with the offer, Enter gave the title page, Esc and SIGTERM quit;" \
    "a run given keys stayed at its end until Esc, and offered no other game"

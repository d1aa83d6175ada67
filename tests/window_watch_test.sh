#!/bin/bash
# Watching a run in a real window: at its end the window stays, paused, until
# Esc; End, Home, Right and Left land where --at has the game, the window showing
# that picture above the timeline and Ctrl+S saving it byte for byte as
# --screenshot does, the timeline left out; and Enter takes over there, the
# game played on as the player's, kept as a run that verifies and replays to the
# same end as its two parts played one after the other.
# Usage: window_watch_test.sh path/to/zoklad
set -u

game=$1
who="watch test"
. "$(dirname "$0")/xvfb.sh"
keys="Space Enter PgDn Right Right Space Down Space Left Left"
end=10
runs="$XDG_STATE_HOME/zoklad/runs"

for at in 0 1 2 5 $end; do
    "$game" --headless --keys "$keys" --at "$at" --screenshot "$work/at-$at.png" ||
        fail "the headless run of $at keys failed"
done

# Ctrl+S, once the window shows the picture --at $1 gives above the timeline:
# the picture it saved is that one.
saved=0
expect_moment() {
    eventually shows_above_timeline "$work/at-$1.png" ||
        fail "after $2 the window never showed moment $1 (kept as" \
            "$(keep_picture "$work/shown.png" "watch-$1.png"))"
    xdotool key ctrl+s
    saved=$((saved + 1))
    eventually [ "$(wc -l <"$work/game.out")" -ge "$saved" ] || fail "Ctrl+S saved nothing after $2"
    local picture
    picture=$(sed -n "${saved}p" "$work/game.out")
    cmp -s "$picture" "$work/at-$1.png" || fail "after $2, Ctrl+S saved $picture, which is not what --at $1 gives"
}

start_xvfb
start_game --windowed --scale 1 --keys "$keys"
await_watch_end
expect_moment $end "the run's end"
xdotool key Home
expect_moment 0 "Home"
xdotool key Right
expect_moment 1 "Right"
xdotool key Right
expect_moment 2 "Right again"
xdotool key Left
expect_moment 1 "Left"
xdotool key End
expect_moment $end "End"
# Long after the run's end, and all the seeking, it stands there still.
expect_name " - the end - " "the window left the run's end"
ended "$game_pid" && fail "the window closed at the run's end"
xdotool key Escape
await_game_end "Esc at the run's end"
[ -z "$(find "$runs" -name 'zoklad-*.keys' 2>/dev/null)" ] || fail "a run only watched was kept"
echo "$who: the window stayed at the end; End, Home, Right and Left showed and saved what --at gives"

# Taken over at moment 5: two keys of the player's, then Esc, which ends the
# game, and Esc again, which turns down the next.
start_game --windowed --scale 1 --keys "$keys"
await_watch_end
for _ in 1 2 3 4 5; do xdotool key Left; done
saved=0
expect_moment 5 "Left five times"
take_over
for key in Left space Escape; do
    xdotool key "$key"
    sleep 0.3
done
eventually [ -n "$(find "$runs" -name 'zoklad-*.keys' 2>/dev/null)" ] || fail "the game taken over was not kept"
xdotool key Escape
await_game_end "Esc after the game taken over"
run=$(find "$runs" -name 'zoklad-*.keys')
[ "$(wc -l <<<"$run")" -eq 1 ] || fail "more than one run kept: $run"
grep -q '^# taken over: at key 5 of the run that ends with check ' "$run" ||
    fail "the kept run does not say where it came from: $(cat "$run")"
verified=$("$game" --verify "$run") || fail "the run taken over does not verify: $verified"
"$game" --headless --keys-file "$run" --state "$work/taken.json" &&
    "$game" --headless --keys "Space Enter PgDn Right Right" --keys "Left Space Esc" --state "$work/parts.json" ||
    fail "the headless replays failed"
cmp -s "$work/taken.json" "$work/parts.json" ||
    fail "the run taken over ends elsewhere than its parts: $(diff "$work/taken.json" "$work/parts.json")"
echo "$who: taken over at key 5, the kept run $verified, and ends as its two parts played one after the other"

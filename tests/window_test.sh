#!/bin/bash
# Plays the game in a real window on a virtual X display: the title page must
# show its colours, and typed keys must carry the game through to its end.
# Usage: window_test.sh path/to/zoklad
set -u

game=$1
work=$(mktemp -d)
xvfb_pid=
game_pid=

cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "window test: $*" >&2
    exit 1
}

# Xvfb writes the display it chose to the descriptor once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb chose no display"
export DISPLAY=":$(head -n1 "$work/display")"

"$game" --windowed >"$work/game.log" 2>&1 &
game_pid=$!

window=$(timeout 10 xdotool search --sync --name "Zok Lad" | head -n1)
[ -n "$window" ] || fail "no window named Zok Lad appeared: $(cat "$work/game.log")"
# There is no window manager to activate it, so the focus is set directly.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" ||
    fail "cannot focus the game's window"

# The title page is drawn before the game first waits for a key; give it a moment to show.
title_colours=
for _ in $(seq 20); do
    sleep 0.2
    import -window "$window" "$work/title.png" 2>/dev/null || continue
    title_colours=$(convert "$work/title.png" -format %c histogram:info:-)
    grep -q '(0,170,170)' <<<"$title_colours" && grep -q '(170,0,0)' <<<"$title_colours" && break
done
for colour in '(0,0,0)' '(0,170,170)' '(170,0,0)'; do
    grep -q "$colour" <<<"$title_colours" || fail "title page lacks colour $colour; it shows: $title_colours"
done

# Any key leaves the title page, any key ends the briefing, Esc ends the game.
for key in space x Escape; do
    xdotool key "$key"
    sleep 0.4
done

for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game was still running 5 s after Esc"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game exited with status $status: $(cat "$work/game.log")"

# Ctrl+C must end the game at once with status 0, here while it waits on the
# title page. A background job starts with SIGINT ignored, so restore it.
env --default-signal=INT "$game" --windowed >"$work/game.log" 2>&1 &
game_pid=$!
timeout 10 xdotool search --sync --name "Zok Lad" >/dev/null || fail "the second game opened no window"
kill -INT "$game_pid"
for _ in $(seq 20); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$game_pid" 2>/dev/null && fail "the game was still running 1 s after Ctrl+C"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game exited with status $status after Ctrl+C: $(cat "$work/game.log")"
echo "window test: title page shown, game ended by Esc and by Ctrl+C with status 0"

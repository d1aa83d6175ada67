#!/bin/bash
# Plays the game in a real window on a virtual X display: the window's icon is
# the one the build drew for the desktop at its size, the title page must show
# its colours, and typed keys must carry the game through to its end.
# Usage: window_test.sh path/to/zoklad path/to/icon.png
set -u

game=$1
icon=$2
who="window test"
. "$(dirname "$0")/xvfb.sh"

# Waits for process $1 to end; fails with $2 if it does not.
await_exit() {
    eventually ended "$1" || fail "$2"
    wait "$1"
}

start_xvfb

"$game" --windowed >"$work/game.log" 2>&1 &
game_pid=$!
window=$(game_window) || exit 1

# The icon's width, height and pixels as 0xAARRGGBB numbers, as X holds it.
side=$(identify -format %w "$icon")
expected=$(convert "$icon" -depth 8 rgb:- | od -An -v -tu1 |
    awk -v side="$side" 'BEGIN {printf "%d, %d", side, side}
        {for (i = 1; i <= NF; i++) {c[n++ % 3] = $i; if (n % 3 == 0) printf ", %.0f", 4278190080 + c[0] * 65536 + c[1] * 256 + c[2]}}')
# The game may name its window a moment before it gives it the icon.
shown=
icon_shown() {
    shown=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //')
    [ "$shown" = "$expected" ]
}
eventually icon_shown || fail "the window's icon is not $icon: $(head -c 200 <<<"$shown")"

# The title page is drawn before the game first waits for a key.
title_colours=
title_coloured() {
    timeout "$patience" import -window "$window" "$work/title.png" 2>/dev/null || return
    title_colours=$(convert "$work/title.png" -format %c histogram:info:-)
    grep -q '(0,170,170)' <<<"$title_colours" && grep -q '(170,0,0)' <<<"$title_colours"
}
eventually title_coloured
for colour in '(0,0,0)' '(0,170,170)' '(170,0,0)'; do
    grep -q "$colour" <<<"$title_colours" || fail "title page lacks colour $colour; it shows: $title_colours"
done

# Any key leaves the title page, any key ends the briefing, Esc ends the game,
# and Esc again turns down the next.
for key in space x Escape Escape; do
    xdotool key "$key"
    sleep 0.4
done

await_exit "$game_pid" "the game was still running $patience s after Esc"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game exited with status $status: $(cat "$work/game.log")"

# Ctrl+C must end the game at once with status 0, here while it waits on the
# title page. A background job starts with SIGINT ignored, so restore it.
env --default-signal=INT "$game" --windowed >"$work/game.log" 2>&1 &
game_pid=$!
game_window >/dev/null || exit 1
kill -INT "$game_pid"
await_exit "$game_pid" "the game was still running $patience s after Ctrl+C"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game exited with status $status after Ctrl+C: $(cat "$work/game.log")"
echo "window test: the icon set, title page shown, game ended by Esc and by Ctrl+C with status 0"

#!/bin/bash
# The window redraws only what changed; here, after walks, jumps and blasts, what
# it shows is held to what it shows once a full frame has been drawn (the window
# unmapped and mapped again, so exposed): not one pixel may differ. In each
# scaling mode, at twice the screen's size and at a fractional size with borders,
# through the renderer SDL_RENDER_DRIVER names (software: the window's surface).
# Usage: window_picture_test.sh path/to/zoklad software|opengl
set -u

game=$1
export SDL_RENDER_DRIVER=$2
who="picture test ($2)"
. "$(dirname "$0")/xvfb.sh"

# The game goes before the X server: one still closing its window when the
# server goes can wait on it for ever.
stop_game() {
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
}

give_up() {
    stop_game
    fail "$@"
}

# Prints a digest of what the window shows.
shown() {
    timeout 5 import -window "$window" rgb:- 2>/dev/null | md5sum
}

# Waits until what the window shows has stayed the same for a moment, then keeps it in $1.png.
settle() {
    local last= now
    for _ in $(seq 60); do
        sleep 0.15
        now=$(shown)
        [ "$now" = "$last" ] && break
        last=$now
    done
    [ "$now" = "$last" ] || give_up "the window never stopped changing"
    import -window "$window" "$work/$1.png" || give_up "cannot grab the window"
}

# Types the keys, and checks the picture against a full frame of the same screen.
check() {
    local what=$1 differ
    shift
    xdotool key --delay 120 "$@"
    settle drawn
    xdotool windowunmap --sync "$window" && xdotool windowmap --sync "$window" || give_up "cannot expose the window"
    xdotool windowfocus --sync "$window" || give_up "cannot focus the game's window"
    settle full
    differ=$(compare -metric AE "$work/drawn.png" "$work/full.png" null: 2>&1)
    if [ "$differ" != 0 ]; then
        cp "$work/drawn.png" "/tmp/zoklad-picture-$mode-$what.png"
        cp "$work/full.png" "/tmp/zoklad-picture-$mode-$what-full.png"
        give_up "$mode, $size, after $what: $differ pixels differ from the full frame (kept in /tmp/zoklad-picture-*)"
    fi
}

start_xvfb
for mode in sharp integer nearest; do
    rm -rf "$XDG_CONFIG_HOME"
    "$game" --windowed --scale 2 --scaling "$mode" --speed 4 --keys "Space Enter PgDn" >"$work/game.log" 2>&1 &
    game_pid=$!
    window=$(game_window) || exit 1
    settle title
    size=1280x960
    check walks Right Right Right Left
    check "a jump" Up
    check "a small blast" space
    check "a large blast" Down space Down
    # The same at a size no whole multiple fills, black above and below.
    size=1000x700
    xdotool windowsize --sync "$window" 1000 700 || give_up "cannot resize the window"
    check walks Left Left
    check "a jump" Up
    check "blasts" space Down space Down
    stop_game
done
echo "$who: in every mode, at 1280x960 and 1000x700, the window showed what a full frame does"

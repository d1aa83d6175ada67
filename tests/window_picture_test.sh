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

# The keys typed so far, as a key script: the game watches the first three, and
# is taken over at their end.
keys="Space Enter PgDn"

# True once the window, $size, shows where the headless game leaves the screen
# after $keys (held to it as the title page checks are); the grab is then in $1.png.
drawn_as_headless() {
    timeout "$patience" import -window "$window" "$work/$1.png" 2>/dev/null &&
        [ -z "$(picture_problem "$work/$1.png" "$mode" "${size%x*}" "${size#*x}" "$work/expected.png")" ]
}

# Waits for the window to show all that the keys typed so far do, and keeps it in $1.png.
settle() {
    eventually drawn_as_headless "$1" ||
        give_up "$mode, $size: the window never showed where \"$keys\" leaves the game" \
            "(kept as $(keep_picture "$work/$1.png" "picture-$mode-$what.png"))"
}

# Types the keys, and checks the picture against a full frame of the same screen.
check() {
    local differ key
    what=$1
    shift
    xdotool key --delay 120 "$@"
    for key in "$@"; do keys="$keys ${key^}"; done
    "$game" --headless --keys "$keys" --screenshot "$work/expected.png" || give_up "the headless run of \"$keys\" failed"
    settle drawn
    xdotool windowunmap --sync "$window" && xdotool windowmap --sync "$window" || give_up "cannot expose the window"
    xdotool windowfocus --sync "$window" || give_up "cannot focus the game's window"
    settle full
    differ=$(compare -metric AE "$work/drawn.png" "$work/full.png" null: 2>&1)
    if [ "$differ" != 0 ]; then
        give_up "$mode, $size, after $what: $differ pixels differ from the full frame (kept as" \
            "$(keep_picture "$work/drawn.png" "picture-$mode-$what.png") and" \
            "$(keep_picture "$work/full.png" "picture-$mode-$what-full.png"))"
    fi
}

start_xvfb
for mode in sharp integer nearest; do
    rm -rf "$XDG_CONFIG_HOME"
    keys="Space Enter PgDn"
    "$game" --windowed --scale 2 --scaling "$mode" --speed 4 --keys "$keys" >"$work/game.log" 2>&1 &
    game_pid=$!
    window=$(game_window) || exit 1
    # Watched to the script's end, then played on from there.
    await_watch_end
    take_over
    size=1280x960 what=start
    "$game" --headless --keys "$keys" --screenshot "$work/expected.png" || give_up "the headless briefing failed"
    settle start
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

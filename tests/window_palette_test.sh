#!/bin/bash
# A display palette in a real window: --palette red-green shows every pixel in
# the palette's colours (above the timeline of the run watched, at its end),
# while the screenshot key saves the game's own, byte for byte as --screenshot
# does; the window remembers the palette for the next run,
# as it does its scaling. Through the renderer SDL_RENDER_DRIVER names (software:
# the window's surface).
# Usage: window_palette_test.sh path/to/zoklad software|opengl
set -u

game=$1
export SDL_RENDER_DRIVER=$2
who="palette test ($2)"
. "$(dirname "$0")/xvfb.sh"
keys="Space Enter PgDn"

"$game" --headless --keys "$keys" --screenshot "$work/expected.png" || fail "the headless run failed"
# The stage in the palette's colours: the hero, the ledges and the box are in
# colours of its own, none of them one of the game's, so that no replacement
# takes another's colour.
convert "$work/expected.png" \
    -fill "rgb(32,48,232)" -opaque "rgb(0,0,170)" \
    -fill "rgb(120,120,112)" -opaque "rgb(85,85,85)" \
    -fill "rgb(180,255,255)" -opaque "rgb(85,255,85)" "$work/red-green.png" ||
    fail "cannot recolour the expected picture"
[ "$(compare -metric AE "$work/expected.png" "$work/red-green.png" null: 2>&1)" != 0 ] ||
    fail "the recoloured picture is the game's own"

start_xvfb
start_game --windowed --scale 1 --palette red-green --keys "$keys"
await_watch_end
eventually shows_above_timeline "$work/red-green.png" ||
    fail "the window never showed the stage in the palette's colours (kept as" \
        "$(keep_picture "$work/shown.png" "palette-shown.png"))"
saved=$(press_screenshot_key Print "Print Screen") || exit 1
cmp -s "$saved" "$work/expected.png" || fail "$saved is not the game's own colours, as --screenshot saves them"
quit_game
grep -qx 'palette = red-green' "$XDG_CONFIG_HOME/zoklad/settings.ini" ||
    fail "the window did not remember its palette: $(cat "$XDG_CONFIG_HOME/zoklad/settings.ini")"
echo "$who: the window showed the palette's colours, the screenshot the game's; the palette was remembered"

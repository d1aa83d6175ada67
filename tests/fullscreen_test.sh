#!/bin/bash
# Full screen on an X server with no window manager, as on a kiosk: in every
# scaling mode the whole title page shows, 4:3, centred, black around it, and so
# it does after Alt+Enter to a window, in that window resized, and full screen
# again.
# Usage: fullscreen_test.sh path/to/zoklad
set -u

game=$1
who="full-screen test"
. "$(dirname "$0")/xvfb.sh"

"$game" --headless --screenshot "$work/title.png" || fail "the headless title page failed"

# Prints "x y w h factor" for the picture in a W x H output, as the game fits it.
layout() {
    local mode=$1 width=$2 height=$3 w h multiple
    if ((width * 480 >= height * 640)); then
        h=$height w=$((height * 640 / 480))
    else
        w=$width h=$((width * 480 / 640))
    fi
    multiple=$((width / 640 < height / 480 ? width / 640 : height / 480))
    ((multiple < 1)) && multiple=1
    if [ "$mode" = integer ] && ((width >= 640 && height >= 480)); then
        w=$((640 * multiple)) h=$((480 * multiple))
    fi
    echo "$(((width - w) / 2)) $(((height - h) / 2)) $w $h $multiple"
}

# Checks the picture in $1 (an image of a whole W x H output) against the
# headless title page; prints why not, or nothing.
picture_problem() {
    local image=$1 mode=$2 width=$3 height=$4 x y w h factor left
    read -r x y w h factor < <(layout "$mode" "$width" "$height")
    convert "$image" -crop "${w}x${h}+${x}+${y}" +repage "$work/area.png"
    if [ "$mode" = sharp ]; then
        # Crisp at the whole multiple, then smoothed to the area: within a
        # twentieth of full scale of that, pixel for pixel.
        convert "$work/title.png" -sample "$((factor * 100))%" -filter Triangle -resize "${w}x${h}!" "$work/expected.png"
        left=$(compare -fuzz 5% -metric AE "$work/area.png" "$work/expected.png" null: 2>&1)
    else
        # Each pixel's middle, sampled back down, is the game's pixel exactly.
        convert "$work/area.png" -sample 640x480! "$work/down.png"
        left=$(compare -metric AE "$work/down.png" "$work/title.png" null: 2>&1)
    fi
    [ "$left" = 0 ] || {
        echo "$left pixels differ in the ${w}x${h} picture at $x,$y"
        return
    }
    local around
    around=$(convert "$image" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" -format %c histogram:info:-)
    [ "$(wc -l <<<"$around")" -eq 1 ] && grep -q ' #000000' <<<"$around" || echo "not black around the picture: $around"
}

# Waits up to 5 s for the root window (or window $2) to show the title page as
# it should for an output of $3 x $4 in mode $1.
expect_title() {
    local mode=$1 window=$2 width=$3 height=$4 what=$5 problem=
    for _ in $(seq 25); do
        sleep 0.2
        import -window "$window" "$work/shown.png" 2>/dev/null || continue
        problem=$(picture_problem "$work/shown.png" "$mode" "$width" "$height")
        [ -z "$problem" ] && return
    done
    cp "$work/shown.png" "/tmp/zoklad-$mode-${width}x${height}.png"
    fail "$what, $mode: $problem (kept as /tmp/zoklad-$mode-${width}x${height}.png)"
}

window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'
}

for screen in 1920x1080 1024x768; do
    start_xvfb "$screen"
    read -r width height <<<"${screen/x/ }"
    for mode in integer sharp nearest; do
        rm -rf "$XDG_CONFIG_HOME"
        "$game" --fullscreen --scaling "$mode" >"$work/game.log" 2>&1 &
        game_pid=$!
        window=$(game_window) || exit 1
        expect_title "$mode" root "$width" "$height" "full screen on $screen"

        xdotool key alt+Return
        sleep 0.5
        read -r w h < <(window_size "$window")
        ((w < width && h < height)) || fail "Alt+Enter left a $w x $h window on $screen"
        expect_title "$mode" "$window" "$w" "$h" "windowed on $screen after Alt+Enter"

        # The player drags the window to another shape; the picture follows.
        xdotool windowsize "$window" 900 560
        expect_title "$mode" "$window" 900 560 "in a window resized to 900 x 560 on $screen"

        xdotool key alt+Return
        expect_title "$mode" root "$width" "$height" "full screen again on $screen"
        kill "$game_pid"
        wait "$game_pid" 2>/dev/null
        game_pid=
    done
    stop_xvfb
done
echo "full-screen test: the whole title page in every mode at 1920x1080 and 1024x768, windowed, resized and back"

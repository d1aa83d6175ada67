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

window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'
}

# True once the game's window, its size in $w and $h, is smaller than the screen.
windowed() {
    read -r w h < <(window_size "$window")
    ((w < width && h < height))
}

for screen in 1920x1080 1024x768; do
    start_xvfb "$screen"
    for mode in integer sharp nearest; do
        rm -rf "$XDG_CONFIG_HOME"
        "$game" --fullscreen --scaling "$mode" >"$work/game.log" 2>&1 &
        game_pid=$!
        window=$(game_window) || exit 1
        expect_title "$mode" root "$width" "$height" "full screen on $screen"

        xdotool key alt+Return
        eventually windowed || fail "Alt+Enter left a $w x $h window on $screen"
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

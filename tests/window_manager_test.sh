#!/bin/bash
# Alt+Enter under a window manager (Openbox), which frames the window and has its
# own say in full screen: the whole title page shows full screen and back in the
# window, and the window comes back to the place and size it had, however often
# it goes full screen, and is remembered at that size. A run started full screen
# goes by Alt+Enter to the window planned for the desktop.
# Usage: window_manager_test.sh path/to/zoklad
set -u

game=$1
who="window manager test"
. "$(dirname "$0")/xvfb.sh"
screen=1280x1024
read -r width height <<<"${screen/x/ }"
settings="$XDG_CONFIG_HOME/zoklad/settings.ini"

"$game" --headless --screenshot "$work/title.png" || fail "the headless title page failed"
start_xvfb "$screen"
start_window_manager

# Starts the game with the arguments given and waits until the window manager
# has framed its window, whose id it leaves in $window.
start_framed_game() {
    start_game "$@"
    for _ in $(seq 50); do
        xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && return
        sleep 0.1
    done
    fail "Openbox never framed the window"
}

# "x,y wxh": where the inside of the window is on the screen, and its size.
geometry() {
    xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
             END {print x "," y " " w "x" h}'
}

# Waits up to 5 s for the window manager to have the window full screen ($1 yes)
# or not ($1 no), at the geometry $2.
expect_state() {
    local want=$1 where=$2 what=$3 state=
    for _ in $(seq 50); do
        state=no
        xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && state=yes
        [ "$state" = "$want" ] && [ "$(geometry)" = "$where" ] && return
        sleep 0.1
    done
    fail "$what: full screen $state at $(geometry), not $want at $where"
}

start_framed_game --windowed --scale 1
windowed=$(geometry)
[ "${windowed#* }" = 640x480 ] || fail "--windowed --scale 1 opened at $windowed"
for round in 1 2 3; do
    xdotool key alt+Return
    expect_state yes "0,0 $screen" "Alt+Enter, round $round"
    expect_title sharp root "$width" "$height" "full screen, round $round"
    xdotool key alt+Return
    expect_state no "$windowed" "Alt+Enter again, round $round"
    expect_title sharp "$window" 640 480 "back in the window, round $round"
done
quit_game
grep -qx 'width = 640' "$settings" && grep -qx 'height = 480' "$settings" && grep -qx 'fullscreen = no' "$settings" ||
    fail "the window was remembered as: $(cat "$settings")"

rm -rf "$XDG_CONFIG_HOME"
start_framed_game --fullscreen
expect_state yes "0,0 $screen" "--fullscreen"
expect_title sharp root "$width" "$height" "started full screen"
xdotool key alt+Return
for _ in $(seq 50); do
    [ "$(geometry | cut -d' ' -f2)" = 1280x960 ] && break
    sleep 0.1
done
[ "$(geometry | cut -d' ' -f2)" = 1280x960 ] || fail "Alt+Enter from --fullscreen made a $(geometry) window"
expect_title sharp "$window" 1280 960 "in the window after starting full screen"
quit_game
echo "window manager test: full screen and back three times to $windowed, remembered; from --fullscreen to a 1280x960 window"

#!/bin/bash
# Under a window manager (Openbox, with its default key bindings), which frames
# the window and has its own say in full screen. Alt+Enter: the whole title page
# shows full screen and back in the window, and the window comes back to the
# place and size it had, however often it goes full screen, and is remembered at
# that size. The default window is the largest whole multiple of the screen
# that fits the desktop's usable area with its frame, and lies wholly inside it,
# at 1280 x 1024 and at 3840 x 2160; a run started full screen goes to it by
# Alt+Enter. Ctrl+S, which Openbox leaves to the window as it does not Print
# Screen, saves a screenshot and says where in the window's title.
# Usage: window_manager_test.sh path/to/zoklad
set -u

game=$1
who="window manager test"
. "$(dirname "$0")/xvfb.sh"
screen=1280x1024

"$game" --headless --screenshot "$work/title.png" || fail "the headless title page failed"
start_xvfb "$screen"
start_window_manager

# Starts the game with the arguments given and waits until the window manager
# has framed its window, whose id it leaves in $window.
framed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }
start_framed_game() {
    start_game "$@"
    eventually framed || fail "Openbox never framed the window"
}

# "x,y wxh": where the inside of the window is on the screen, and its size.
geometry() {
    xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
             END {print x "," y " " w "x" h}'
}

# "x y w h" of the desktop's usable area, and "left right top bottom" of the
# window's frame, as the window manager tells them.
work_area() { xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4; }
frame_extents() { xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }

# Waits for the window to be the default one, with its frame inside
# the usable area; leaves its multiple of the screen in $multiple.
expect_default_window() {
    local what=$1 ax ay aw ah left right top bottom x y w h
    read -r ax ay aw ah < <(work_area)
    default_window() {
        read -r left right top bottom < <(frame_extents)
        multiple=$(((aw - left - right) / 640))
        (((ah - top - bottom) / 480 < multiple)) && multiple=$(((ah - top - bottom) / 480))
        read -r x y w h < <(geometry | tr ',x' '  ')
        ((w == 640 * multiple && h == 480 * multiple && x - left >= ax && y - top >= ay &&
            x + w + right <= ax + aw && y + h + bottom <= ay + ah))
    }
    eventually default_window && return
    fail "$what: $w x $h at $x,$y with a frame of $left $right $top $bottom, not $((640 * multiple)) x \
$((480 * multiple)) inside the usable $aw x $ah at $ax,$ay"
}

# Waits for the window manager to have the window full screen ($1 yes)
# or not ($1 no), at the geometry $2.
expect_state() {
    local want=$1 where=$2 what=$3 state=
    in_state() {
        state=no
        xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && state=yes
        [ "$state" = "$want" ] && [ "$(geometry)" = "$where" ]
    }
    eventually in_state && return
    fail "$what: full screen $state at $(geometry), not $want at $where"
}

# Waits for the game to have centred its window, frame and all, in the usable
# area: it moves the window there once it learns the size of its frame, which
# on a loaded machine may come a while after the window manager framed it.
expect_centred() {
    local ax ay aw ah left right top bottom x y w h
    read -r ax ay aw ah < <(work_area)
    centred() {
        read -r left right top bottom < <(frame_extents)
        read -r x y w h < <(geometry | tr ',x' '  ')
        local dx=$((x - left - ax - (aw - w - left - right) / 2)) dy=$((y - top - ay - (ah - h - top - bottom) / 2))
        ((dx * dx <= 1 && dy * dy <= 1))
    }
    eventually centred || fail "$1: $w x $h at $x,$y with a frame of $left $right $top $bottom, not centred in \
the usable $aw x $ah at $ax,$ay"
}

start_framed_game --windowed --scale 1
expect_centred "--windowed --scale 1"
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
expect_default_window "Alt+Enter from --fullscreen"
expect_title sharp "$window" $((640 * multiple)) $((480 * multiple)) "in the window after starting full screen"
quit_game

rm -rf "$XDG_CONFIG_HOME"
start_game --windowed
expect_default_window "the default window at $screen"
default=$(geometry)
saved=$(press_screenshot_key ctrl+s "Ctrl+S") || exit 1
cmp -s "$saved" "$work/title.png" || fail "Ctrl+S on the title page saved another picture than --screenshot"
xprop -id "$window" _NET_WM_NAME | grep -qF "saved $saved" ||
    fail "the window's title does not say where: $(xprop -id "$window" _NET_WM_NAME)"
quit_game

stop_xvfb
rm -rf "$XDG_CONFIG_HOME"
start_xvfb 3840x2160
start_window_manager
start_game --windowed
expect_default_window "the default window at 3840x2160"
((multiple >= 3)) || fail "the default window at 3840x2160 is only $multiple times the screen"
large=$(geometry)
quit_game
echo "window manager test: full screen and back three times to $windowed, remembered; the default window" \
    "$default at $screen and $large at 3840x2160, wholly inside; Ctrl+S saved $(basename "$saved")"

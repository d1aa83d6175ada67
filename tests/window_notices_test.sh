#!/bin/bash
# Notices in full screen under a window manager: Pause shows one over the top of
# the picture, the rest of the picture the game's own, and it fades away while
# the game stays paused; Ctrl+S then saves the game's screen byte for byte as
# --screenshot does after the same keys, the notice of it left out too; and at
# the game's end one offers the next game.
# Usage: window_notices_test.sh path/to/zoklad
set -u

game=$1
who="notices test"
. "$(dirname "$0")/xvfb.sh"
screen=1280x1024
# The picture lies at twice the screen's size; a notice over the top of it
# keeps to the game's first rows.
notice_rows=48

# The picture in the full screen $work/shown.png, back at the game's size.
grab_picture() {
    local x y w h factor
    read -r x y w h factor < <(layout integer "$width" "$height")
    timeout "$patience" import -window root "$work/shown.png" 2>/dev/null &&
        convert "$work/shown.png" -crop "${w}x${h}+${x}+${y}" +repage -sample 640x480! "$work/picture.png"
}
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
# The picture is the game's own all over, as in $1 (the expected picture unless given).
plain() { grab_picture && [ "$(differing "$work/picture.png" "${1:-$work/expected.png}")" = 0 ]; }
# The top rows of picture $1, and the rest of it.
top() { convert "$1" -crop "640x$notice_rows+0+0" +repage "$2"; }
below() { convert "$1" -crop "640x$((480 - notice_rows))+0+$notice_rows" +repage "$2"; }
# A notice lies over the top of the picture, and the rest of it is the game's
# own, as in $1 (the expected picture unless given).
noticed() {
    local reference=${1:-$work/expected.png}
    grab_picture && top "$work/picture.png" "$work/top.png" && below "$work/picture.png" "$work/below.png" &&
        top "$reference" "$work/expected-top.png" && below "$reference" "$work/expected-below.png" &&
        [ "$(differing "$work/below.png" "$work/expected-below.png")" = 0 ] &&
        [ "$(differing "$work/top.png" "$work/expected-top.png")" != 0 ]
}

start_xvfb "$screen"
start_window_manager
start_game --fullscreen --scaling integer
type_each plain space:Space Return:Enter Next:PgDn
"$game" --headless --keys "$typed Esc" --screenshot "$work/ended.png" || fail "the headless run of \"$typed Esc\" failed"
xdotool key Pause
eventually noticed || fail "Pause showed no notice over the top of the picture alone (kept as" \
    "$(keep_picture "$work/shown.png" "notices-paused.png"))"
expect_name "paused" "Pause did not pause"
eventually plain || fail "the notice never faded (kept as $(keep_picture "$work/shown.png" "notices-faded.png"))"
saved=$(press_screenshot_key ctrl+s "Ctrl+S") || exit 1
cmp -s "$saved" "$work/expected.png" || fail "Ctrl+S saved $saved, which is not what --screenshot saves"
eventually noticed || fail "Ctrl+S showed no notice (kept as $(keep_picture "$work/shown.png" "notices-saved.png"))"
xdotool key Pause
xdotool key Escape
expect_name "Enter plays again, Esc quits" "Esc did not end the game"
eventually noticed "$work/ended.png" || fail "the game's end showed no notice (kept as" \
    "$(keep_picture "$work/shown.png" "notices-ended.png"))"
xdotool key Escape
await_game_end "Esc at the game's end"
echo "$who: Pause, Ctrl+S and the game's end showed notices over the top of the full screen, which faded;" \
    "the picture saved is the game's own"

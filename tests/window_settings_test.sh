#!/bin/bash
# Remembered settings in a real window: a run ended in a window starts the next
# one in a window, the command line wins over that, a damaged settings file is
# one warning for each line, which it keeps, and a --scale too big for the
# desktop shrinks with a note.
# Usage: window_settings_test.sh path/to/zoklad
set -u

game=$1
who="settings test"
. "$(dirname "$0")/xvfb.sh"

window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# The window's size once it is $2: it is mapped at its window size first and
# made full-screen a moment later.
size_becomes() {
    sized() { [ "$(window_size "$1")" = "$2" ]; }
    eventually sized "$@"
}

start_xvfb 1920x1080

start_game
size_becomes "$window" 1920x1080 || fail "the first run is not full-screen: $(window_size "$window")"
xdotool key alt+Return
left_full_screen() { [ "$(window_size "$window")" != 1920x1080 ]; }
eventually left_full_screen || fail "Alt+Enter left the window full-screen"
quit_game
grep -qx 'fullscreen = no' "$settings" || fail "the window was not remembered: $(cat "$settings")"
[ -s "$work/game.err" ] && fail "a clean run said: $(cat "$work/game.err")"

start_game
size_becomes "$window" 1280x960 || fail "the second run is not windowed: $(window_size "$window")"
quit_game

start_game --fullscreen --scaling integer
size_becomes "$window" 1920x1080 || fail "--fullscreen did not win: $(window_size "$window")"
quit_game
grep -qx 'scaling = integer' "$settings" || fail "the scaling was not remembered: $(cat "$settings")"

{ printf '\x89PNG\r\n\x1a\n'; head -c 2000 /dev/zero; } >"$settings"
start_game --windowed
quit_game
[ "$(wc -l <"$work/game.err")" -eq 3 ] && [ "$(grep -c 'settings.ini: line [123], .*: not NAME = VALUE' "$work/game.err")" -eq 3 ] ||
    fail "a damaged settings file gave, on stderr: $(cat "$work/game.err")"
head -c 8 "$settings" | cmp -s - <(printf '\x89PNG\r\n\x1a\n') && grep -q '^\[window\]' "$settings" ||
    fail "the damaged settings file was not kept with the window's section after it: $(head -c 200 "$settings")"

start_game --windowed --scale 3
size_becomes "$window" 1280x960 || fail "--scale 3 on 1920x1080 made a $(window_size "$window") window"
quit_game
grep -qx 'zoklad: --scale 3 does not fit the 1920 x 1080 desktop; using --scale 2' "$work/game.err" ||
    fail "--scale 3 on 1920x1080 said: $(cat "$work/game.err")"
echo "settings test: a window remembered, --fullscreen winning, a damaged file warned of and kept, --scale 3 shrunk"

#!/bin/bash
# The settings file in a real window, watched by strace: two games played in
# one window read it once, as the window opens, and the window's close writes
# it once, through one temporary file beside it renamed over it, whose writer
# looks at the file it replaces once more. A typo is one warning, and the rest
# of the file holds: keep = no keeps neither game. The file saved keeps every
# line the game does not own, and a [keys] line added while the games ran.
# Usage: window_settings_opens_test.sh path/to/zoklad
set -u

game=$1
who="settings opens test"
# strace needs to trace its child, which a container may forbid.
if ! traced=$(strace -qq -o /dev/null true 2>&1); then
    echo "$who: skipped: strace cannot trace here (tools/deps.sh test installs it): $traced"
    exit 0
fi
. "$(dirname "$0")/xvfb.sh"
mkdir -p "$(dirname "$settings")"
printf '# mine\n[window]\nfullscreen = no\nwidht = 800\nwidth = 640\nheight = 480\n\n[runs]\nkeep = no\n\n[keys]\nRight = D\n' \
    >"$settings"
# strace names each descriptor by the file it opened, links and all followed.
real=$(realpath "$settings")
trace="$work/trace"

# Space leaves the title page, x the briefing, and Esc ends the game in play.
play_a_game() {
    expect_name "arrows walk, Up jumps" "$1"
    for key in space x Escape; do
        xdotool key "$key"
        sleep 0.3
    done
    expect_name "Enter plays again, Esc quits" "after Esc in $1"
}

start_xvfb
# Without --speed the games run as a player sees them; strace slows them down.
strace -f -y -qq -o "$trace" -e trace=openat,open,creat,rename,renameat,renameat2 \
    "$game" --windowed --scale 1 >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(game_window) || exit 1
play_a_game "the first game"
xdotool key Return
play_a_game "the game played again"
printf 'Left = A\n' >>"$settings"
xdotool key Escape
await_game_end 100 "Esc at the offer"
warning="zoklad: $settings: line 4, \"widht = 800\": unknown setting in [window]; the line is left out"
[ "$(cat "$work/game.err")" = "$warning" ] || fail "the games said: $(cat "$work/game.err")"
kept=$(find "$XDG_STATE_HOME" -name '*.keys' 2>/dev/null | wc -l)
[ "$kept" -eq 0 ] || fail "keep = no under [runs], yet $kept games were kept"

# Successful opens only: "= 3</path>" names what was opened.
reads=$(grep -F "<$real>" "$trace" | grep -E '\b(open|openat)\(' | grep -v -e O_PATH -e O_WRONLY -e O_RDWR -c)
temporaries=$(grep -E '\b(open|openat|creat)\(' "$trace" | grep -e O_CREAT -e 'creat(' |
    grep -cF "<$(dirname "$real")/.$(basename "$real").")
renames=$(grep -E '\brename(at2?)?\(' "$trace" | grep -F "\"$(basename "$real")\"" | grep -c ' = 0$')
[ "$reads" -eq 2 ] && [ "$temporaries" -eq 1 ] && [ "$renames" -eq 1 ] ||
    fail "two games opened the settings file for reading $reads times (2: the window's opening and the" \
        "writer's look at the file it replaces), created $temporaries temporary files beside it (1) and renamed" \
        "$renames over it (1): $(grep -F "$(basename "$real")" "$trace")"

want='# mine
[window]
fullscreen = no
widht = 800
width = 640
height = 480
scaling = sharp
palette = game

[runs]
keep = no

[keys]
Right = D
Left = A'
[ "$(cat "$settings")" = "$want" ] || fail "the saved file is not the file merged with the window: $(cat "$settings")"
echo "$who: two games read the settings once, the close wrote them once through one temporary file," \
    "a typo warned once and the rest held"

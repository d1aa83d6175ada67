#!/bin/bash
# Taking back, pausing and the speed in a real window. Keys typed, moves taken
# back (held, Ctrl+Z repeats), one played again and another key: the window
# shows each position exactly as the headless game leaves the keys that stand,
# the run ends as the headless run of those keys, and its recording holds just
# them and says it was assisted; at rest, the title gives the game's time. A
# pause during a blast keeps the screen still for a second, a step moves it on,
# and the run ends as it would have without them; the title says the game is
# paused, and the speed a moment after a change.
# Usage: window_play_controls_test.sh path/to/zoklad
set -u

game=$1
who="play controls test"
. "$(dirname "$0")/xvfb.sh"

# Waits for the window's title to be $1, but for the game's time, which a live
# game's title gives after the name once the title page is left.
titled() {
    title=$(xdotool getwindowname "$window")
    [ "$(sed -E 's/^Zok Lad - [0-9]+:[0-9]{2}\.[0-9]{2}/Zok Lad/' <<<"$title")" = "$1" ]
}
await_title() {
    local title=
    eventually titled "$1" || fail "the title is \"$title\", not \"$1\""
}

# Grabs the window into $work/$1.png.
grab() { timeout "$patience" import -window "$window" "$work/$1.png" || fail "cannot grab the window"; }

# True when the window shows the blast's red.
red_shown() {
    timeout "$patience" import -window "$window" "$work/shown.png" 2>/dev/null &&
        convert "$work/shown.png" -format %c histogram:info:- | grep -q '(170,0,0)'
}

# True when the window shows another picture than $1.
changed_from() {
    timeout "$patience" import -window "$window" "$work/shown.png" 2>/dev/null &&
        [ "$(compare -metric AE "$work/shown.png" "$1" null: 2>&1)" != 0 ]
}

# Holds the same as the headless run of the key script $1: the state in $2.
expect_headless_end() {
    "$game" --headless --keys "$1" --state "$work/headless.json" || fail "the headless run of \"$1\" failed"
    cmp -s "$2" "$work/headless.json" ||
        fail "the end state differs from the headless run of \"$1\": $(diff "$2" "$work/headless.json")"
}

start_xvfb

# --- Taking back -------------------------------------------------------------
"$game" --windowed --scale 1 --speed 4 --record "$work/record.keys" --state "$work/window.json" \
    >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(game_window) || exit 1
await_screen ""
type_each shows space:Space Return:Enter Next:PgDn Right:Right Right:Right Up:Up
# At rest, the title gives the game's time there, as the state file does.
"$game" --headless --keys "$typed" --state "$work/headless.json" || fail "the headless run of \"$typed\" failed"
time=$(grep -o '"time": "[^"]*"' "$work/headless.json" | head -n1 | cut -d'"' -f4)
exact() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
eventually exact "Zok Lad - $time" || fail "the title is \"$(xdotool getwindowname "$window")\", not the game's time $time"
# Each back to where the game waited for the key taken back, the last first.
xdotool key ctrl+z
await_screen "Space Enter PgDn Right Right"
xdotool key ctrl+z
await_screen "Space Enter PgDn Right"
xdotool key ctrl+y
await_screen "Space Enter PgDn Right Right"
# Held, it goes on back; at the title page there is nothing left to take back.
# Z is let go before Ctrl: a repeat between the two would be a plain Z, which
# leaves the title page.
xdotool keydown ctrl+z
await_screen ""
xdotool keyup z
xdotool keyup ctrl
await_screen ""
# Played again, then another key: the keys after it are no longer there to play again.
xdotool key ctrl+y ctrl+y
await_screen "Space Enter"
xdotool key Left
await_screen "Space Enter Left"
# Nothing to play again: once the screenshot key after it is read, so is Ctrl+Y.
xdotool key ctrl+y
press_screenshot_key Print "Print Screen" >/dev/null || exit 1
await_screen "Space Enter Left"
xdotool key Escape
await_game_end "Esc"
standing="Space Enter Left Esc"
expect_headless_end "$standing" "$work/window.json"
# Two, then one held for each of the five keys that stood: seven in all.
[ "$(sed -n 2p "$work/record.keys")" = "# assisted: 7 moves taken back" ] ||
    fail "the recording does not have the assisted line after its header: $(cat "$work/record.keys")"
[ "$(grep -v '^#' "$work/record.keys" | tr -s ' \n' ' ' | sed 's/ $//')" = "$standing" ] ||
    fail "the recording holds other keys than \"$standing\": $(cat "$work/record.keys")"
echo "$who: each take back showed where the game stood, and the run ended and was recorded as its standing keys"

# --- Pause, step and speed -----------------------------------------------------
"$game" --windowed --scale 1 --speed 0.2 --record "$work/record.keys" --state "$work/window.json" \
    >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(game_window) || exit 1
xdotool key space Return Next
keys="Space Enter PgDn"
await_screen "$keys"
# At speed 0.1 the small blast draws a ring every 80 ms for over 3 s.
xdotool key ctrl+equal
await_title "Zok Lad - speed 0.4x"
xdotool key ctrl+minus ctrl+minus
await_title "Zok Lad - speed 0.1x"
await_title "Zok Lad"
xdotool key space
eventually red_shown || fail "the blast never showed"
xdotool key Pause
await_title "Zok Lad - paused (Pause goes on, Ctrl+. steps)"
# What the window shows once paused; then it must not change for a second.
grab paused
sleep 1
grab second
left=$(compare -metric AE "$work/paused.png" "$work/second.png" null: 2>&1)
[ "$left" = 0 ] || fail "$left pixels changed in the second the game was paused"
convert "$work/paused.png" -format %c histogram:info:- | grep -q '(170,0,0)' ||
    fail "the screen shows no red ring: the pause came outside the blast"
xdotool key ctrl+period
eventually changed_from "$work/second.png" || fail "a step left the screen as it was"
grab stepped
sleep 0.5
grab still
[ "$(compare -metric AE "$work/still.png" "$work/stepped.png" null: 2>&1)" = 0 ] ||
    fail "the game ran on after its step"
xdotool key Pause
await_title "Zok Lad"
xdotool key ctrl+0
await_title "Zok Lad - speed 1x"
await_screen "$keys Space"
xdotool key Escape
await_game_end "Esc"
expect_headless_end "$keys Space Esc" "$work/window.json"
grep -q '^# assisted' "$work/record.keys" && fail "a run that took nothing back is recorded as assisted"
echo "$who: paused, the screen stood still for a second mid-blast, a step moved it on, Ctrl+0 went back to speed 1," \
    "and the run ended as without them"

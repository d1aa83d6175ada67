#!/bin/bash
# The menu in a real window: F1 then Esc in the middle of a game leave it as
# the same keys without them would (its state at the end compared), and the run
# kept holds neither; a key given to a game key in the menu plays it at once,
# and is in the settings file after the game closes, every other line of which
# stays as it stood, byte for byte; Enter on the run kept watches it.
# Usage: window_menu_test.sh path/to/zoklad
set -u

game=$1
who="menu test"
. "$(dirname "$0")/xvfb.sh"
settings="$XDG_CONFIG_HOME/zoklad/settings.ini"
mkdir -p "$(dirname "$settings")"
# The window's own settings as the window will write them again, so that only
# the key given differs.
standing='# kept as it is
[window]
fullscreen = no
width = 640
height = 480
scaling = integer
palette = game

[keys]
Right = D
; a comment among the keys

[runs]
keep = yes
'
printf '%s' "$standing" >"$settings"

menu_open() { grep -qF "menu (Esc" <<<"$(xprop -id "$window" _NET_WM_NAME 2>/dev/null)"; }
menu_closed() { ! menu_open; }

start_xvfb
start_game --windowed --scale 1 --record "$work/read.keys" --state "$work/window.json"
for key in x x d Right; do
    xdotool key "$key"
    sleep 0.3
done
# The menu's lines from the top: full screen, scaling, speed, palette, then
# past their heading the game keys, Walk left, Walk right and Jump.
xdotool key F1
eventually menu_open || fail "F1 opened no menu: the title is $(xprop -id "$window" _NET_WM_NAME)"
for key in Down Down Down Down Down Down Return w; do
    xdotool key "$key"
    sleep 0.1
done
xdotool key Escape
eventually menu_closed || fail "Esc did not close the menu"
xdotool key w
sleep 0.3
quit_game

keys_of() { grep -v '^#' "$1" | tr -s ' \n' ' '; }
read=$(keys_of "$work/read.keys")
want='x x Right Right Up Esc '
[ "$read" = "$want" ] || fail "the game read \"$read\", not \"$want\""
"$game" --headless --keys "$want" --state "$work/headless.json" || fail "the headless run failed"
cmp -s "$work/window.json" "$work/headless.json" ||
    fail "the window's end state differs from the keys' without the menu: $(diff "$work/window.json" "$work/headless.json")"
kept=("$XDG_STATE_HOME"/zoklad/runs/*.keys)
[ "${#kept[@]}" = 1 ] && [ -f "${kept[0]}" ] || fail "not one run kept: ${kept[*]}"
[ "$(keys_of "${kept[0]}")" = "$want" ] || fail "the run kept holds \"$(keys_of "${kept[0]}")\", not \"$want\""

expected=${standing/$'Right = D\n'/$'Right = D\nUp = W\n'}
[ "$(cat "$settings"; echo .)" = "$expected." ] ||
    fail "the settings file is not as it stood with Up = W added: $(diff <(printf '%s' "$expected") "$settings")"

# The run kept is listed past the game keys' last, Blast, and its heading;
# chosen, the game under way stops and the window watches it to its end.
start_game --windowed --scale 1
xdotool key F1
eventually menu_open || fail "F1 on the title page opened no menu"
for _ in $(seq 9); do
    xdotool key Down
    sleep 0.1
done
xdotool key Return
expect_name " - watching - " "Enter on the run kept did not watch it"
await_watch_end
expect_name " of 6 " "the run watched is not the run kept, of 6 keys"
xdotool key Escape
await_game_end "Esc at the end of the run kept"
echo "menu test: F1 and Esc left the game and its run as the keys alone; W given to Jump played Up at once" \
    "and was written among the keys, the rest of the file as it stood; the run kept was watched"

# Sourced by the scripts that run the game in a real window: a virtual X display
# of its own, and a game's window on it. The caller sets `who` (for messages)
# and `game` (the program, for start_game) and keeps the game's process id in
# game_pid; whatever is left running is
# killed on exit, and the scratch folder $work removed. The game's remembered
# settings, screenshots and kept runs go into $work too, never into the user's own
# folders.

work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
xvfb_pid=
game_pid=

cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "$who: $*" >&2
    exit 1
}

# Starts Xvfb on a free display, $1 pixels (default 1280x1024), and exports
# DISPLAY. Xvfb writes the display it chose to the descriptor once it is ready.
# There is no window manager.
start_xvfb() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb chose no display"
    export DISPLAY=":$(head -n1 "$work/display")"
}

# Prints the id of the game's window once it is there, focused to take keys.
# There is no window manager to activate it, so the focus may be set directly.
game_window() {
    local window
    window=$(timeout 10 xdotool search --sync --name "Zok Lad" | head -n1)
    [ -n "$window" ] || fail "no window named Zok Lad appeared"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" ||
        fail "cannot focus the game's window"
    echo "$window"
}

# Starts the game with the arguments given, its output in $work/game.out and
# $work/game.err, and waits for its window, whose id it leaves in $window.
start_game() {
    "$game" "$@" >"$work/game.out" 2>"$work/game.err" &
    game_pid=$!
    window=$(game_window) || exit 1
}

# Waits up to 3 s for the game to end, which must be with status 0.
await_game_end() {
    for _ in $(seq 30); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    wait "$game_pid"
    local status=$?
    game_pid=
    [ "$status" -eq 0 ] || fail "the game exited with status $status: $(cat "$work/game.err")"
}

stop_xvfb() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}

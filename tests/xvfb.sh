# Sourced by the scripts that run the game in a real window: a virtual X display
# of its own, a window manager on it if asked for, a game's window on it, and a
# check of the picture it shows. The caller sets `who` (for messages) and `game`
# (the program, for start_game) and keeps the game's process id in game_pid;
# whatever is left running is killed on exit, and the scratch folder $work
# removed. The game's remembered settings ($settings), screenshots and kept runs
# go into $work too, never into the user's own folders nor another run's. Every
# wait for the game is for what it shows or does, for up to $patience seconds.

work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
    XDG_CACHE_HOME="$work/cache"
# shellcheck disable=SC2034  # read by the scripts that source this
settings="$XDG_CONFIG_HOME/zoklad/settings.ini"
# Generous, as a loaded machine may take its time.
patience=30
xvfb_pid=
wm_pid=
game_pid=

# The game is given a moment to end before its display goes: one that loses its
# display while it closes the window may never finish closing it.
cleanup() {
    if [ -n "$game_pid" ]; then
        kill "$game_pid" 2>/dev/null
        for _ in $(seq 30); do
            kill -0 "$game_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$game_pid" 2>/dev/null
    fi
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    # A script's own helpers (a reader held on a pipe, say) end with it too.
    local left
    read -ra left <<<"$(jobs -p | tr '\n' ' ')"
    ((${#left[@]})) && kill "${left[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "$who: $*" >&2
    exit 1
}

# True once "$@" succeeds, tried every tenth of a second for up to $patience seconds.
eventually() {
    local give_up=$((SECONDS + patience))
    until "$@"; do
        ((SECONDS < give_up)) || return 1
        sleep 0.1
    done
}

# Waits for the title of the game's window, $window, to hold $1; fails with $2
# and the title it has otherwise.
expect_name() {
    local name=
    named() {
        name=$(xprop -id "$window" _NET_WM_NAME 2>/dev/null)
        grep -qF "$1" <<<"$name"
    }
    eventually named "$1" || fail "$2: the window's title is $name"
}

# True once process $1 has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# Keeps a picture of a failed check beside the game, out of every other run's
# way, and prints where.
keep_picture() {
    local kept
    kept="$(dirname "$game")/failed-pictures/$2"
    mkdir -p "$(dirname "$kept")" && cp "$1" "$kept" && echo "$kept"
}

# Starts Xvfb on a free display, $1 pixels (default 1280x1024), exports DISPLAY
# and leaves its size in $width and $height. Xvfb writes the display it chose to
# the descriptor once it is ready.
# There is no window manager. The number is only whole once its line has ended.
xvfb_ready() {
    [ -s "$work/display" ] && [ -z "$(tail -c1 "$work/display")" ] && return
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    return 1
}
start_xvfb() {
    local screen=${1:-1280x1024}
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    eventually xvfb_ready || fail "Xvfb chose no display"
    export DISPLAY=":$(head -n1 "$work/display")"
    read -r width height <<<"${screen/x/ }"
}

# What stood in the way of the game's window: whether the game and the display
# still run, what the game said, and the windows the display has.
why_no_window() {
    local why="the game has ended" said tree
    kill -0 "$game_pid" 2>/dev/null && why="the game still runs"
    kill -0 "$xvfb_pid" 2>/dev/null || why+="; Xvfb has ended: $(tail -n 3 "$work/xvfb.log")"
    said=$(cat "$work"/game.log "$work"/game.err "$work"/err 2>/dev/null | tail -n 5)
    [ -n "$said" ] && why+="; it said: $said"
    tree=$(xwininfo -root -tree 2>&1)
    why+="; the display has $(grep -c '^ *0x' <<<"$tree") windows: $(grep -o '"[^"]*"' <<<"$tree" | sort -u | head -n 5 | tr '\n' ' ')"
    echo "$why"
}

# Prints the id of the game's window once it is there, shown and focused to
# take keys. There is no window manager to activate it, so the focus may be set
# directly.
game_window() {
    local window=
    # A search that meets a window going away as it reads its name ends with
    # X's BadWindow (a window manager's and SDL's own windows come and go as
    # the game starts), so both the search and the focus are tried again
    # rather than waited on once.
    focused_window() {
        window=$(xdotool search --onlyvisible --name "Zok Lad" 2>/dev/null | head -n1)
        [ -n "$window" ] || return
        timeout "$patience" xdotool windowactivate --sync "$window" 2>/dev/null ||
            timeout "$patience" xdotool windowfocus --sync "$window" 2>/dev/null
    }
    eventually focused_window || fail "no window named Zok Lad appeared and took the focus in $patience s \
($(why_no_window))"
    echo "$window"
}

# Starts Openbox on the display and waits until it manages windows.
wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    kill -0 "$wm_pid" 2>/dev/null || fail "Openbox did not start: $(cat "$work/openbox.log")"
    return 1
}
start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    eventually wm_ready || fail "Openbox never took over the display"
}

# Starts the game with the arguments given, its output in $work/game.out and
# $work/game.err, and waits for its window, whose id it leaves in $window.
start_game() {
    "$game" "$@" >"$work/game.out" 2>"$work/game.err" &
    game_pid=$!
    window=$(game_window) || exit 1
}

# Esc leaves the title page, then the briefing, then quits, and a fourth turns
# down the next game a live game offers; the game must end with status 0. What
# it said on stderr is shown from $work/game.err, where the caller sends it.
quit_game() {
    for _ in 1 2 3 4; do
        xdotool key Escape
        sleep 0.3
    done
    await_game_end "Esc"
}

# Waits for the game to end after $1, which must be with status 0.
await_game_end() {
    eventually ended "$game_pid" || fail "the game still runs $patience s after $1"
    wait "$game_pid"
    local status=$?
    game_pid=
    [ "$status" -eq 0 ] || fail "the game exited after $1 with status $status: $(cat "$work/game.err")"
}

# Presses the screenshot key $1 (called $2 in messages) and prints the path the
# game printed for the picture it saved:
#   saved=$(press_screenshot_key Print "Print Screen") || exit 1
# The game reads its keys in order, so once it is printed every key pressed
# before has been read too.
press_screenshot_key() {
    local saved
    xdotool key "$1"
    eventually [ -s "$work/game.out" ]
    saved=$(cat "$work/game.out")
    case "$saved" in
    "$XDG_DATA_HOME"/zoklad/screenshots/zoklad-[0-9]*-[0-9]*.png) echo "$saved" ;;
    *) fail "$2 printed \"$saved\"; stderr: $(cat "$work/game.err")" ;;
    esac
}

stop_xvfb() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}

# True when the window $window shows the picture $1, pixel for pixel.
shows() {
    # import waits for ever on a window that closes under it.
    timeout "$patience" import -window "$window" "$work/shown.png" 2>/dev/null &&
        [ "$(compare -metric AE "$work/shown.png" "$1" null: 2>&1)" = 0 ]
}

# A run given to the window is watched, and at its end the window stays, paused,
# its title saying so, until Esc. Waits for that end.
await_watch_end() {
    expect_name " - the end - " "the watch never came to the run's end"
}

# Enter there plays on as the player; waits until the window no longer watches.
take_over() {
    local name=
    playing() {
        name=$(xprop -id "$window" _NET_WM_NAME 2>/dev/null)
        ! grep -qF " - watching - " <<<"$name"
    }
    xdotool key Return
    eventually playing || fail "Enter did not take over: the window's title is $name"
}

# While a run is watched and paused, its timeline lies over the bottom of the
# picture: at --scale 1, its last 60 rows (the game's text rows of keys, track
# and time, 16 each, and the gaps between). True when the window $window shows
# the picture $1 above it, pixel for pixel.
shows_above_timeline() {
    timeout "$patience" import -window "$window" "$work/shown.png" 2>/dev/null &&
        convert "$work/shown.png" -crop 640x420+0+0 +repage "$work/shown-top.png" &&
        convert "$1" -crop 640x420+0+0 +repage "$work/expected-top.png" &&
        [ "$(compare -metric AE "$work/shown-top.png" "$work/expected-top.png" null: 2>&1)" = 0 ]
}

# Waits for the window, at --scale 1, to show what the headless game leaves on
# the screen after the key script $1; or for the check $2 (given that picture,
# and leaving what it saw in $work/shown.png) to find it shown.
await_screen() {
    "$game" --headless --keys "$1" --screenshot "$work/expected.png" || fail "the headless run of \"$1\" failed"
    eventually "${2:-shows}" "$work/expected.png" || fail "the window never showed where \"$1\" leaves the game (kept as $(keep_picture "$work/shown.png" "screen.png"))"
}

# Types the keys $2 and on, each "xdotool's name:the key script's name", one at
# a time, each once the screen shows where the keys before it leave the game, as
# await_screen finds it with the check $1; leaves the key script in $typed.
type_each() {
    local check=$1 key
    shift
    typed=
    for key in "$@"; do
        xdotool key "${key%%:*}"
        typed="${typed:+$typed }${key##*:}"
        await_screen "$typed" "$check"
    done
}

# The picture checks below hold what is shown to $work/title.png, the title page
# as the headless game saves it, which the caller saves first.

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
# headless title page, or the headless screenshot $5; prints why not, or nothing.
picture_problem() {
    local image=$1 mode=$2 width=$3 height=$4 reference=${5:-$work/title.png} x y w h factor left
    read -r x y w h factor < <(layout "$mode" "$width" "$height")
    convert "$image" -crop "${w}x${h}+${x}+${y}" +repage "$work/area.png"
    if [ "$mode" = sharp ]; then
        # Crisp at the whole multiple, then smoothed to the area: within a
        # twentieth of full scale of that, pixel for pixel.
        convert "$reference" -sample "$((factor * 100))%" -filter Triangle -resize "${w}x${h}!" "$work/smoothed.png"
        left=$(compare -fuzz 5% -metric AE "$work/area.png" "$work/smoothed.png" null: 2>&1)
    else
        # Each pixel's middle, sampled back down, is the game's pixel exactly.
        convert "$work/area.png" -sample 640x480! "$work/down.png"
        left=$(compare -metric AE "$work/down.png" "$reference" null: 2>&1)
    fi
    [ "$left" = 0 ] || {
        echo "$left pixels differ in the ${w}x${h} picture at $x,$y"
        return
    }
    local around
    around=$(convert "$image" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" -format %c histogram:info:-)
    [ "$(wc -l <<<"$around")" -eq 1 ] && grep -q ' #000000' <<<"$around" || echo "not black around the picture: $around"
}

# Waits for the root window (or window $2) to show the title page as it should
# for an output of $3 x $4 in mode $1.
expect_title() {
    local mode=$1 window=$2 width=$3 height=$4 what=$5 problem=
    title_shown() {
        problem="nothing could be grabbed"
        timeout "$patience" import -window "$window" "$work/shown.png" 2>/dev/null || return
        problem=$(picture_problem "$work/shown.png" "$mode" "$width" "$height")
        [ -z "$problem" ]
    }
    eventually title_shown && return
    fail "$what, $mode: $problem (kept as $(keep_picture "$work/shown.png" "$mode-${width}x${height}.png"))"
}

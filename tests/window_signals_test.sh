#!/bin/bash
# Stop signals (SIGHUP, SIGINT, SIGTERM) sent to a run in a real window at the
# moments that matter, and standard descriptors closed. Each row is its own case:
#   reading a key file   (a FIFO that nobody writes): status 2, one line, nothing written
#   opening the window   (once the window's library is loading, and 20 and 50 ms on)
#   on the title page    (the window shown, the game waiting for a key)
#   the final write      (a second signal while the screenshot goes into a slow pipe)
# From the window's opening on, the run ends with status 0, nothing on stderr and
# every output written. With standard output (or all three) closed, Print Screen
# saves its screenshot and the run still ends as it should.
# Usage: window_signals_test.sh path/to/zoklad
set -u

game=$1
who="window signals test"
. "$(dirname "$0")/xvfb.sh"
failures=0
passed=0

# Records one row's verdict; a failed row does not stop the others.
verdict() {
    if [ -z "$2" ]; then
        passed=$((passed + 1))
    else
        failures=$((failures + 1))
        echo "$who: $1: $2" >&2
    fi
}

# Starts the game with its state in $work/state.json and the arguments given.
# A background job starts with SIGINT ignored, which must not be kept here.
start_game() {
    rm -f "$work/state.json" "$work/err"
    env --default-signal "$game" --windowed --scale 1 --state "$work/state.json" "$@" >"$work/out" 2>"$work/err" &
    game_pid=$!
}

# Waits for the game to end and leaves its status in $status.
await_game() {
    timeout "$patience" tail --pid="$game_pid" -f /dev/null
    if kill -0 "$game_pid" 2>/dev/null; then
        kill -KILL "$game_pid"
        wait "$game_pid" 2>/dev/null
        status="still running after $patience s"
    else
        wait "$game_pid"
        status=$?
    fi
    game_pid=
}

# Empty when the run ended ($status) with status 0, quietly, its state written.
written_as_it_stands() {
    [ "$status" = 0 ] || { echo "status $status: $(cat "$work/err")"; return; }
    [ -s "$work/err" ] && { echo "it said: $(cat "$work/err")"; return; }
    grep -q '"ended": false' "$work/state.json" 2>/dev/null || echo "no state written"
}

# Shown once the module that draws the window is mapped: the window's library is
# starting. Looked for without a pause, so as to come as soon after as may be.
await_window_library() {
    local give_up=$((SECONDS + patience))
    while ((SECONDS < give_up)); do
        grep -q zoklad-sdl "/proc/$game_pid/maps" 2>/dev/null && return
    done
    echo "the window's library never loaded"
}

# True once process $1 has taken the signal $2 sent to it: it is no longer
# pending (bit n - 1 of the process's shared mask stands for signal n).
signal_taken() {
    local pending
    pending=$(awk '/^ShdPnd:/ {print $2}' "/proc/$1/status" 2>/dev/null)
    [ -z "$pending" ] || (((16#$pending >> ($(kill -l "$2") - 1) & 1) == 0))
}

# A reader of the FIFO $1 that keeps only 4 KiB in the pipe, so the writer has
# to wait for it; it copies into $2, touching $work/writing once the first byte
# is in and reading the rest only once $work/go appears.
slow_reader() {
    python3 - "$1" "$2" "$work/writing" "$work/go" <<'PYTHON' &
import fcntl, os, sys, time
fifo, copy, writing, go = sys.argv[1:]
fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, 4096)
os.set_blocking(fd, True)
first = b''
while not first:  # no writer yet reads as the end
    first = os.read(fd, 1)
    time.sleep(0.01)
open(writing, 'w').close()
while not os.path.exists(go):
    time.sleep(0.01)
with open(copy, 'wb') as out:
    out.write(first)
    while chunk := os.read(fd, 65536):
        out.write(chunk)
PYTHON
    reader_pid=$!
}

start_xvfb
mkfifo "$work/keys.fifo" "$work/shot.fifo"
"$game" --headless --screenshot "$work/title.png" || fail "the headless screenshot failed"

for signal in HUP INT TERM; do
    start_game --keys-file "$work/keys.fifo"
    exec 3>"$work/keys.fifo"  # opens once the game is reading
    kill -"$signal" "$game_pid"
    await_game
    exec 3>&-
    problem=
    [ "$status" = 2 ] || problem="status $status"
    [ "$(cat "$work/err")" = "zoklad: stopped by SIG$signal before the game began; nothing was written" ] ||
        problem="$problem; it said: $(cat "$work/err")"
    [ -e "$work/state.json" ] && problem="$problem; a state was written"
    verdict "SIG$signal reading a key file" "$problem"

    for delay in 0 0.02 0.05; do
        start_game
        problem=$(await_window_library)
        sleep "$delay"
        kill -"$signal" "$game_pid"
        await_game
        [ -n "$problem" ] || problem=$(written_as_it_stands)
        verdict "SIG$signal opening the window (+${delay}s)" "$problem"
    done

    start_game
    window=$(game_window) || exit 1
    await_screen ""
    kill -"$signal" "$game_pid"
    await_game
    verdict "SIG$signal on the title page" "$(written_as_it_stands)"

    rm -f "$work/writing" "$work/go" "$work/shot.png"
    slow_reader "$work/shot.fifo" "$work/shot.png"
    start_game --screenshot "$work/shot.fifo"
    game_window >/dev/null || exit 1
    kill -TERM "$game_pid"
    eventually [ -e "$work/writing" ]
    kill -"$signal" "$game_pid"
    eventually signal_taken "$game_pid" "$signal"
    touch "$work/go"
    await_game
    problem=$(written_as_it_stands)
    wait "$reader_pid"
    [ -n "$problem" ] || cmp -s "$work/shot.png" "$work/title.png" || problem="the screenshot came out otherwise"
    verdict "SIG$signal during the final write" "$problem"
done

# The screenshot key writes the saved file's name on standard output.
for closed in "1" "0 1 2"; do
    redirections=
    for fd in $closed; do redirections="$redirections $fd>&-"; done
    rm -rf "$XDG_DATA_HOME" "$work/state.json"
    eval "\"\$game\" --windowed --state \"\$work/state.json\" $redirections &"
    game_pid=$!
    window=$(game_window) || exit 1
    xdotool key --window "$window" Print
    saved() { [ -n "$(ls "$XDG_DATA_HOME/zoklad/screenshots" 2>/dev/null)" ]; }
    eventually saved
    kill -TERM "$game_pid"
    await_game
    problem=
    [ "$status" = 0 ] || problem="status $status"
    [ -n "$(ls "$XDG_DATA_HOME/zoklad/screenshots" 2>/dev/null)" ] || problem="$problem; no screenshot saved"
    grep -q '"ended": false' "$work/state.json" 2>/dev/null || problem="$problem; no state written"
    verdict "descriptors $closed closed, Print Screen" "$problem"
done

[ "$failures" -eq 0 ] || fail "$failures of $((failures + passed)) cases failed"
echo "$who: $passed cases: every signal ended the run as promised at each moment; closed descriptors held"

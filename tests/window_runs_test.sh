#!/bin/bash
# Runs kept from real windows: a game played by keys is in the runs folder
# afterwards and verifies; --no-keep, and keep = no in the settings' [runs],
# keep none; a replay that goes apart from its run says so at once, in the
# window's title too, and plays on to the same end as headless; a run only
# watched is not kept again.
# Usage: window_runs_test.sh path/to/zoklad
set -u

game=$1
who="runs test"
. "$(dirname "$0")/xvfb.sh"
runs="$XDG_STATE_HOME/zoklad/runs"
settings="$XDG_CONFIG_HOME/zoklad/settings.ini"

# The title page's key, the briefing's, two steps and Esc, then Esc again to
# turn down the next game the window offers.
play_game() {
    start_game --windowed --scale 1 "$@"
    for key in space x Right Right Escape Escape; do
        xdotool key "$key"
        sleep 0.3
    done
    await_game_end "Esc"
}

kept() { find "$runs" -name 'zoklad-*.keys' 2>/dev/null | wc -l; }

start_xvfb

play_game
[ "$(kept)" -eq 1 ] || fail "$(kept) runs kept after one game"
run=$(find "$runs" -name 'zoklad-*.keys')
verified=$("$game" --verify "$run") || fail "the kept run does not verify: $verified"
case $verified in
*": verified: 5 keys, 3 checks, quit at "*) ;;
*) fail "--verify said: $verified" ;;
esac
echo "runs test: the game was kept as $(basename "$run"), and $verified"
folder=$("$game" --verify "$runs") || fail "the runs folder does not verify: $folder"
[ "$folder" = "$verified" ] || fail "--verify of the runs folder said: $folder"

play_game --no-keep
[ "$(kept)" -eq 1 ] || fail "--no-keep kept the game"
mkdir -p "$(dirname "$settings")"
printf '[runs]\nkeep = no\n' >"$settings"
play_game
[ "$(kept)" -eq 1 ] || fail "keep = no kept the game"
grep -qx 'keep = no' "$settings" || fail "the window's settings lost the [runs] section: $(cat "$settings")"
echo "runs test: --no-keep and keep = no keep nothing, and the window keeps the [runs] section"

# The briefing's check changed: the replay says so there, while the briefing is
# held; its key is on the run's fourth line, after its first, its kept line and
# its first check.
awk '/^# check/ && ++n == 2 { $3 = "0000000000000000" } { print }' "$run" >"$work/edited.keys"
"$game" --headless --keys-file "$work/edited.keys" --state "$work/headless.json" 2>/dev/null ||
    fail "the headless replay failed"
start_game --windowed --scale 1 --keys-file "$work/edited.keys" --state "$work/window.json"
title=
gone_apart() {
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    case $title in *"no longer as recorded"*) ;; *) return 1 ;; esac
}
eventually gone_apart
case $title in
*" - no longer as recorded after key 1 (line 4)"*) ;;
*) fail "the window's title was \"$title\"" ;;
esac
await_watch_end
xdotool key Escape
await_game_end "Esc at the end of the edited run"
grep -q 'after key 1 (line 4): the screen differs (check 0000000000000000 .*; it plays on$' "$work/game.err" ||
    fail "the replay said: $(cat "$work/game.err")"
cmp -s "$work/window.json" "$work/headless.json" ||
    fail "the window's end differs from headless: $(diff "$work/window.json" "$work/headless.json")"
[ "$(kept)" -eq 1 ] || fail "the run watched was kept: $(kept) runs"
echo "runs test: the replay that went apart said so in the title ($title) and played on to the end;" \
    "it was not kept"

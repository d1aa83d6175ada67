#!/bin/bash
# Runs every benchmark of the performance table in bench/README.md, each beside
# its floor in the same run, and prints the table as the README has it, with the
# date and the machine. Builds the benchmarks into build/bench first. The rows
# measured against the shared floors (../shared/bench/floors.py) are left out,
# with a note, where there is no ../shared beside the checkout. The table and the
# lines above it take the place of those in bench/README.md.
# Usage: bench/all.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
floors=$repo/../shared/bench/floors.py
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

note() { echo "all.sh: $*" >&2; }

note "building build/bench"
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DZOKLAD_BENCH=ON -DZOKLAD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(($(nproc) < 6 ? $(nproc) : 6))" >/dev/null
game=build/bench/zoklad

if [ -x "$floors" ]; then
    note "floors.py"
    "$floors" "$game" >"$out/floors"
else
    note "no $floors: the rows measured against the shared floors are left out"
fi
note "the pacing bench"
bench/run.sh build/bench/bench/zoklad_pacing_bench >"$out/pacing"
note "the pacing scripts"
bench/scripts.sh "$game" >"$out/scripts"
note "the drawing bench"
build/bench/bench/zoklad_draw_bench --benchmark_format=csv 2>/dev/null >"$out/draw"
note "headless keys and a big key script"
python3 -c "print('Space Enter PgDn\n' + 'Right Left\n' * 100000 + 'Esc')" >"$out/walk.keys"
python3 -c "print('Space Enter\n' + ('x ' * 32 + '\n') * 833333)" >"$out/big.keys"
for _ in 1 2 3; do
    /usr/bin/time -f '%e' "$game" --headless --keys-file "$out/walk.keys" 2>>"$out/walk"
done
/usr/bin/time -f '%M' "$game" --headless --keys-file "$out/big.keys" 2>"$out/big"
note "a run's film"
bench/film.sh "$game" build/bench/bench/zoklad_film_bench >"$out/film"
note "the GIF of a run"
bench/gif.sh "$game" >"$out/gif"
note "what a run costs to hold"
bench/bounds.py "$game" >"$out/bounds"
note "the browser bench"
bench/web_bench.sh >"$out/web" 2>&1 || {
    cat "$out/web" >&2
    exit 1
}

# A figure of floors.py: "NAME zoklad Z unit floor F unit ratio R" gives "Z F R".
floor_figures() {
    awk -v name="$1" 'index($0, name) == 1 {
        for (i = 1; i <= NF; ++i) if ($i == "zoklad") z = $(i + 1); else if ($i == "floor") f = $(i + 1); else if ($i == "ratio") r = $(i + 1)
        print z, f, r }' "$out/floors"
}
# The middle of the screen's row of the drawing bench, in microseconds.
draw_us() { awk -F, -v name="\"$1\"" '$1 == name { printf "%.2g", $3 / 1000 }' "$out/draw"; }
row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }

cpu_model=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
. /etc/os-release
{
echo "Measured by \`bench/all.sh\` on $(date +%Y-%m-%d), $PRETTY_NAME on $cpu_model ($(nproc) cores), in the"
echo "release build, under Xvfb for the window figures and in headless $(chromium --version 2>/dev/null | awk '{print $1, $2}') for"
echo "the browser's."
echo
row Figure Measured Command
row --- --- ---

read -r wait_s wait_cpu < <(sed -n 's/^key wait: \([0-9.]*\) s wall, [0-9.]* s CPU (\([0-9.]*\)% .*/\1 \2/p' "$out/pacing")
row "CPU while waiting for a key" "$wait_cpu % of one core ($wait_s s wait)" \
    '`bench/run.sh build/bench/bench/zoklad_pacing_bench`'
paced() { sed -n "s/^$1 total: \([0-9.]*\) s wall for \([0-9.]*\) s nominal, ratio [0-9.]*, CPU \([0-9.]*\)% .*/\1 \2 \3/p" "$out/pacing"; }
read -r drawn_wall drawn_nominal drawn_cpu < <(paced drawn)
read -r _ _ undrawn_cpu < <(paced undrawn)
row "pacing, 1 ms and 40 ms pauses (a fall's, a walk's)" \
    "$drawn_wall s for $drawn_nominal s nominal, drawn ($drawn_cpu % of a core) and undrawn ($undrawn_cpu %)" "the same"
command='`bench/scripts.sh build/bench/zoklad`'
for name in walk fall blast; do
    read -r wall pauses ratio < <(awk -v n="$name" '$1 == n { print $2, $13, $NF }' "$out/scripts")
    row "pacing, $name script" "$wall s for $pauses s of pauses (ratio $ratio)" "$command"
    command="the same"
done

if [ -s "$out/floors" ]; then
    floors_command='`../shared/bench/floors.py build/bench/zoklad`'
    read -r z f r < <(floor_figures "key to screen")
    row "key to screen (a walk step)" "$z ms (bare SDL window: $f ms; ratio $r)" "$floors_command"
    read -r z f r < <(floor_figures "start to title")
    row "start to title" "$z ms (bare SDL window: $f ms; ratio $r)" "the same"
    read -r z f r < <(floor_figures "CPU animating")
    row "CPU while animating (blasts, in a window at scale 2)" \
        "$z % of one core (bare SDL program streaming a whole picture at 60 frames a second: $f %; ratio $r)" "the same"
    read -r z f r < <(floor_figures "window peak RSS")
    row "peak memory in a window" "$z MB (bare SDL window: $f MB)" "the same"
    read -r z _ < <(floor_figures "headless peak RSS")
    row "peak memory headless" "$z MB (10,000 keys; no SDL library is loaded)" "the same"
    read -r z f r < <(floor_figures "headless rings")
    row "headless, 10,000 walk and blast keys" "$z ms (bare ring drawing: $f ms; ratio $r)" \
        'the same, or `bench/rings.sh build/bench/zoklad`'
fi

row "drawing: a small / large blast, a hero step, the box's fill" \
    "$(draw_us SmallBlast/0) µs / $(draw_us LargeBlast/0) µs / $(draw_us HeroStep/0) µs / $(draw_us BoxFill) µs" \
    '`build/bench/bench/zoklad_draw_bench`'
read -r made replay seek worst megabytes < <(sed -n 's/^film 10000 keys  made \([0-9.]*\) ms  plain replay \([0-9.]*\) ms  ratio [0-9.]*  seek median \([0-9.]*\) ms worst \([0-9.]*\) ms .* memory \([0-9.]*\) MB .*/\1 \2 \3 \4 \5/p' "$out/film")
command_ms=$(sed -n 's/^zoklad --headless --keys-file 10000 keys  \([0-9.]*\) ms$/\1/p' "$out/film")
row "a run's film, 10,000 walk and blast keys: any key's picture" \
    "median $seek ms, worst $worst ms over 400 random keys; made in $made ms (the plain replay: $replay ms, \`zoklad --headless --keys-file\`: $command_ms ms), holding $megabytes MB" \
    '`bench/film.sh build/bench/zoklad build/bench/bench/zoklad_film_bench`'
read -r ours theirs ratio frames < <(sed -n 's/^win.gif size *zoklad \([0-9]*\) B  gifsicle -O3 \([0-9]*\) B  ratio \([0-9.]*\)  (\([0-9]*\) frames)/\1 \2 \3 \4/p' "$out/gif")
row "GIF of \`examples/win.keys\`: size" "$ours B, $frames frames (\`gifsicle -O3\` of it: $theirs B; ratio $ratio)" \
    '`bench/gif.sh build/bench/zoklad`'
read -r made alone optimised < <(sed -n 's/^win.gif time *zoklad --gif \([0-9.]*\) ms  without --gif \([0-9.]*\) ms  gifsicle -O3 alone \([0-9.]*\) ms/\1 \2 \3/p' "$out/gif")
row "GIF of \`examples/win.keys\`: time to make" \
    "$made ms (the replay without a GIF: $alone ms; \`gifsicle -O3\` of it alone: $optimised ms)" "the same"
long_gif() { sed -n "s/^gif $1 keys  zoklad --gif \([0-9.]*\) s  peak memory \([0-9.]*\) MB  (without --gif [0-9.]* s, \([0-9.]*\) MB.*/\1 \2 \3/p" "$out/gif"; }
read -r short_s short_mb short_alone_mb < <(long_gif 5000)
read -r long_s long_mb long_alone_mb < <(long_gif 50000)
read -r time_ratio memory_ratio < <(sed -n 's/^gif 50000 \/ 5000 keys  time ratio \([0-9.]*\)  peak memory ratio \([0-9.]*\).*/\1 \2/p' "$out/gif")
row "GIF of 5,000 / 50,000 walk and blast keys: time, peak memory" \
    "$short_s / $long_s s (ratio $time_ratio); $short_mb / $long_mb MB (ratio $memory_ratio; the replay without a GIF: $short_alone_mb / $long_alone_mb MB)" \
    "the same"
best=$(sort -n "$out/walk" | head -1)
row "headless keys per second" \
    "about $(awk -v s="$best" 'BEGIN { printf "%d,000", 200003 / s / 1000 }') (200,003 walk keys in $best s)" \
    "see below"
row "peak memory for a 54 MB key script (27 million keys)" \
    "$(awk '{ printf "%.1f", $1 / 1024 }' "$out/big") MB" "see below"

# A line of bounds.py: "NAME  X MB  beside Y MB  ratio R (at most M)" gives "X Y R".
bounds() { awk -v name="$1" 'index($0, name) == 1 { for (i = 1; i <= NF; ++i) if ($i == "MB") { m[++n] = $(i - 1) }
                                                    else if ($i == "ratio") r = $(i + 1); print m[1], m[2], r }' "$out/bounds"; }
read -r long short ratio < <(bounds "--verify 50,000 keys / 5,000, largest process")
read -r many few files < <(bounds "--verify 1,000 files / 10, largest process")
row "peak memory of \`--verify\`: 50,000 keys beside 5,000; 1,000 files beside 10" \
    "$long MB / $short MB (ratio $ratio); $many MB / $few MB (ratio $files)" '`bench/bounds.py build/bench/zoklad`'
worst=$(awk '/^the field bomb|^16 variables|^a bare check|^keys alone/ { for (i = 1; i <= NF; ++i) if ($i == "MB") { print $(i - 1); break } }' \
    "$out/bounds" | sort -n | tail -1)
read -r bomb bound _ < <(bounds "the field bomb, picture, --keys-file")
row "peak memory reading a 63 MiB run (the field bomb; the densest runs let through)" \
    "$bomb MB; $worst MB at worst (bound, three times the run: $bound MB)" "the same"

web_line() { sed -n "s/^$1//p" "$out/web"; }
# "NAME ... = T B (K KiB)" gives "T K".
web_size() { web_line "gzip -9 size, $1: " | sed 's/.* = \([0-9]*\) B (\([0-9]*\) KiB)$/\1 \2/'; }
older=$(web_line 'navigation to the title page, warm median: .* for the page of ' | sed 's/;.*//')
read -r bytes kib < <(web_size "this page")
read -r older_bytes older_kib < <(web_size "the page of $older")
row "browser: the page's download, gzipped (goal: at most 128 KiB)" \
    "$kib KiB ($bytes B: \`index.html\`, \`zoklad.js\`, \`zoklad.wasm\`, \`sw.js\`, the manifest; main at $older: $older_kib KiB, $older_bytes B)" \
    '`bench/web_bench.sh`'
read -r now_ms older_ms ratio < <(web_line 'navigation to the title page, warm median: ' |
    sed 's/^\([0-9.]*\) ms beside \([0-9.]*\) ms .*ratio \([0-9.]*\)$/\1 \2 \3/')
row "browser: navigation to the title page on the canvas, warm (goal: at most 1.1 times main's)" \
    "median $now_ms ms of the warm loads (main at $older, loaded in turn with it: $older_ms ms; ratio $ratio)" "the same"
display=$(web_line 'display: ' | awk '{ print $1 }')
blasting() { web_line "blasting, $1: " | sed 's/^\([0-9.]*\) draws .*; \([0-9]*\) of \([0-9]*\) display .*/\1 \2 \3/'; }
read -r draws changed frames < <(blasting "this page")
read -r older_draws older_changed older_frames < <(blasting "the page of $older")
row "browser: frames drawn while the game blasts (goal: the display's rate)" \
    "$draws a second, $changed of $frames display frames showing a change (the display: $display frames a second; main at $older: $older_draws a second, $older_changed of $older_frames)" \
    "the same"
idle() { sed -n "s/^idle $1: renderer CPU \([0-9.]*\)%.*; \([0-9]*\) timers and \([0-9]*\) animation.*/\1 \2 \3/p" "$out/web"; }
read -r title_cpu timers frames < <(idle "at the title page")
read -r blank_cpu _ < <(idle "on a blank page")
row "browser: CPU while waiting at the title page" \
    "$title_cpu % of one core over 5 s, $timers timers and $frames frames asked for (a blank page: $blank_cpu %)" "the same"
animating() { sed -n "s/^animating: renderer CPU \([0-9.]*\)% .*while $1 blasts, \([0-9.]*\)% for .*ratio \([0-9.]*\)/\1 \2 \3/p" "$out/web"; }
read -r frames_cpu < <(sed -n 's/^animating: renderer CPU \([0-9.]*\)% .*only for animation frames.*/\1/p' "$out/web")
read -r game_cpu floor_cpu ratio < <(animating "the game")
read -r older_cpu _ older_ratio < <(animating "the page of $older")
row "browser: CPU while animating (blasts; goal: at most 0.5 times the floor at the display's rate)" \
    "$game_cpu % of one core (a page putting a whole picture into a canvas at every frame: $floor_cpu %; ratio $ratio; a page only asking for animation frames: $frames_cpu %; main at $older, at its $older_draws frames a second: $older_cpu %, ratio $older_ratio)" \
    "the same"
ranges=() nominals=()
for name in walk fall blast; do
    line=$(grep "^pacing $name:" "$out/web")
    nominals+=("$(awk '{ printf "%.2f", $3 }' <<<"$line")")
    ranges+=("$(sed 's/.*over nominal //' <<<"$line" |
        awk '{ lo = $1; hi = $1; for (i = 2; i <= NF; ++i) { if ($i < lo) lo = $i; if ($i > hi) hi = $i }
               print (lo == hi ? lo : lo "–" hi) }')")
done
row "browser: pacing, walk / fall / blast scripts" \
    "${ranges[0]} / ${ranges[1]} / ${ranges[2]} times their ${nominals[0]} / ${nominals[1]} / ${nominals[2]} s of pauses" \
    "the same"
} >"$out/table"

# The README's lines from "Measured by" to the end of the table after them.
awk -v table="$out/table" '
    !done && /^Measured by `bench\/all.sh`/ { while ((getline line < table) > 0) print line; skipping = 1; next }
    skipping && /^\|/ { in_table = 1; next }
    skipping && in_table { skipping = 0; done = 1 }
    skipping { next }
    { print }' bench/README.md >"$out/README.md"
cp "$out/README.md" bench/README.md
cat "$out/table"

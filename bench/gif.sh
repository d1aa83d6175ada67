#!/bin/bash
# The GIF of a run, examples/win.keys played headless: its size beside gifsicle
# -O3 of the same GIF (ours may be 5 % larger at most), and the time to make it
# beside the same replay without a GIF (the game alone) and beside gifsicle -O3
# optimising it; the best of several runs of each. Then the GIFs of 5,000 and
# 50,000 keys of walking and blasting, as bench/rings.sh walks and blasts: the
# time and peak memory of one run of each, beside the same replay without a
# GIF, and their ratios; the GIF is written as its frames come, so its memory
# stays flat (1.2 times at most from the one to the other) and its time grows
# as the run does.
# Usage: bench/gif.sh path/to/zoklad [runs]
set -euo pipefail

zoklad=$1
runs=${2:-7}
script=$(dirname "$0")/../examples/win.keys
. "$(dirname "$0")/best_time.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v gifsicle >/dev/null || { echo "bench/gif.sh: gifsicle is not installed (tools/deps.sh test)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench/gif.sh: /usr/bin/time is not installed (tools/deps.sh test)" >&2; exit 1; }

made=$(best_us "$zoklad" --headless --keys-file "$script" --gif "$work/win.gif")
alone=$(best_us "$zoklad" --headless --keys-file "$script")
optimised=$(best_us gifsicle -O3 "$work/win.gif" -o "$work/win-O3.gif")
ours=$(stat -c %s "$work/win.gif")
theirs=$(stat -c %s "$work/win-O3.gif")
frames=$(gifsicle --info "$work/win.gif" | sed -n 's/.* \([0-9]*\) images$/\1/p')
awk -v o="$ours" -v t="$theirs" -v f="$frames" \
    'BEGIN { printf "win.gif size    zoklad %d B  gifsicle -O3 %d B  ratio %.4f  (%d frames)\n", o, t, o / t, f }'
awk -v m="$made" -v a="$alone" -v g="$optimised" \
    'BEGIN { printf "win.gif time    zoklad --gif %.1f ms  without --gif %.1f ms  gifsicle -O3 alone %.1f ms\n",
             m / 1000, a / 1000, g / 1000 }'
awk -v o="$ours" -v t="$theirs" 'BEGIN { exit !(o <= 1.05 * t) }' || { echo "win.gif is more than 5 % larger" >&2; exit 1; }

# A script of exactly $1 keys: the title page's, the briefing's and the first
# step's, then a walk with a small and a large blast on each line, the stance
# toggled to make up the count, and Esc.
blasts() {
    local keys=$1 lines i
    lines=$(((keys - 4) / 6))
    echo "Enter Enter PgDn"
    for ((i = 0; i < lines; ++i)); do echo "Right Left Space Down Space Down"; done
    for ((i = 0; i < keys - 4 - 6 * lines; ++i)); do echo "Down"; done
    echo "Esc"
}
# "SECONDS KB" of one run.
measured() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null && cat "$work/time"; }

for keys in 5000 50000; do
    blasts "$keys" >"$work/$keys.keys"
    read -r seconds kb < <(measured "$zoklad" --headless --keys-file "$work/$keys.keys" --gif "$work/$keys.gif")
    read -r aloneSeconds aloneKb < <(measured "$zoklad" --headless --keys-file "$work/$keys.keys")
    size=$(stat -c %s "$work/$keys.gif")
    rm "$work/$keys.gif"
    echo "$keys $seconds $kb" >>"$work/long"
    awk -v k="$keys" -v s="$seconds" -v m="$kb" -v as="$aloneSeconds" -v am="$aloneKb" -v b="$size" \
        'BEGIN { printf "gif %d keys  zoklad --gif %.2f s  peak memory %.1f MB  (without --gif %.2f s, %.1f MB; the GIF %d B)\n",
                 k, s, m / 1024, as, am / 1024, b }'
done
read -r timeRatio memoryRatio < <(awk 'NR == 1 { s = $2; m = $3 } NR == 2 { printf "%.2f %.3f\n", $2 / s, $3 / m }' "$work/long")
echo "gif 50000 / 5000 keys  time ratio $timeRatio  peak memory ratio $memoryRatio  (flat: 1.2 at most)"
awk -v r="$memoryRatio" 'BEGIN { exit !(r <= 1.2) }' || { echo "the GIF's peak memory grows with the run" >&2; exit 1; }

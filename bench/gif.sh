#!/bin/bash
# The GIF of a run, examples/win.keys played headless: its size beside gifsicle
# -O3 of the same GIF (ours may be 5 % larger at most), and the time to make it
# beside the same replay without a GIF (the game alone) and beside gifsicle -O3
# optimising it; the best of several runs of each.
# Usage: bench/gif.sh path/to/zoklad [runs]
set -euo pipefail

zoklad=$1
runs=${2:-7}
script=$(dirname "$0")/../examples/win.keys
. "$(dirname "$0")/best_time.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v gifsicle >/dev/null || { echo "bench/gif.sh: gifsicle is not installed (tools/deps.sh test)" >&2; exit 1; }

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

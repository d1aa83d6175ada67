#!/bin/bash
# A run's film for the walk-and-blast runs of bench/rings.sh with 1,000, 10,000
# and 100,000 keys: the time to make it beside the plain headless replay of the
# same keys in the same process, a seek's and a thumbnail's median and worst
# time over random moments, and the bytes the film holds. Before them, the
# best of several `zoklad --headless --keys-file` runs of the 10,000 keys.
# Usage: bench/film.sh path/to/zoklad path/to/zoklad_film_bench [runs]
set -euo pipefail

zoklad=$1
bench=$2
runs=${3:-7}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/rings_keys.sh"
. "$(dirname "$0")/best_time.sh"
for blasts in 166 1666 16666; do rings_keys "$blasts" >"$work/rings-$blasts.keys"; done

ours=$(best_us "$zoklad" --headless --keys-file "$work/rings-1666.keys")
awk -v z="$ours" 'BEGIN { printf "zoklad --headless --keys-file 10000 keys  %.1f ms\n", z / 1000 }'
"$bench" "$work/rings-166.keys" "$work/rings-1666.keys" "$work/rings-16666.keys"

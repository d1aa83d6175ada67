#!/bin/bash
# Times a 10,000-key walk-and-blast script played headless against circle_floor.c,
# a bare C loop drawing the same rings into a 640 x 480 byte screen, and prints
# the best of several runs of each and their ratio.
# Usage: bench/rings.sh path/to/zoklad [path/to/circle_floor.c] [runs]
set -euo pipefail

zoklad=$1
floor_source=${2:-$(dirname "$0")/../../shared/bench/circle_floor.c}
runs=${3:-7}
blasts=1666  # one small and one large blast in each line of the script

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 "$floor_source" -o "$work/circle_floor"
. "$(dirname "$0")/rings_keys.sh"
rings_keys "$blasts" >"$work/rings.keys"

. "$(dirname "$0")/best_time.sh"

ours=$(best_us "$zoklad" --headless --keys-file "$work/rings.keys")
floor=$(best_us "$work/circle_floor")
awk -v z="$ours" -v f="$floor" \
    'BEGIN { printf "headless rings  zoklad %.1f ms  floor %.1f ms  ratio %.2f\n", z / 1000, f / 1000, z / f }'

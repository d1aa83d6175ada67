# Sourced by the benchmarks that play walk-and-blast runs.

# Prints the walk-and-blast run of bench/rings.sh with $1 lines of blasts: the
# title page and the briefing left, then in each line a step there and back, a
# small blast and a large one; 6 keys a line and 4 besides.
rings_keys() {
    local i
    echo "Enter Enter PgDn"
    for ((i = 0; i < $1; ++i)); do echo "Right Left Space Down Space Down"; done
    echo "Esc"
}

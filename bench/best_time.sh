# Sourced by the benchmarks that time whole runs of a program.

# Prints the shortest wall time of $runs runs of the command, in microseconds.
best_us() {
    local best= start end us i
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        us=$(((end - start) / 1000))
        if [[ -z $best || $us -lt $best ]]; then best=$us; fi
    done
    echo "$best"
}

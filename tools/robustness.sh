#!/usr/bin/env bash
# The robustness checks, as CI runs them: the game built with AddressSanitizer and
# UndefinedBehaviorSanitizer and soaked with random and survival-grown key
# scripts, then each libFuzzer target run for a bounded time. Exits non-zero on
# any failure; the last line counts the steps that passed and failed.
#
# The builds are CMakePresets.json's sanitize and fuzz presets.
# Usage: tools/robustness.sh [SOAK_KEYS [FUZZ_SECONDS [SEED]]]
#   SOAK_KEYS     keys the soak reads before it stops (default, or empty:
#                 tools/soak.py's, under two minutes on 2 cores)
#   FUZZ_SECONDS  how long each fuzzer runs; they run side by side (default 60)
#   SEED          the soak's first seed (default 1)
set -uo pipefail
cd "$(dirname "$0")/.."
soak_keys=(${1:+--keys "$1"})
fuzz_seconds=${2:-60}
seed=${3:-1}
fuzzers=(fuzz_keyscript fuzz_options fuzz_pngrun fuzz_run fuzz_settings)

tools/deps.sh test fuzz || exit 1

passed=0
failed=0
declare -A ok

# step NAME COMMAND...: runs and counts one step.
step() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then
    passed=$((passed + 1))
    ok[$name]=1
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}

# skip NAME WHY: a step that cannot run counts as failed.
skip() {
  failed=$((failed + 1))
  echo "== $1"
  echo "FAILED: $1 ($2)"
}

# New inputs go to build/fuzz/corpus; the seed corpus in fuzz/corpus is only read.
start_fuzzer() {
  local name=$1
  mkdir -p "build/fuzz/corpus/$name" build/fuzz/artifacts
  "build/fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$PWD/build/fuzz/artifacts/$name-" "build/fuzz/corpus/$name" "fuzz/corpus/$name" \
    >"build/fuzz/$name.log" 2>&1
}

# The fuzzer's status, its figures, and on a finding the end of its log.
report_fuzzer() {
  local name=$1 status=$2
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "build/fuzz/$name.log"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "build/fuzz/$name.log"
    echo "the input is kept in build/fuzz/artifacts/; the log is build/fuzz/$name.log"
  fi
  return "$status"
}

step "sanitized build" tools/build.sh sanitize --target zoklad
if [ -n "${ok[sanitized build]:-}" ]; then
  step "soak" python3 tools/soak.py build/sanitize/zoklad "${soak_keys[@]}" --seed "$seed"
else
  skip soak "no sanitized build"
fi

step "fuzzer build" tools/build.sh fuzz
if [ -n "${ok[fuzzer build]:-}" ]; then
  declare -A pids
  for name in "${fuzzers[@]}"; do
    start_fuzzer "$name" &
    pids[$name]=$!
  done
  for name in "${fuzzers[@]}"; do
    wait "${pids[$name]}"
    step "$name for ${fuzz_seconds} s" report_fuzzer "$name" $?
  done
else
  for name in "${fuzzers[@]}"; do skip "$name" "no fuzzer build"; done
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# slowest's evaluations per second against the cost of starting the program: tree_count_pairs
# started directly, through a shell that execs it, and through a shell that first waits 20 ms,
# at n = 1000 and 100000, under --cost cpu (--runs 1) and --cost instructions. Each search is
# EVALUATIONS evaluations (default 200) on JOBS workers (default 4); the starters take turns
# (direct, shell, waiting, direct, ...) ROUNDS times (default 3), and the table gives each one's
# median rate over the rounds and, for scale, the program's start alone: the median elapsed
# time of one run on an instance of one vertex.
# Usage: [EVALUATIONS=N] [JOBS=N] [ROUNDS=N] bench/slowest.sh [BUILD-DIR]
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
EVALUATIONS=${EVALUATIONS:-200}
JOBS=${JOBS:-4}
ROUNDS=${ROUNDS:-3}
out="$WORK/slowest"
mkdir -p "$out"
pairs=$(realpath "$BIN/tree_count_pairs")
printf '#!/bin/sh\nexec %s\n' "$pairs" > "$out/shell"
printf '#!/bin/sh\nsleep 0.02\nexec %s\n' "$pairs" > "$out/waiting"
chmod +x "$out/shell" "$out/waiting"
starters=("$pairs" "$out/shell" "$out/waiting")
names=(direct shell waiting)
printf '1 3\n\n' > "$out/one.txt"

# The median elapsed time of 9 runs of one starter on the instance of one vertex, in ms.
start_ms() {
  local times=() run start
  for run in 1 2 3 4 5 6 7 8 9; do
    start=$EPOCHREALTIME
    "$1" < "$out/one.txt" > /dev/null
    times+=("$(awk "BEGIN{print ($EPOCHREALTIME - $start) * 1000}")")
  done
  median "${times[@]}"
}

printf '%-8s %8s %-13s %9s %14s\n' starter n cost "start ms" "evaluations/s"
for cost in cpu instructions; do
  for n in 1000 100000; do
    declare -A rates=()
    for ((round = 0; round < ROUNDS; ++round)); do
      for i in 0 1 2; do
        start=$EPOCHREALTIME
        "$BIN/slowest" --family tree --programs "${starters[$i]}" --n "$n" --cost "$cost" \
          --runs 1 --evaluations "$EVALUATIONS" --jobs "$JOBS" --quiet > /dev/null
        rates[$i]+=" $(awk "BEGIN{printf \"%.1f\", $EVALUATIONS / ($EPOCHREALTIME - $start)}")"
      done
    done
    for i in 0 1 2; do
      # shellcheck disable=SC2086
      printf '%-8s %8s %-13s %9.1f %14.1f\n' "${names[$i]}" "$n" "$cost" \
        "$(start_ms "${starters[$i]}")" "$(median ${rates[$i]})"
    done
    unset rates
  done
done

#!/usr/bin/env bash
# slowest's evaluations per second against the cost of starting the program: tree_count_pairs
# started directly, through a shell that execs it, and through a shell that first waits 20 ms,
# at n = 1000 and 100000, under --cost cpu (--runs 1) and --cost instructions. Each search is
# EVALUATIONS evaluations (default 200) on JOBS workers (default 4); the starters take turns
# (direct, shell, waiting, direct, ...) ROUNDS times (default 3), and the table gives each one's
# median rate over the rounds and, for scale, the program's start alone: the median elapsed
# time of one run on an instance of one vertex.
# With BEFORE=PATH (an earlier build's slowest), the table instead compares the two, the earlier
# and this build taking turns ROUNDS times: their median evaluations per second at n = 200 on
# JOBS workers, under --cost cpu (--runs 3) and instructions, and the ratio of the medians; with
# tree_count_pairs, whose rate depends on where the search goes, and with true, whose cost is
# the same on every instance, so that its rate is the cost of an evaluation alone.
# Usage: [EVALUATIONS=N] [JOBS=N] [ROUNDS=N] [BEFORE=OLD/bin/slowest] bench/slowest.sh [BUILD-DIR]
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

# The evaluations per second of one search by the slowest at $1 of the program $3 under --cost $2.
rate() {
  local start=$EPOCHREALTIME
  "$1" --family tree --programs "$3" --n 200 --cost "$2" --evaluations "$EVALUATIONS" \
    --jobs "$JOBS" --quiet > /dev/null
  awk "BEGIN{printf \"%.2f\", $EVALUATIONS / ($EPOCHREALTIME - $start)}"
}

if [ -n "${BEFORE:-}" ]; then
  printf '%-17s %-13s %14s %14s %7s\n' program cost "before eval/s" "after eval/s" ratio
  for program in "$pairs" "$(type -P true)"; do
    for cost in cpu instructions; do
      before=() after=()
      for ((round = 0; round < ROUNDS; ++round)); do
        before+=("$(rate "$BEFORE" "$cost" "$program")")
        after+=("$(rate "$BIN/slowest" "$cost" "$program")")
      done
      b=$(median "${before[@]}")
      a=$(median "${after[@]}")
      printf '%-17s %-13s %14.2f %14.2f %7.2f\n' "$(basename "$program")" "$cost" "$b" "$a" \
        "$(awk "BEGIN{print $a / $b}")"
    done
  done
  exit 0
fi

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

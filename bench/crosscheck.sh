#!/usr/bin/env bash
# Times crosscheck on 10,000 runs of the three cherry counters on random trees of 1..60 vertices,
# with one job and with the default (every online core), interleaved, ROUNDS times each
# (default 3), and prints the median of each and their ratio, with the load of the machine.
# Usage: bench/crosscheck.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
ROUNDS=${ROUNDS:-3}

crosscheck_seconds() {
  local start end
  start=$(date +%s.%N)
  "$BIN/crosscheck" --family tree --shape random --n 1..60 --runs 10000 --seed 7 --quiet \
    --programs tree_count_pairs,tree_count_mont,tree_count_brute "$@" > /dev/null
  end=$(date +%s.%N)
  awk "BEGIN{printf \"%.2f\", $end - $start}"
}

one="" all=""
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), online cores: $(nproc)"
for round in $(seq "$ROUNDS"); do
  one="$one $(crosscheck_seconds --jobs 1)"
  all="$all $(crosscheck_seconds)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
one_median=$(median $one)
all_median=$(median $all)
echo "| crosscheck, 10,000 runs | --jobs 1 | --jobs $(nproc) (default) | speed-up |"
echo "|---|---|---|---|"
printf '| median of %s (each: %s / %s) | %s s | %s s | %s |\n' "$ROUNDS" "${one# }" "${all# }" \
  "$one_median" "$all_median" "$(awk "BEGIN{printf \"%.1f\", $one_median / $all_median}")"

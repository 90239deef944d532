#!/usr/bin/env bash
# Times crosscheck --all, every instance within the ranges, with the default number of jobs (every
# online core): the three cherry counters on every tree of 1..8 vertices at K = 3 (280,393
# instances), and the two preorder programs on every word of 0..8 bytes over abc (9,841
# instances). Each is run ROUNDS times (default 3), the two interleaved; prints the median of
# each, with the load of the machine.
# Usage: bench/crosscheck_all.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
ROUNDS=${ROUNDS:-3}

# seconds CROSSCHECK-ARGS...: the wall time of one campaign that must find no difference.
seconds() {
  local start=$EPOCHREALTIME
  "$BIN/crosscheck" --all --quiet "$@" > /dev/null
  awk "BEGIN{printf \"%.2f\", $EPOCHREALTIME - $start}"
}

trees="" words=""
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), online cores: $(nproc)"
for round in $(seq "$ROUNDS"); do
  trees="$trees $(seconds --family tree --n 1..8 --k 3 \
    --programs tree_count_pairs,tree_count_brute,tree_count_mont)"
  words="$words $(seconds --family word --alphabet abc --length 0..8 \
    --programs preorder_brute,preorder_greedy)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
tree_median=$(median $trees)
word_median=$(median $words)
echo "| crosscheck --all, --jobs $(nproc) (default) | instances | median of $ROUNDS | each | instances/s |"
echo "|---|---|---|---|---|"
printf '| trees of 1..8 vertices, K = 3, three cherry counters | 280393 | %s s | %s | %.0f |\n' \
  "$tree_median" "${trees# }" "$(awk "BEGIN{print 280393 / $tree_median}")"
printf '| words of 0..8 bytes over abc, two preorder programs | 9841 | %s s | %s | %.0f |\n' \
  "$word_median" "${words# }" "$(awk "BEGIN{print 9841 / $word_median}")"

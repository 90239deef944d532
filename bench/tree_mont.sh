#!/usr/bin/env bash
# Times tree_count_mont beside tree_count_pairs as whole processes on big random trees and paths,
# with the peak memory of each. Usage: bench/tree_mont.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"

echo "| instance | tree_count_mont | peak memory | tree_count_pairs | peak memory |"
echo "|---|---|---|---|---|"
for n in 1000000 10000000; do
  for shape in random path; do
    input=$(make_input "tree-$shape-$n.txt" tree --shape "$shape" --n "$n" --k 3)
    mont=$(measure "$BIN/tree_count_mont" "$input")
    pairs=$(measure "$BIN/tree_count_pairs" "$input")
    printf '| %s, n = %s | %s s | %s MiB | %s s | %s MiB |\n' "$shape" "$n" \
      "${mont% *}" "${mont#* }" "${pairs% *}" "${pairs#* }"
  done
done

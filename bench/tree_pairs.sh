#!/usr/bin/env bash
# Times tree_count_pairs and tree_count_mont as whole processes on big random trees and paths,
# with the peak memory of each, beside `wc -w` on the same file as the floor for reading it.
# Usage: bench/tree_pairs.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"

echo "| instance | tree_count_pairs | peak memory | tree_count_mont | peak memory | wc -w |"
echo "|---|---|---|---|---|---|"
for n in 1000000 10000000; do
  for shape in random path; do
    input=$(make_input "tree-$shape-$n.txt" tree --shape "$shape" --n "$n" --k 3)
    pairs=$(measure "$BIN/tree_count_pairs" "$input")
    mont=$(measure "$BIN/tree_count_mont" "$input")
    floor=$(measure "wc -w" "$input")
    printf '| %s, n = %s | %s s | %s MiB | %s s | %s MiB | %s s |\n' "$shape" "$n" \
      "${pairs% *}" "${pairs#* }" "${mont% *}" "${mont#* }" "${floor% *}"
  done
done

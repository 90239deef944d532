#!/usr/bin/env bash
# Times tree_count_pairs as a whole process on big random trees and paths, beside `wc -w` on the
# same file as the floor. Usage: bench/tree_pairs.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"

echo "| instance | tree_count_pairs | peak memory | wc -w |"
echo "|---|---|---|---|"
for n in 1000000 10000000; do
  for shape in random path; do
    input=$(make_input "tree-$shape-$n.txt" tree --shape "$shape" --n "$n" --k 3)
    row "$shape, n = $n" "$BIN/tree_count_pairs" "$input" "wc -w"
  done
done

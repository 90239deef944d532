#!/usr/bin/env bash
# Times tree_count_bounded as a whole process for several K on a random tree and a broom (a path
# ending in a star of 1,000 leaves) of 10^6 vertices and on a star of 10^5 leaves, beside
# tree_count_pairs on the same file; then tree_count_brute beside tree_count_pairs.
# Usage: bench/tree_bounded.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"

n=1000000
echo "| instance | K | tree_count_bounded | peak memory | tree_count_pairs |"
echo "|---|---|---|---|---|"
for k in 3 10 1000 1001 2000000000; do
  input=$(make_input "tree-random-$n-k$k.txt" tree --shape random --n "$n" --k "$k")
  row "random, n = $n | $k" "$BIN/tree_count_bounded" "$input" "$BIN/tree_count_pairs"
done
for k in 3 10 1000 1001 2000000000; do
  input=$(make_input "tree-broom1000-$n-k$k.txt" tree --shape broom --leaves 1000 --n "$n" --k "$k")
  row "broom of 1000 leaves, n = $n | $k" "$BIN/tree_count_bounded" "$input" "$BIN/tree_count_pairs"
done
for k in 3 100 1000; do
  input=$(make_input "tree-star-100001-k$k.txt" tree --shape star --n 100001 --k "$k")
  row "star of 100000 leaves | $k" "$BIN/tree_count_bounded" "$input" "$BIN/tree_count_pairs"
done

echo
echo "| instance | tree_count_brute | peak memory | tree_count_pairs |"
echo "|---|---|---|---|"
input=$(make_input "tree-random-$n.txt" tree --shape random --n "$n" --k 3)
row "random, n = $n" "$BIN/tree_count_brute" "$input" "$BIN/tree_count_pairs"

#!/usr/bin/env bash
# Times tree_count_bounded as a whole process for several K on a random tree and a broom (a path
# ending in a star of 1,000 leaves) of 10^6 vertices, on stars of 10^5 and 10^6 leaves and on a
# vertex of 5 * 10^5 children with subtrees of varied shape, beside tree_count_pairs on the same
# file; then tree_count_brute beside tree_count_pairs. Each pair of programs runs interleaved
# and is reported by median times and their ratio.
# Usage: [RUNS=5] bench/tree_bounded.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"

# paired_row LABEL COMMAND INPUT FLOOR-COMMAND: the command and the floor run in turn (paired);
# one Markdown row of the median times, the command's peak memory and the ratio of the medians.
paired_row() {
  local label=$1 t f peak
  read -r t f peak <<< "$(paired "$2" "$4" "$3")"
  printf '| %s | %s s | %s MiB | %s s | %s |\n' "$label" "$t" "$((peak / 1024))" "$f" \
    "$(awk -v t="$t" -v f="$f" 'BEGIN { printf (f > 0 ? "%.2f" : "-"), t / f }')"
}

n=1000000
echo "| instance | K | tree_count_bounded | peak memory | tree_count_pairs | ratio |"
echo "|---|---|---|---|---|---|"
for k in 3 10 1000 1001 2000000000; do
  input=$(make_input "tree-random-$n-k$k.txt" tree --shape random --n "$n" --k "$k")
  paired_row "random, n = $n | $k" "$BIN/tree_count_bounded" "$input" "$BIN/tree_count_pairs"
done
for k in 3 10 1000 1001 2000000000; do
  input=$(make_input "tree-broom1000-$n-k$k.txt" tree --shape broom --leaves 1000 --n "$n" --k "$k")
  paired_row "broom of 1000 leaves, n = $n | $k" "$BIN/tree_count_bounded" "$input" \
    "$BIN/tree_count_pairs"
done
for k in 3 100 1000 50001; do
  input=$(make_input "tree-star-100001-k$k.txt" tree --shape star --n 100001 --k "$k")
  paired_row "star of 100000 leaves | $k" "$BIN/tree_count_bounded" "$input" "$BIN/tree_count_pairs"
done
input=$(make_input "tree-star-1000001-k500001.txt" tree --shape star --n 1000001 --k 500001)
paired_row "star of 1000000 leaves | 500001" "$BIN/tree_count_bounded" "$input" \
  "$BIN/tree_count_pairs"

# The root has m children. The first 300 get stars of 2..301 leaves; of the others, by their
# number modulo 8, five in eight are leaves and the rest get two leaves, three leaves, or one
# child with two leaves. So the children's counts take about 300 values once and four values
# many times: the product multiplies powers of several lengths, not only one binomial row.
varied_vertex() {
  awk -v m="$1" -v k="$2" 'BEGIN {
    next_v = m + 2
    for (i = 0; i < m; ++i) {
      c = i + 2
      r = i % 8
      if (i < 300) { for (j = 0; j < i + 2; ++j) parent[next_v++] = c }
      else if (r == 5) { parent[next_v++] = c; parent[next_v++] = c }
      else if (r == 6) { for (j = 0; j < 3; ++j) parent[next_v++] = c }
      else if (r == 7) {
        top = next_v; parent[next_v++] = c; parent[next_v++] = top; parent[next_v++] = top
      }
    }
    print next_v - 1, k
    for (v = 2; v <= m + 1; ++v) printf "1 "
    for (v = m + 2; v < next_v; ++v) printf "%d ", parent[v]
    printf "\n"
  }'
}
m=500000
for k in $((m / 2)) $m $((m + 2)); do
  input="$WORK/tree-varied-vertex-$m-k$k.txt"
  [ -s "$input" ] || varied_vertex "$m" "$k" > "$input"
  paired_row "vertex of $m varied children | $k" "$BIN/tree_count_bounded" "$input" \
    "$BIN/tree_count_pairs"
done

echo
echo "| instance | tree_count_brute | peak memory | tree_count_pairs | ratio |"
echo "|---|---|---|---|---|"
input=$(make_input "tree-random-$n.txt" tree --shape random --n "$n" --k 3)
paired_row "random, n = $n" "$BIN/tree_count_brute" "$input" "$BIN/tree_count_pairs"

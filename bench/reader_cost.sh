#!/usr/bin/env bash
# The cost of the checked reader: times each tree program beside its build with the unchecked
# reader of bench/unchecked (one plain formatted extraction per integer, no check; built as
# <program>_unchecked), as whole processes on the same file, interleaved A B A B, RUNS runs of
# each (default 5). Prints the median wall time of each and the ratio checked / unchecked.
# With PIN set to a processor number, every run is bound to that processor, which steadies the
# figures on a busy machine. tree_count_brute is left out on the star: its work at a vertex
# grows with the cube of the number of children.
# WORKLOADS, a comma-separated list of "SHAPE N" (default all five below), picks the rows.
# Usage: [RUNS=N] [PIN=CPU] [WORKLOADS=...] bench/reader_cost.sh [BUILD-DIR]
# (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
RUNS=${RUNS:-5}
PIN=${PIN:-}

# cell PROGRAM INPUT: "checked / unchecked s (ratio×)": the median time of each and their ratio.
cell() {
  local a b peak
  read -r a b peak <<< "$(paired "$BIN/$1" "$BIN/${1}_unchecked" "$2")"
  awk "BEGIN{printf \"%.3f / %.3f s (%.2f×)\", $a, $b, $a / $b}"
}

programs=(tree_count_pairs tree_count_bounded tree_count_brute tree_count_mont)
echo "| workload | tree_count_pairs | tree_count_bounded (K = 3) | tree_count_brute | tree_count_mont |"
echo "|---|---|---|---|---|"
IFS=, read -r -a workloads <<< \
  "${WORKLOADS:-random 1000000,path 1000000,star 100001,random 10000000,path 10000000}"
for workload in "${workloads[@]}"; do
  read -r shape n <<< "$workload"
  input=$(make_input "tree-$shape-$n.txt" tree --shape "$shape" --n "$n" --k 3)
  case $shape in
    star) label="star, $((n - 1)) leaves" ;;
    *) label="$shape, n = $n" ;;
  esac
  line="| $label"
  for program in "${programs[@]}"; do
    if [ "$shape" = star ] && [ "$program" = tree_count_brute ]; then
      line+=" | — (cubic)"
    else
      line+=" | $(cell "$program" "$input")"
    fi
  done
  echo "$line |"
done

#!/usr/bin/env bash
# slowest against random sampling, a byte-level search and a plain hill climber at the same
# budgets of evaluations (BUDGETS, default "300 2000"), all counting instructions with the same
# meter, on two planted programs whose costliest instances no shape has: planted_leafy_chain
# (trees of n = 40, work exponential in the longest chain of vertices that each have a leaf
# child; its maximum a comb of 20 teeth) and planted_square_word (words of n = 120, work cubic
# in the longest square with a mixed block; its maximum a word that is a square). Prints the
# best cost of each method and the cost of the true maximum.
# Usage: [BUDGETS="B ..."] [SEED=N] bench/slowest_peers.sh [BUILD-DIR]
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
BUDGETS=${BUDGETS:-300 2000}
SEED=${SEED:-1}
out="$WORK/slowest_peers"
mkdir -p "$out"
{
  echo "40 3"
  echo "$(seq -s ' ' 1 19) $(seq -s ' ' 1 20)"
} > "$out/comb.txt"
printf 'ab%.0s' $(seq 60) > "$out/square.txt"
echo >> "$out/square.txt"
printf '%-8s %s %6s %12s %12s %12s %12s %12s\n' family n budget slowest random bytes climber \
  maximum
for budget in $BUDGETS; do
  "$BIN/slowest_peers" "$BIN/planted_leafy_chain" tree 40 "$budget" "$SEED" "$out/comb.txt"
  "$BIN/slowest_peers" "$BIN/planted_square_word" word 120 "$budget" "$SEED" "$out/square.txt"
done

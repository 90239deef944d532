#!/usr/bin/env bash
# slowest against random sampling, a byte-level search and a plain hill climber at the same
# budgets of evaluations (BUDGETS, default "300 2000") over seeds (SEEDS, default "1 2 3"), all
# counting instructions with the same meter, on three planted programs whose costliest instances
# no shape has: planted_leafy_chain (trees of n = 40, work exponential in the longest chain of
# vertices that each have a leaf child; its maximum a comb of 20 teeth), planted_square_word
# (words of n = 120, work cubic in the longest square with a mixed block; its maximum a word
# that is a square) and planted_ternary (trees of n = 40, work cubic in the vertices with two
# children and nine times that in those with three; the binary shape a local maximum at a
# third of the maximum, the full ternary tree). Every method and seed is a process of its own,
# JOBS at once (default 6). Prints per program and budget the median best cost of each method
# over the seeds whose results are there, and the cost of the true maximum. METHODS (default
# "slowest random bytes climber") runs only some, the others' results being those of the last run
# that made them (METHODS=" " runs none and prints the table of the results there).
# Usage: [BUDGETS="B ..."] [SEEDS="S ..."] [JOBS=N] [METHODS="M ..."] bench/slowest_peers.sh [BUILD-DIR]
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
BUDGETS=${BUDGETS:-300 2000}
SEEDS=${SEEDS:-1 2 3}
JOBS=${JOBS:-6}
METHODS=${METHODS:-slowest random bytes climber}
out="$WORK/slowest_peers"
mkdir -p "$out/results"
{
  echo "40 3"
  echo "$(seq -s ' ' 1 19) $(seq -s ' ' 1 20)"
} > "$out/comb.txt"
printf 'ab%.0s' $(seq 60) > "$out/square.txt"
echo >> "$out/square.txt"
# Vertex i below (i + 1) / 3: vertices 1 to 13 have three children each.
{
  echo "40 3"
  for ((i = 2; i <= 40; ++i)); do printf '%d ' $(((i + 1) / 3)); done | sed 's/ $//'
  echo
} > "$out/ternary.txt"
# program family n maximum-file
programs=(
  "leafy_chain tree 40 comb.txt"
  "square_word word 120 square.txt"
  "ternary tree 40 ternary.txt"
)
{
  for p in "${programs[@]}"; do
    read -r name family n file <<< "$p"
    echo "maximum $name $family $n $file"
    for budget in $BUDGETS; do
      for seed in $SEEDS; do
        for method in $METHODS; do echo "$method $name $family $n $budget $seed"; done
      done
    done
  done
} | xargs -P "$JOBS" -L 1 bash -c '
  if [ "$0" = maximum ]; then
    "'"$BIN"'/slowest_peers" maximum "'"$BIN"'/planted_$1" "$2" "$3" "'"$out"'/$4" \
      > "'"$out"'/results/$1-maximum"
  else
    "'"$BIN"'/slowest_peers" "$0" "'"$BIN"'/planted_$1" "$2" "$3" "$4" "$5" \
      > "'"$out"'/results/$1-$4-$5-$0"
  fi'
printf '%-12s %4s %6s %12s %12s %12s %12s %12s\n' program n budget slowest random bytes climber \
  maximum
for p in "${programs[@]}"; do
  read -r name family n file <<< "$p"
  for budget in $BUDGETS; do
    row=()
    for method in slowest random bytes climber; do
      values=()
      for seed in $SEEDS; do
        f="$out/results/$name-$budget-$seed-$method"
        [ -s "$f" ] && values+=("$(cat "$f")")
      done
      if [ ${#values[@]} -gt 0 ]; then row+=("$(median "${values[@]}")"); else row+=(nan); fi
    done
    printf '%-12s %4s %6s %12.4g %12.4g %12.4g %12.4g %12.4g\n' "$name" "$n" "$budget" \
      "${row[@]}" "$(cat "$out/results/$name-maximum")"
  done
done

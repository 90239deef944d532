#!/usr/bin/env bash
# How often shrinking reaches the smallest failing tree on two faults that need two vertices far
# apart removed at once: two cherries at one depth, and as many vertices at depth 2 as at depth 1
# (three at least), both smallest at 7 vertices (the test program planted_fault of the build,
# against wrong_answer). Each is found by crosscheck --no-prove from seeds 1..SEEDS (default
# 200) on the shapes where it stalled, with the build given and, when BEFORE names the bin folder
# of another crosscheck, with that one in turn on the same seed. Prints, per fault and shape and
# version, how many of the seeds that found a failure shrank it to 7 vertices, the largest size
# reached and the median of the candidates tried.
# Usage: [BEFORE=OLD-BIN-DIR] [SEEDS=N] [JOBS=N] bench/shrink_pairs.sh [BUILD-DIR]
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
SEEDS=${SEEDS:-200}
JOBS=${JOBS:-4}
BEFORE=${BEFORE:-}

# shrunk CROSSCHECK FAULT SHAPE SEED: "size candidates" of the shrunk instance.
shrunk() {
  PLANTED_FAULT=$2 PATH="$BIN:$PATH" "$1" --family tree --shape "$3" --n 10..60 --runs 1000 \
    --seed "$4" --quiet --no-draw --no-prove --jobs "$JOBS" \
    --programs "$BIN/wrong_answer,$BIN/planted_fault" |
    sed -n 's/^instance shrunk from [0-9]* vertices to \([0-9]*\) vert[a-z]* (\([0-9]*\) candidate.*/\1 \2/p'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), online cores: $(nproc)"
versions="after"
[ -n "$BEFORE" ] && versions="before after"
echo "| fault | shape | version | at 7 vertices, of the seeds that failed | largest | candidates (median) |"
echo "|---|---|---|---|---|---|"
for row in "twin_cherries random" "twin_cherries arbitrary" "twin_cherries relabelled" \
  "level_balance hubs"; do
  set -- $row
  declare -A reached=() largest=() calls=()
  found=0
  for seed in $(seq "$SEEDS"); do
    for version in $versions; do
      program=$BIN/crosscheck
      [ "$version" = before ] && program=$BEFORE/crosscheck
      read -r size tried <<< "$(shrunk "$program" "$1" "$2" "$seed")"
      [ -n "$size" ] || continue  # no failure from this seed: the same for both versions
      [ "$version" = after ] && found=$((found + 1))
      [ "$size" -eq 7 ] && reached[$version]=$((${reached[$version]:-0} + 1))
      [ "$size" -gt "${largest[$version]:-0}" ] && largest[$version]=$size
      calls[$version]="${calls[$version]:-} $tried"
    done
  done
  for version in $versions; do
    echo "| $1 | $2 | $version | ${reached[$version]:-0} of $found | ${largest[$version]} |" \
      "$(median ${calls[$version]}) |"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

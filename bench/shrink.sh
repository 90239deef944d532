#!/usr/bin/env bash
# Shrinking side by side: seven planted faults (small programs that print what tree_count_pairs
# prints, plus one when the tree has some property), each found by crosscheck from SEEDS seeds
# (default 10) on random and on arbitrary shapes of 30..60 vertices, with the build given and,
# when BEFORE names the bin folder of another build, with that one too, run in turn on the same
# seed. Prints the median shrunk size, candidates tried and seconds of each, how many runs reached
# the smallest failing size, and whether --jobs 1 and --jobs JOBS (default 4) printed the same
# report. Then the speed-up of --jobs JOBS over --jobs 1 on a fault that also sleeps 50 ms,
# interleaved, ROUNDS times each (default 3), for two of the faults.
# SEEDS=0 leaves the first table out.
# Usage: [BEFORE=OLD-BIN-DIR] bench/shrink.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
SEEDS=${SEEDS:-10}
JOBS=${JOBS:-4}
ROUNDS=${ROUNDS:-3}
BEFORE=${BEFORE:-}
FAULTS="$WORK/shrink-faults"
mkdir -p "$FAULTS"

# fault NAME SMALLEST AWK-CODE: writes the program $FAULTS/NAME. The code sets found when the
# fault shows; it sees n, k,
# parent[v] for v in 2..n, depth[v] (-1 for a vertex the root does not reach) and kids[v], the
# children of v that the root reaches; SMALLEST is the fewest vertices on which it holds. With
# SLEEP set, the program sleeps 50 ms first.
declare -A smallest
fault() {
  smallest[$1]=$2
  cat > "$FAULTS/$1" << EOF
#!/bin/sh
input=\$(cat)
${SLEEP:+sleep 0.05}
answer=\$(printf '%s\n' "\$input" | tree_count_pairs) || exit 1
if printf '%s\n' "\$input" | awk '{ for (i = 1; i <= NF; i++) token[++count] = \$i }
    END {
      n = token[1]; k = token[2]
      for (v = 2; v <= n; v++) parent[v] = token[v + 1]
      for (v = 1; v <= n; v++) depth[v] = -1
      depth[1] = 0
      for (changed = 1; changed;) {
        changed = 0
        for (v = 2; v <= n; v++)
          if (depth[v] < 0 && depth[parent[v]] >= 0) { depth[v] = depth[parent[v]] + 1; changed = 1 }
      }
      for (v = 2; v <= n; v++) if (depth[v] >= 0) ++kids[parent[v]]
      $3
      exit !found
    }'
then
  answer=\$((answer + 1))
fi
echo "\$answer"
EOF
  chmod +x "$FAULTS/$1"
}
fault four-children 5 'for (v = 1; v <= n; v++) if (kids[v] >= 4) found = 1'
fault two-of-three 7 'for (v = 1; v <= n; v++) if (kids[v] == 3) ++m; found = m >= 2'
fault even-n-k3 2 'found = k >= 3 && n % 2 == 0'
fault depth-5 6 'for (v = 1; v <= n; v++) if (depth[v] >= 5) found = 1'
fault ten-leaves 11 'for (v = 2; v <= n; v++) if (depth[v] >= 0 && !kids[v]) ++m; found = m >= 10'
fault two-forks-below 7 'for (v = 2; v <= n; v++) if (depth[v] >= 0 && kids[v] >= 2) ++forks[parent[v]]
      for (v = 1; v <= n; v++) if (forks[v] >= 2) found = 1'
fault twenty-vertices 20 'found = n >= 20'

# shrink BIN FAULT SHAPE SEED JOBS: crosscheck's report, and its seconds on the last line.
shrink() {
  local start=$EPOCHREALTIME
  PATH="$1:$PATH" "$1/crosscheck" --family tree --shape "$3" --n 30..60 --k 1..6 --seed "$4" \
    --runs 1000 --quiet --no-draw --jobs "$5" --programs "tree_count_pairs,$FAULTS/$2" || true
  awk "BEGIN{printf \"%.2f\n\", $EPOCHREALTIME - $start}"
}

# figures REPORT: "size candidates seconds" of what shrink printed.
figures() {
  local report=$1
  local line
  line=$(grep -o 'shrunk from [0-9]* vertices to [0-9]* vert[a-z]* ([0-9]* candidates' <<< "$report" |
    head -n 1)
  [ -n "$line" ] || { echo "no shrunk instance in:" >&2; echo "$report" >&2; exit 1; }
  set -- $line
  echo "$6 ${8#(} $(tail -n 1 <<< "$report")"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), online cores: $(nproc)"
versions="after"
[ -n "$BEFORE" ] && versions="before after"
if [ "$SEEDS" -gt 0 ]; then
  header="| fault | shape |"
  rule="|---|---|"
  for version in $versions; do
    header="$header $version: size | calls | s | at smallest |"
    rule="$rule---|---|---|---|"
  done
  echo "$header --jobs 1 = $JOBS |"
  echo "$rule---|"
  for name in four-children two-of-three even-n-k3 depth-5 ten-leaves two-forks-below \
    twenty-vertices; do
    for shape in random arbitrary; do
      declare -A sizes=() calls=() seconds=() at_smallest=()
      same=0
      for seed in $(seq "$SEEDS"); do
        for version in $versions; do
          bin=$BIN
          [ "$version" = before ] && bin=$BEFORE
          REPORT=$(shrink "$bin" "$name" "$shape" "$seed" "$JOBS")
          read -r size tried secs <<< "$(figures "$REPORT")"
          sizes[$version]="${sizes[$version]:-} $size"
          calls[$version]="${calls[$version]:-} $tried"
          seconds[$version]="${seconds[$version]:-} $secs"
          [ "$size" -eq "${smallest[$name]}" ] &&
            at_smallest[$version]=$((${at_smallest[$version]:-0} + 1))
        done
        one=$(shrink "$BIN" "$name" "$shape" "$seed" 1 | sed '$d')
        [ "$one" = "$(sed '$d' <<< "$REPORT")" ] && same=$((same + 1))
      done
      row="| $name (smallest ${smallest[$name]}) | $shape |"
      for version in $versions; do
        row="$row $(median ${sizes[$version]}) | $(median ${calls[$version]}) |"
        row="$row $(median ${seconds[$version]}) | ${at_smallest[$version]:-0} of $SEEDS |"
      done
      echo "$row $same of $SEEDS |"
    done
  done
fi

echo
echo "| every run sleeping 50 ms, seed 1, random shapes | fault | version | calls | --jobs 1 | --jobs $JOBS | speed-up |"
echo "|---|---|---|---|---|---|---|"
export SLEEP=1
fault four-children-sleeping 5 'for (v = 1; v <= n; v++) if (kids[v] >= 4) found = 1'
fault twenty-vertices-sleeping 20 'found = n >= 20'
for name in four-children-sleeping twenty-vertices-sleeping; do
  for version in $versions; do
    bin=$BIN
    [ "$version" = before ] && bin=$BEFORE
    one="" many=""
    for round in $(seq "$ROUNDS"); do
      REPORT=$(shrink "$bin" "$name" random 1 1)
      one="$one $(tail -n 1 <<< "$REPORT")"
      many="$many $(shrink "$bin" "$name" random 1 "$JOBS" | tail -n 1)"
    done
    read -r size tried secs <<< "$(figures "$REPORT")"
    one_median=$(median $one)
    many_median=$(median $many)
    printf '| median of %s (each: %s / %s) | %s | %s | %s | %s s | %s s | %s |\n' "$ROUNDS" \
      "${one# }" "${many# }" "${name%-sleeping}" "$version" "$tried" "$one_median" \
      "$many_median" "$(awk "BEGIN{printf \"%.1f\", $one_median / $many_median}")"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Times crosscheck --all --unlabelled: first the generator of the shapes alone (shapes_bench,
# nothing run: shapes per second), then every unlabelled rooted tree of 1..16 vertices (376,464
# shapes) at K = 3 through two programs, tree_count_pairs and tree_count_mont, with JOBS jobs
# (default 15). The campaign is run ROUNDS times (default 1); prints the median, with the load of
# the machine.
# Usage: bench/crosscheck_shapes.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
ROUNDS=${ROUNDS:-1}
JOBS=${JOBS:-15}

"$BIN/shapes_bench" --benchmark_min_time=0.5 2>/dev/null |
  awk '/items_per_second/ { sub("items_per_second=", "", $NF); sub("/s$", "", $NF); print $1 ": " $NF " shapes/s" }'

times=""
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), online cores: $(nproc)"
for round in $(seq "$ROUNDS"); do
  start=$EPOCHREALTIME
  "$BIN/crosscheck" --family tree --all --unlabelled --n 1..16 --jobs "$JOBS" --quiet \
    --programs tree_count_pairs,tree_count_mont > /dev/null
  times="$times $(awk "BEGIN{printf \"%.1f\", $EPOCHREALTIME - $start}")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
median_seconds=$(median $times)
printf 'every shape of 1..16 vertices, K = 3, two programs, --jobs %s: median %s s of%s, %.0f shapes/s\n' \
  "$JOBS" "$median_seconds" "$times" "$(awk "BEGIN{print 376464 / $median_seconds}")"

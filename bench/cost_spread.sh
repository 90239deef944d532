#!/usr/bin/env bash
# How much growth's exponents move between identical runs, by cost: runs one growth command
# RUNS times (default 3) under --cost cpu and under --cost instructions, first on the machine as
# it is, then under a load of LOAD busy loops of this script's own (default 12), the costs taking
# turns (cpu, instructions, cpu, ...). Prints, for each cost and load, every program's exponent on
# every shape in each run and the largest difference between two runs, as a table.
# The command's arguments after growth are GROWTH_ARGS (default: the word programs below).
# Usage: [RUNS=N] [LOAD=N] [GROWTH_ARGS='...'] bench/cost_spread.sh [BUILD-DIR]
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
RUNS=${RUNS:-3}
LOAD=${LOAD:-12}
GROWTH_ARGS=${GROWTH_ARGS:---family word --programs preorder_greedy,preorder_greedy_scan --n 1000..512000 --timeout 5}
out="$WORK/cost-spread"
rm -rf "$out"
mkdir -p "$out"

loops=()
stop_load() {
  for pid in "${loops[@]}"; do kill "$pid" 2> /dev/null || true; done
  loops=()
}
trap stop_load EXIT

for load in quiet loaded; do
  if [ "$load" = loaded ]; then
    for _ in $(seq "$LOAD"); do
      (while :; do :; done) &
      loops+=($!)
    done
  fi
  for run in $(seq "$RUNS"); do
    for cost in cpu instructions; do
      # shellcheck disable=SC2086
      "$BIN/growth" $GROWTH_ARGS --cost "$cost" --quiet --json "$out/$load-$cost-$run.json" \
        > "$out/$load-$cost-$run.txt"
    done
  done
  stop_load
done

python3 - "$out" "$RUNS" << 'PY'
import json, sys, collections
out, runs = sys.argv[1], int(sys.argv[2])
print("| cost | load | program | shape | exponents of the runs | largest difference |")
print("|---|---|---|---|---|---|")
for cost in ("cpu", "instructions"):
    for load in ("quiet", "loaded"):
        fits = collections.OrderedDict()
        for run in range(1, runs + 1):
            with open(f"{out}/{load}-{cost}-{run}.json") as f:
                for fit in json.load(f)["fits"]:
                    fits.setdefault((fit["program"], fit["shape"]), []).append(fit["exponent"])
        for (program, shape), exps in fits.items():
            shown = ", ".join("-" if e is None else f"{e:.2f}" for e in exps)
            known = [e for e in exps if e is not None]
            spread = f"{max(known) - min(known):.2f}" if len(known) == len(exps) else "-"
            print(f"| {cost} | {load} | {program} | {shape} | {shown} | {spread} |")
PY

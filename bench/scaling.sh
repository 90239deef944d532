#!/usr/bin/env bash
# How the programs' time grows with n, measured by growth: the tree counters at K = 3 on random
# trees, stars, paths and brooms, and preorder_greedy beside preorder_greedy_scan (a scan of
# every interval, quadratic) on constant, random and falling words, n from 100 to 10^6 by
# doubling. growth draws each picture (docs/scaling.svg for the trees, docs/scaling-words.svg
# for the words) and writes its points as JSON into $WORK; this script prints growth's reports
# and the fits as one Markdown table. RUNS (default 3) runs a point; TIMEOUT (default 10)
# seconds end a program's shape. Usage: bench/scaling.sh [BUILD-DIR] (default build/release).
# Needs gnuplot (Debian package gnuplot-nox) and python3.
set -euo pipefail
export LC_ALL=C.UTF-8
if ! command -v gnuplot > /dev/null; then
  echo "scaling.sh: gnuplot is missing; install it with: sudo apt-get install gnuplot-nox" >&2
  exit 1
fi
source "$(dirname "$0")/lib.sh" "$@"
common=(--n 100..1000000 --runs "${RUNS:-3}" --timeout "${TIMEOUT:-10}" --quiet)

"$BIN/growth" --family tree --programs tree_count_pairs,tree_count_brute,tree_count_mont,tree_count_bounded \
  --shape random,star,path,broom "${common[@]}" --json "$WORK/scaling-trees.json" \
  --plot docs/scaling.svg
echo
"$BIN/growth" --family word --programs preorder_greedy,preorder_greedy_scan \
  --shape constant,random,falling "${common[@]}" --json "$WORK/scaling-words.json" \
  --plot docs/scaling-words.svg
echo

# The fits of both runs with each shape's largest point, as a Markdown table.
python3 - "$WORK/scaling-trees.json" "$WORK/scaling-words.json" <<'PYTHON'
import json
import sys

print("| program | shape | largest n | CPU time | peak memory | exponent |")
print("|---|---|---|---|---|---|")
for path in sys.argv[1:]:
    with open(path) as file:
        report = json.load(file)
    for fit in report["fits"]:
        points = [p for p in report["points"]
                  if p["program"] == fit["program"] and p["shape"] == fit["shape"]]
        if not points:
            continue
        last = max(points, key=lambda p: p["n"])
        if fit["kind"] is None:
            exponent = "no fit"
        elif fit["kind"] == "exponential":
            exponent = "×%.3g per unit of n" % fit["base"]
        else:
            exponent = "n^%.2f ± %.2f" % (fit["exponent"], (fit["high"] - fit["low"]) / 2)
        print("| %s | %s | %d | %.3g s | %.1f MiB | %s |" % (
            fit["program"], fit["shape"], last["n"], last["seconds"], last["peak_kib"] / 1024,
            exponent))
PYTHON
echo
echo "Drawn into docs/scaling.svg and docs/scaling-words.svg."

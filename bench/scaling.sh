#!/usr/bin/env bash
# Times whole processes over sizes n from 10^3 to 10^7 and draws time against n on log-log axes
# into docs/scaling.svg with gnuplot: tree_count_pairs on random trees of n vertices, `wc -w` on
# the same files (the floor for reading them), preorder_greedy on falling words of n letters,
# and preorder_greedy_scan (a scan of every interval) on the same words, which makes it
# quadratic. Each point is the median of RUNS runs (default 5), the programs taking turns run by
# run. The scan is stopped after SCAN_LIMIT seconds (default 60): that size and every larger one
# are left out, and the legend says so. Prints the figures as a Markdown table as well. With
# DRAW_ONLY=1 it draws the picture again from the figures of the last run ($WORK/scaling.dat).
# Usage: bench/scaling.sh [BUILD-DIR] (default build/release). Needs gnuplot (Debian package
# gnuplot-nox).
set -euo pipefail
export LC_ALL=C.UTF-8
if ! command -v gnuplot > /dev/null; then
  echo "scaling.sh: gnuplot is missing; install it with: sudo apt-get install gnuplot-nox" >&2
  exit 1
fi
source "$(dirname "$0")/lib.sh" "$@"
RUNS=${RUNS:-5}
SCAN_LIMIT=${SCAN_LIMIT:-60}
sizes=(1000 3000 10000 30000 100000 300000 1000000 3000000 10000000)
series=(pairs floor greedy scan)
declare -A command=([pairs]="$BIN/tree_count_pairs" [floor]="wc -w" [greedy]="$BIN/preorder_greedy"
  [scan]="timeout --foreground $SCAN_LIMIT $BIN/preorder_greedy_scan")

# seconds COMMAND INPUT: the wall time of one run, or nothing when the command fails (the scan
# passing its limit).
seconds() {
  local start=$EPOCHREALTIME end
  $1 < "$2" > /dev/null || return 0
  end=$EPOCHREALTIME
  awk "BEGIN{printf \"%.6f\", $end - $start}"
}

# pretty N: 1000000 as 10⁶, 3000000 as 3·10⁶.
pretty() {
  local mantissa=${1%%0*} zeros=${1#"${1%%0*}"}
  local exponent=${#zeros}
  exponent=$(echo "$exponent" | sed 'y/0123456789/⁰¹²³⁴⁵⁶⁷⁸⁹/')
  if [ "$mantissa" = 1 ]; then echo "10$exponent"; else echo "$mantissa·10$exponent"; fi
}

# measure_all: times every point into $data, one line per size ("-" where the scan is left out)
# after a comment line with RUNS and SCAN_LIMIT, and prints the table.
measure_all() {
  local scan_left_out=""  # the first size at which the scan passed the limit
  echo "# $RUNS $SCAN_LIMIT" > "$data"
  echo "| n | tree_count_pairs | wc -w | preorder_greedy | scan of every interval |"
  echo "|---|---|---|---|---|"
  for n in "${sizes[@]}"; do
    declare -A input=(
      [pairs]=$(make_input "tree-random-$n.txt" tree --shape random --n "$n" --k 3)
      [greedy]=$(make_input "word-letters-falling-$n.txt" word --alphabet letters --order falling \
        --length "$n"))
    input[floor]=${input[pairs]}
    input[scan]=${input[greedy]}
    declare -A times=()
    for _ in $(seq "$RUNS"); do
      for s in "${series[@]}"; do
        [ "$s" = scan ] && [ -n "$scan_left_out" ] && continue
        t=$(seconds "${command[$s]}" "${input[$s]}")
        if [ -z "$t" ]; then
          if [ "$s" != scan ]; then
            echo "scaling.sh: ${command[$s]} fails on ${input[$s]}" >&2
            exit 1
          fi
          scan_left_out=$n
          continue
        fi
        times[$s]="${times[$s]:-} $t"
      done
    done
    row=("$n")
    for s in "${series[@]}"; do
      if [ "$s" = scan ] && [ -n "$scan_left_out" ]; then row+=("-"); else
        # shellcheck disable=SC2086 # the runs' times, one word each
        row+=("$(median ${times[$s]})")
      fi
    done
    echo "${row[*]}" >> "$data"
    scanned="> $SCAN_LIMIT s"
    [ "${row[4]}" = - ] || scanned=$(printf '%.3g s' "${row[4]}")
    printf '| %s | %.3g s | %.3g s | %.3g s | %s |\n' "${row[@]:0:4}" "$scanned"
  done
}

data="$WORK/scaling.dat"
[ -n "${DRAW_ONLY:-}" ] || measure_all
[ -s "$data" ] || { echo "scaling.sh: no figures in $data to draw from" >&2; exit 1; }
read -r _ RUNS SCAN_LIMIT < "$data"
scan_left_out=$(awk '!/^#/ && $5 == "-" {print $1; exit}' "$data")
# Guides of slope 1 and 2 through the fast programs' and the scan's largest measured points.
read -r linear quadratic < <(awk '!/^#/ {if ($2 != "-") l = $2 / $1
  if ($5 != "-") q = $5 / ($1 * $1)} END {print l, q}' "$data")
scan_title="preorder_greedy_scan, the same words"
if [ -n "$scan_left_out" ]; then
  scan_title="$scan_title (n ≥ $(pretty "$scan_left_out") left out: over $SCAN_LIMIT s)"
fi
gnuplot <<EOF
set encoding utf8
set terminal svg size 800,640 fixed font "sans,14" background "white"
set output "docs/scaling.svg"
set datafile missing "-"
set logscale xy
set format x "10^{%L}"
set ytics ("1 ms" 0.001, "10 ms" 0.01, "100 ms" 0.1, "1 s" 1, "10 s" 10, "100 s" 100)
set xrange [700:14000000]
set yrange [0.001:100]
set xlabel "n: vertices of the tree, letters of the word"
set ylabel "wall time, median of $RUNS runs"
set grid xtics ytics lc rgb "#dddddd" lt 1
set key outside below left reverse Left noenhanced samplen 3 spacing 1.2
set style line 1 lc rgb "#1f77b4" lw 2 pt 7 ps 0.8
set style line 2 lc rgb "#7f7f7f" lw 2 pt 6 ps 0.8 dt 2
set style line 3 lc rgb "#2ca02c" lw 2 pt 5 ps 0.8
set style line 4 lc rgb "#d62728" lw 2 pt 9 ps 1.0
set style line 5 lc rgb "#999999" lw 1 dt 3
plot "$data" using 1:2 with linespoints ls 1 title "tree_count_pairs, random trees", \
  "" using 1:3 with linespoints ls 2 title "wc -w on the same trees (reading floor)", \
  "" using 1:4 with linespoints ls 3 title "preorder_greedy, falling words", \
  "" using 1:5 with linespoints ls 4 title "$scan_title", \
  $linear * x with lines ls 5 title "slope 1 (linear) and slope 2 (quadratic)", \
  $quadratic * x * x with lines ls 5 notitle
EOF
echo
echo "Drawn into docs/scaling.svg."

#!/usr/bin/env bash
# Times instance_gen of two builds on the same large instances, taking turns (A B A B), RUNS times
# each (default 5), and prints the median of each and their ratio B/A, with the load of the
# machine: by default the release build (g++ and libstdc++) against the libc++ build
# (cmake --preset libcxx && cmake --build build/libcxx), which write the same bytes.
# Usage: bench/instance_gen.sh [BUILD-DIR-A [BUILD-DIR-B]] (default build/release build/libcxx).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "${1:-build/release}"
A=$BIN
B=${2:-build/libcxx}/bin

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| instance_gen --seed 1 | ${A%/bin} | ${B%/bin} | ratio |"
echo "|---|---|---|---|"
for args in "tree --shape random --n 10000000" "tree --shape relabelled --n 5000000" \
  "tree --shape arbitrary --n 10000000" "word --alphabet bytes --length 50000000"; do
  line=$(paired "$A/instance_gen --seed 1 $args" "$B/instance_gen --seed 1 $args" /dev/null)
  read -r a b _ <<< "$line"
  printf '| %s | %s s | %s s | %s |\n' "$args" "$a" "$b" "$(awk "BEGIN{printf \"%.2f\", $b / $a}")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Shared by the benchmark scripts: instance generation and whole-process measurement.
# Sourced as `source "$(dirname "$0")/lib.sh" "$@"`: moves to the project root and sets BIN, the
# bin folder of the build given as the first argument (default build/release), and WORK, the
# folder for generated inputs (default /tmp/solver-bench, kept between runs).
cd "$(dirname "${BASH_SOURCE[0]}")/.."
BIN=${1:-build/release}/bin
WORK=${WORK:-/tmp/solver-bench}
mkdir -p "$WORK"

# make_input NAME GEN-ARGS...: writes $WORK/NAME once with gen, and prints its path.
make_input() {
  local name=$1
  shift
  local path="$WORK/$name"
  [ -s "$path" ] || "$BIN/gen" "$@" > "$path"
  echo "$path"
}

# measure COMMAND INPUT: the best wall time of three runs in seconds, and the peak resident
# memory in MiB, as "seconds mib".
measure() {
  local command=$1 input=$2 best="" peak=0 run line seconds kib
  for run in 1 2 3; do
    line=$( { /usr/bin/time -f '%e %M' $command < "$input" > /dev/null; } 2>&1 | tail -n 1)
    seconds=${line% *}
    kib=${line#* }
    if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$best $((peak / 1024))"
}

# row LABEL COMMAND INPUT FLOOR-COMMAND: one Markdown table row: the command's time and memory
# beside the floor's time on the same input.
row() {
  local label=$1 command=$2 input=$3 floor=$4 measured floor_measured
  measured=$(measure "$command" "$input")
  floor_measured=$(measure "$floor" "$input")
  printf '| %s | %s s | %s MiB | %s s |\n' "$label" "${measured% *}" "${measured#* }" \
    "${floor_measured% *}"
}

# median NUMBER...: the median of the numbers given, the mean of the middle two for an even count.
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# Shared by the benchmark scripts: instance generation and whole-process measurement.
# Sourced as `source "$(dirname "$0")/lib.sh" "$@"`: moves to the project root and sets BIN, the
# bin folder of the build given as the first argument (default build/release), and WORK, the
# folder for generated inputs (default /tmp/solver-bench, kept between runs).
cd "$(dirname "${BASH_SOURCE[0]}")/.."
BIN=${1:-build/release}/bin
WORK=${WORK:-/tmp/solver-bench}
mkdir -p "$WORK"

# make_input NAME INSTANCE_GEN-ARGS...: writes $WORK/NAME once with instance_gen, and prints its path.
make_input() {
  local name=$1
  shift
  local path="$WORK/$name"
  [ -s "$path" ] || "$BIN/instance_gen" "$@" > "$path"
  echo "$path"
}

# run_once COMMAND INPUT: one run of COMMAND on INPUT, its output dropped, bound to the processor
# PIN when that is set; prints "seconds kib": its wall time and its peak resident memory.
run_once() {
  local start=$EPOCHREALTIME kib
  kib=$( { ${PIN:+taskset -c "$PIN"} /usr/bin/time -f '%M' $1 < "$2" > /dev/null; } 2>&1 |
    tail -n 1)
  awk "BEGIN{printf \"%.3f %d\", $EPOCHREALTIME - $start, $kib}"
}

# paired COMMAND-A COMMAND-B INPUT: A and B run in turn on INPUT, RUNS times each (default 5), so
# that both see the same load; prints "seconds-a seconds-b kib-a": the median wall time of each
# and the peak resident memory of A.
paired() {
  local run line peak=0 a=() b=()
  for ((run = 0; run < ${RUNS:-5}; ++run)); do
    line=$(run_once "$1" "$3")
    a+=("${line% *}")
    [ "${line#* }" -gt "$peak" ] && peak=${line#* }
    line=$(run_once "$2" "$3")
    b+=("${line% *}")
  done
  echo "$(median "${a[@]}") $(median "${b[@]}") $peak"
}

# measure COMMAND INPUT: the best wall time of three runs in seconds, and the peak resident
# memory in MiB, as "seconds mib".
measure() {
  local command=$1 input=$2 best="" peak=0 run line seconds kib
  for run in 1 2 3; do
    line=$(run_once "$command" "$input")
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

#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each, on a scratch copy of its seed
# corpus and after its regression cases, and fails on the first finding.
# Usage: fuzz/run.sh BUILD-DIR [SECONDS-PER-TARGET] (default 40).
# A target fuzz_NAME takes its seeds from fuzz/corpus/NAME when there is one (the targets of the
# tools), else from fuzz/corpus/tree (fuzz_tree_*) or fuzz/corpus/word (the other solvers); its
# regression cases are in the folder of the same name under fuzz/regressions.
# A finding lands in BUILD-DIR/findings; once mended, copy it into that folder of
# fuzz/regressions, where every later run replays it first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-40}
findings=$build/findings
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  case $name in
    fuzz_tree_*) family=tree ;;
    *) family=word ;;
  esac
  [ -d "fuzz/corpus/${name#fuzz_}" ] && family=${name#fuzz_}
  regressions=fuzz/regressions/$family
  echo "-- $name: ${seconds} s"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$target" "$regressions"/* > "$scratch/$name.log" 2>&1 ||
      { cat "$scratch/$name.log"; echo "$name fails a regression case"; status=1; continue; }
  fi
  mkdir -p "$scratch/$name"
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" "$scratch/$name" \
      "fuzz/corpus/$family" > "$scratch/$name.log" 2>&1; then
    tail -n 60 "$scratch/$name.log"
    echo "$name found a failing input; it is in $findings"
    status=1
    continue
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$scratch/$name.log" | tr '\n' ' '
  echo
done
exit $status

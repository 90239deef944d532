#!/usr/bin/env bash
# Times preorder_greedy as a whole process on long words of several shapes, beside `cat` of the
# same file into a pipe as the floor, and preorder_greedy_scan (the same rule with a scan of
# every interval) once on the same words, up to the size where it passes SCAN_LIMIT seconds
# (default 60). Where the scan finishes, its answer is compared with preorder_greedy's.
# Usage: bench/preorder.sh [BUILD-DIR] (default build/release).
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$@"
SCAN_LIMIT=${SCAN_LIMIT:-60}

answers=$(mktemp -d)
trap 'rm -rf "$answers"' EXIT
floor="$WORK/cat-into-pipe"
printf '#!/bin/sh\ncat | cat\n' > "$floor"
chmod +x "$floor"

# scan INPUT: the wall time of one run of preorder_greedy_scan, "> LIMIT s" when it passes the
# limit, or "differs" when its answer is not preorder_greedy's.
scan() {
  local input=$1 seconds
  if ! seconds=$( { /usr/bin/time -f '%e' timeout --foreground "$SCAN_LIMIT" \
      "$BIN/preorder_greedy_scan" < "$input" > "$answers/scan"; } 2>&1 | tail -n 1); then
    echo "> $SCAN_LIMIT s"
    return
  fi
  "$BIN/preorder_greedy" < "$input" > "$answers/greedy"
  if cmp -s "$answers/scan" "$answers/greedy"; then echo "$seconds s"; else echo "differs"; fi
}

echo "| word | preorder_greedy | per byte | peak memory | cat into a pipe | scan of every interval |"
echo "|---|---|---|---|---|---|"
declare -A scan_passed  # the shapes on which the scan has passed the limit
for n in 100000 1000000 10000000; do
  for shape in "letters rising" "letters falling" "letters constant" "letters random" \
      "bytes random"; do
    read -r alphabet order <<< "$shape"
    input=$(make_input "word-$alphabet-$order-$n.txt" word --alphabet "$alphabet" \
      --order "$order" --length "$n")
    measured=$(measure "$BIN/preorder_greedy" "$input")
    floor_measured=$(measure "$floor" "$input")
    if [ -n "${scan_passed[$shape]:-}" ]; then
      scanned="> $SCAN_LIMIT s"
    else
      scanned=$(scan "$input")
      [ "$scanned" = "> $SCAN_LIMIT s" ] && scan_passed[$shape]=1
    fi
    # (Below 0.05 s the timer's 0.01 s steps say little about the time per byte.)
    per_byte=$(awk "BEGIN{t = ${measured% *}; if (t < 0.05) print \"-\"; \
      else printf \"%.0f ns\", t * 1e9 / $n}")
    printf '| %s %s, n = %s | %s s | %s | %s MiB | %s s | %s |\n' "$order" "$alphabet" "$n" \
      "${measured% *}" "$per_byte" "${measured#* }" "${floor_measured% *}" "$scanned"
  done
done

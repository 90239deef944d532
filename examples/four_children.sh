#!/bin/sh
# four_children.sh: a solver with a planted fault, for a first cross-check. It reads a tree
# instance and prints what tree_count_pairs (from PATH) prints, plus one when a vertex has four
# children or more.
input=$(cat)
answer=$(printf '%s\n' "$input" | tree_count_pairs) || exit 1
if printf '%s\n' "$input" | awk '{ for (i = 1; i <= NF; i++) token[++count] = $i }
    END { for (v = 2; v <= token[1]; v++) if (++children[token[v + 1]] == 4) exit 0; exit 1 }'
then
  answer=$((answer + 1))
fi
echo "$answer"

#!/bin/sh
# four_cherries.sh: a solver with a planted fault that needs 13 vertices. It reads a tree
# instance and prints what tree_count_pairs (from PATH) prints, plus one when a vertex has four
# children or more that each have exactly two children, both leaves.
input=$(cat)
answer=$(printf '%s\n' "$input" | tree_count_pairs) || exit 1
if printf '%s\n' "$input" | awk '{ for (i = 1; i <= NF; i++) token[++count] = $i }
    END {
      n = token[1]
      for (v = 2; v <= n; v++) { parent[v] = token[v + 1]; ++children[parent[v]] }
      for (v = 2; v <= n; v++) if (!children[v]) ++leaves[parent[v]]
      for (v = 2; v <= n; v++)
        if (children[v] == 2 && leaves[v] == 2 && ++cherries[parent[v]] == 4) exit 0
      exit 1
    }'
then
  answer=$((answer + 1))
fi
echo "$answer"

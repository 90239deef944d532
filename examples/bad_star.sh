#!/bin/sh
# bad_star.sh SEED: a star of 3 + SEED % 5 vertices, K = 3; on an even seed the last parent is
# n + 1, outside the tree. A generator that crosscheck finds faulty.
n=$((3 + $1 % 5))
last=1; [ $(($1 % 2)) -eq 0 ] && last=$((n + 1))
echo "$n 3"
i=3; while [ $i -le $n ]; do printf '1 '; i=$((i + 1)); done
echo "$last"

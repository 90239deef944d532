#!/bin/sh
# flaky_word.sh SEED: a word of 8 bytes over abc that ignores SEED and changes from call to call
# (it counts its calls in the file flaky_word.calls of the current folder). A generator that
# crosscheck finds not deterministic.
calls=$(cat flaky_word.calls 2>/dev/null || echo 0)
echo $((calls + 1)) > flaky_word.calls
if [ $((calls % 2)) -eq 0 ]; then echo aaccbaac; else echo acbbcaaa; fi
